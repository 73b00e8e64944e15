#pragma once
#include <QString>
#include <QStringList>

#include <string>

// What the window's command line asks for: zeltacrypt [SOURCE [DESTINATION]],
// so that "Open with" fills the source; or zeltacrypt --encrypt|--decrypt|--files
// FILE..., where every FILE is a source (a file manager's selection, %F), and
// the option chooses the button that Enter presses.
enum class StartRequest { Run, Help, Version, WrongUsage };

// The start button chosen by the command line.
enum class StartButton {
    Follow,   // none given: Encrypt, or Decrypt for a source with a recognised trailer
    Encrypt,  // --encrypt
    Decrypt,  // --decrypt
};

struct StartPaths {
    // Every source, absolute: one fills the source field, several (or a folder)
    // make a batch. Empty: the field is left empty.
    QStringList sources;
    QString strDest;  // absolute, or empty
    StartButton button = StartButton::Follow;
};

// arguments: the program's name first, as QCoreApplication::arguments()
// gives them (Qt's own options already taken out). "--" ends the options, so
// that a file named "-x" can be given. On WrongUsage, strProblem says why.
StartRequest ReadStartArguments(const QStringList& arguments, StartPaths& paths, QString& strProblem);

std::string StartUsageText();

// Before Qt starts, which needs a display: prints the help or the version
// when an argument asks for it and returns true.
bool AnswerHelpOrVersion(int nArgs, const char* const* apszArgs);
