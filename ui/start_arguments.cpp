/*
 * Reads the command line in two passes. AnswerHelpOrVersion runs on the raw argv before Qt starts
 * and prints help or version to the terminal. ReadStartArguments later turns the arguments into a
 * StartRequest and, on Run only, fills paths. Options end at "--", and a lone "-" counts as a
 * file. One sources option (--encrypt, --decrypt or --files) may be repeated but never mixed with
 * another.
 */
#include "ui/start_arguments.h"

#include <QFileInfo>

#include <cstdio>
#include <string_view>

#include "base/printable_name.h"
#include "res/message_ids.h"
#include "res/messages.h"

namespace {

// The option that makes every file a source, or none.
enum class SourcesOption { None, Encrypt, Decrypt, Files };

SourcesOption SourcesOptionOf(const QString& strArg)
{
    if (strArg == QLatin1String("--encrypt"))
        return SourcesOption::Encrypt;
    if (strArg == QLatin1String("--decrypt"))
        return SourcesOption::Decrypt;
    if (strArg == QLatin1String("--files"))
        return SourcesOption::Files;
    return SourcesOption::None;
}

StartButton ButtonOf(SourcesOption option)
{
    switch (option) {
    case SourcesOption::Encrypt: return StartButton::Encrypt;
    case SourcesOption::Decrypt: return StartButton::Decrypt;
    case SourcesOption::None:
    case SourcesOption::Files: break;
    }
    // With --files or no sources option, the start button is Follow.
    return StartButton::Follow;
}

}  // namespace

StartRequest ReadStartArguments(const QStringList& arguments, StartPaths& paths, QString& strProblem)
{
    QStringList files;
    bool bOptionsEnded = false;
    SourcesOption sourcesOption = SourcesOption::None;
    // Index 0 is the program name.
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
        } else if (const SourcesOption option = SourcesOptionOf(strArg); option != SourcesOption::None) {
            // "--encrypt --encrypt" passes, but "--encrypt --decrypt" is refused.
            if (sourcesOption != SourcesOption::None && sourcesOption != option) {
                strProblem = QString::fromStdString(LoadMessage(MSG_WINDOW_ONE_DIRECTION));
                return StartRequest::WrongUsage;
            }
            sourcesOption = option;
        } else {
            // The unknown option is shown escaped, as file names are in messages.
            strProblem =
                QString::fromStdString(FormatMessageArgs<MSG_UNKNOWN_OPTION>(PrintableFileName(strArg.toStdString())));
            return StartRequest::WrongUsage;
        }
    }
    // Without a sources option the files are one source and one destination at most. "a b c" is
    // refused, while "--files a b c" gives three sources.
    if (sourcesOption == SourcesOption::None && files.size() > 2) {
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
    paths.sources.clear();
    paths.strDest.clear();
    // "a b" makes a the source and b the destination. With --encrypt, both are sources.
    if (sourcesOption == SourcesOption::None && files.size() > 1)
        paths.strDest = QFileInfo(files.takeLast()).absoluteFilePath();
    for (const QString& strFile : files)
        paths.sources << QFileInfo(strFile).absoluteFilePath();
    paths.button = ButtonOf(sourcesOption);
    return StartRequest::Run;
}

std::string StartUsageText()
{
    return LoadMessage(MSG_WINDOW_USAGE) + LoadMessage(MSG_WINDOW_USAGE_SOURCES);
}

bool AnswerHelpOrVersion(int nArgs, const char* const* apszArgs)
{
    // Help or version is answered at its first appearance, even if an unknown option comes before
    // it. ReadStartArguments would report that option only when reached, and never does because
    // help returns first.
    for (int i = 1; i < nArgs; ++i) {
        const std::string_view arg = apszArgs[i];
        // After "--", "-h" is a file name, as it is for ReadStartArguments.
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
