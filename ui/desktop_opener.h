#pragma once
#include <functional>

class QObject;
class QUrl;

// Reports once whether the desktop found a program for what it was asked to open.
using OpenResult = std::function<void(bool bOpened)>;

// Hands url (a web address or a local file) to the desktop's opener,
// xdg-open, as an argument of its own, never through a shell. onResult hears
// false when the opener cannot be started or ends with a failure status (no
// program for the file's type, no browser), true when it ends well or is still
// running after a few seconds (then it runs the program in the foreground and
// has found one). Nothing is reported once pContext is gone; the opener and
// the program it starts outlive the window.
void OpenWithDesktop(const QUrl& url, QObject* pContext, OpenResult onResult);
