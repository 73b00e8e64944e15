#pragma once
#include <QString>

// The window's language is the one the messages were chosen in
// (UseLocaleOfEnvironment): Qt's own texts (the standard buttons, the file
// dialogs) follow it, and so does the direction the window reads in.

// The language the messages speak: the first carried language in use, "en"
// when they are English.
QString WindowLanguage();

// Whether strLanguage ("he", "ar_EG" ...) is written right to left.
bool IsRightToLeftLanguage(const QString& strLanguage);

// Loads Qt's own translations for WindowLanguage() from Qt's translations
// folder (those of the language asked for replace any loaded before; where Qt
// has none, its texts stay English) and sets the application's layout
// direction. Call it after the QApplication exists and before a window opens.
void UseWindowLanguage();
