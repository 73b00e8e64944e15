#include "ui/start_arguments.h"

#include <QFileInfo>

#include <cstdio>
#include <string_view>

StartRequest ReadStartArguments(const QStringList& arguments, StartPaths& paths, QString& strProblem)
{
    QStringList files;
    bool bOptionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& strArg = arguments[i];
        if (bOptionsEnded || !strArg.startsWith(QLatin1Char('-')) || strArg == QLatin1String("-")) {
            files << strArg;
        } else if (strArg == QLatin1String("--")) {
            bOptionsEnded = true;
        } else if (strArg == QLatin1String("-h") || strArg == QLatin1String("--help")) {
            return StartRequest::Help;
        } else if (strArg == QLatin1String("-V") || strArg == QLatin1String("--version")) {
            return StartRequest::Version;
        } else {
            strProblem = QStringLiteral("unknown option '%1'").arg(strArg);
            return StartRequest::WrongUsage;
        }
    }
    if (files.size() > 2) {
        strProblem = QStringLiteral("at most a SOURCE and a DESTINATION");
        return StartRequest::WrongUsage;
    }
    for (const QString& strFile : files) {
        if (strFile.isEmpty()) {
            strProblem = QStringLiteral("an empty file name");
            return StartRequest::WrongUsage;
        }
    }
    // Absolute, so that the fields say which file is meant wherever the window was started.
    paths.strSource = files.size() > 0 ? QFileInfo(files[0]).absoluteFilePath() : QString();
    paths.strDest = files.size() > 1 ? QFileInfo(files[1]).absoluteFilePath() : QString();
    return StartRequest::Run;
}

const char* StartUsageText()
{
    return "Usage: zeltacrypt [SOURCE [DESTINATION]]\n"
           "\n"
           "Opens the Zelta Crypt window, with SOURCE and DESTINATION in its two file\n"
           "fields when they are given.\n"
           "\n"
           "  -h, --help      show this text\n"
           "  -V, --version   show the version\n";
}

bool AnswerHelpOrVersion(int nArgs, const char* const* apszArgs)
{
    for (int i = 1; i < nArgs; ++i) {
        const std::string_view arg = apszArgs[i];
        if (arg == "--")
            return false;
        if (arg == "-h" || arg == "--help") {
            std::fputs(StartUsageText(), stdout);
            return true;
        }
        if (arg == "-V" || arg == "--version") {
            std::printf("zeltacrypt %s\n", ZELTA_VERSION);
            return true;
        }
    }
    return false;
}
