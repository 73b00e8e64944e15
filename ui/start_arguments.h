#pragma once
#include <QString>
#include <QStringList>

#include <string>

// What the window's command line asks for: zeltacrypt [SOURCE [DESTINATION]],
// so that a file manager's "Open with" (Exec=zeltacrypt %f) fills the source.
enum class StartRequest { Run, Help, Version, WrongUsage };

struct StartPaths {
    QString strSource;  // absolute, or empty
    QString strDest;
};

// arguments: the program's name first, as QCoreApplication::arguments()
// gives them (Qt's own options already taken out). "--" ends the options, so
// that a file named "-x" can be given. On WrongUsage, strProblem says why.
StartRequest ReadStartArguments(const QStringList& arguments, StartPaths& paths, QString& strProblem);

std::string StartUsageText();

// Before Qt starts, which needs a display: prints the help or the version
// when an argument asks for it and returns true.
bool AnswerHelpOrVersion(int nArgs, const char* const* apszArgs);
