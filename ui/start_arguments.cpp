#include "ui/start_arguments.h"

#include <QFileInfo>

#include <cstdio>
#include <string_view>

#include "base/printable_name.h"
#include "res/message_ids.h"
#include "res/messages.h"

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
            strProblem =
                QString::fromStdString(FormatMessageArgs<MSG_UNKNOWN_OPTION>(PrintableFileName(strArg.toStdString())));
            return StartRequest::WrongUsage;
        }
    }
    if (files.size() > 2) {
        strProblem = QString::fromStdString(LoadMessage(MSG_WINDOW_TOO_MANY_FILES));
        return StartRequest::WrongUsage;
    }
    for (const QString& strFile : files) {
        if (strFile.isEmpty()) {
            strProblem = QString::fromStdString(LoadMessage(MSG_WINDOW_EMPTY_FILE_NAME));
            return StartRequest::WrongUsage;
        }
    }
    // Absolute, so that the fields say which file is meant wherever the window was started.
    paths.strSource = files.size() > 0 ? QFileInfo(files[0]).absoluteFilePath() : QString();
    paths.strDest = files.size() > 1 ? QFileInfo(files[1]).absoluteFilePath() : QString();
    return StartRequest::Run;
}

std::string StartUsageText()
{
    return LoadMessage(MSG_WINDOW_USAGE);
}

bool AnswerHelpOrVersion(int nArgs, const char* const* apszArgs)
{
    for (int i = 1; i < nArgs; ++i) {
        const std::string_view arg = apszArgs[i];
        if (arg == "--")
            return false;
        if (arg == "-h" || arg == "--help") {
            std::fputs(StartUsageText().c_str(), stdout);
            return true;
        }
        if (arg == "-V" || arg == "--version") {
            std::puts(FormatMessageArgs<MSG_WINDOW_VERSION_LINE>(ZELTA_VERSION).c_str());
            std::puts(LoadMessage(MSG_LICENSE_NOTICE).c_str());
            return true;
        }
    }
    return false;
}
