#pragma once

class QWidget;

// The program's application object: starts the main dialog, and ends the
// program when the dialog closes.
class CCryptApp {
public:
    CCryptApp();
    virtual ~CCryptApp();

    // Runs the main dialog to its end. Returns false: there is nothing to run
    // after it.
    virtual bool InitInstance();

    QWidget* m_pMainWnd = nullptr;
};

extern CCryptApp theApp;
