#pragma once

#include <QStringList>

class QWidget;

// The program's application object: starts the main dialog, and ends the
// program when the dialog closes.
class CCryptApp {
public:
    CCryptApp();
    virtual ~CCryptApp();

    // Runs the main dialog to its end, for the program's arguments. Returns
    // false: there is nothing to run after it.
    virtual bool InitInstance();

    // The same for these arguments (the program's name first). Help, the
    // version and wrong usage show no window; m_nExitCode says how it went.
    void RunMainDialog(const QStringList& arguments);

    QWidget* m_pMainWnd = nullptr;
    int m_nExitCode = 0;  // 0, or 2 for wrong usage
};

extern CCryptApp theApp;
