/*
 * Parses the command line into CliOptions. One walk over the arguments applies each option at once
 * through CParser and the kOptions table, and it collects everything else as operands. The first
 * operand then chooses the command, which refuses options that do not apply to it and takes its
 * own operands. --help and --version end parsing before any command is needed. On failure, a
 * one-line problem is left in strProblem and false is returned. The same table also produces the
 * option section of --help.
 */
#include "cli/cli_options.h"

#include <charconv>
#include <vector>

#include "base/printable_name.h"
#include "format/password_encoding.h"
#include "res/message_ids.h"
#include "res/messages.h"

namespace {

// The commands an option applies to.
enum CommandMask : unsigned {
    // Each command has one bit, so an option's nCommands can name several commands.
    kEncrypt = 1u << 0,
    kDecrypt = 1u << 1,
    kInfo = 1u << 2,
    kCheck = 1u << 3,
    kJobs = kEncrypt | kDecrypt,
    kAll = kJobs | kInfo | kCheck,
};

enum class OptionId {
    Type,
    Method,
    PasswordFile,
    PasswordEncoding,
    ToDir,
    Recursive,
    ForceOverwrite,
    Force,
    Open,
    Quiet,
    Help,
    Version,
};

// One option: how it is written, where it applies, and its lines in --help.
struct KnownOption {
    OptionId id;
    char cShort;  // 0: long form only
    const char* pszLong;
    const char* pszValue;  // the value's name in --help; null: the option takes none
    unsigned nCommands;    // CommandMask: where the option means something
    MessageId nHelpId;     // its description, a line per '\n'
};

// In the order --help lists them.
const KnownOption kOptions[] = {
    {OptionId::Type, 't', "type", "N", kJobs, MSG_CLI_HELP_TYPE},
    {OptionId::Method, 'm', "method", "N", kJobs, MSG_CLI_HELP_METHOD},
    {OptionId::PasswordFile, 'p', "password-file", "F", kJobs | kCheck, MSG_CLI_HELP_PASSWORD_FILE},
    {OptionId::PasswordEncoding, 0, "password-encoding", "NAME", kJobs, MSG_CLI_HELP_PASSWORD_ENCODING},
    {OptionId::ToDir, 'd', "to-dir", "DIR", kJobs, MSG_CLI_HELP_TO_DIR},
    {OptionId::Recursive, 'r', "recursive", nullptr, kJobs, MSG_CLI_HELP_RECURSIVE},
    {OptionId::ForceOverwrite, 0, "force-overwrite", nullptr, kJobs, MSG_CLI_HELP_FORCE_OVERWRITE},
    {OptionId::Force, 0, "force", nullptr, kJobs, MSG_CLI_HELP_FORCE},
    {OptionId::Open, 0, "open", nullptr, kJobs, MSG_CLI_HELP_OPEN},
    {OptionId::Quiet, 'q', "quiet", nullptr, kAll, MSG_CLI_HELP_QUIET},
    {OptionId::Help, 'h', "help", nullptr, kAll, MSG_CLI_HELP_HELP},
    {OptionId::Version, 'V', "version", nullptr, kAll, MSG_CLI_HELP_VERSION},
};

const KnownOption* FindShort(char c)
{
    for (const KnownOption& option : kOptions) {
        // The cShort != 0 test stops a zero character from matching a long-only option.
        if (option.cShort != 0 && option.cShort == c)
            return &option;
    }
    return nullptr;
}

const KnownOption* FindLong(const std::string& strName)
{
    for (const KnownOption& option : kOptions) {
        // Compares against the name without its leading dashes, so "type" finds --type.
        if (strName == option.pszLong)
            return &option;
    }
    return nullptr;
}

// "  -t, --type N", the option as --help names it.
std::string OptionSynopsis(const KnownOption& option)
{
    // Without a short form, six spaces take the place of "  -t, " so that long names line up.
    std::string strSynopsis = option.cShort != 0 ? std::string("  -") + option.cShort + ", " : std::string(6, ' ');
    strSynopsis += std::string("--") + option.pszLong;
    if (option.pszValue != nullptr)
        strSynopsis += std::string(" ") + option.pszValue;
    return strSynopsis;
}

// Every option of the table: its synopsis, then its description from column
// kHelpColumn on (on a line of its own after a synopsis that reaches it).
std::string OptionHelp()
{
    constexpr size_t kHelpColumn = 26;
    std::string strHelp;
    for (const KnownOption& option : kOptions) {
        const std::string strSynopsis = OptionSynopsis(option);
        strHelp += strSynopsis;
        // Pads to column 26. For example, "  -p, --password-file F" is 23 characters and gets 3
        // spaces. "      --password-encoding NAME" is 30 characters, so its description starts on
        // the next line, indented.
        strHelp += strSynopsis.size() < kHelpColumn ? std::string(kHelpColumn - strSynopsis.size(), ' ')
                                                    : "\n" + std::string(kHelpColumn, ' ');
        // Each newline in the description is followed by 26 spaces, so continuation lines sit
        // under the first.
        for (const char c : LoadMessage(option.nHelpId)) {
            strHelp += c;
            if (c == '\n')
                strHelp += std::string(kHelpColumn, ' ');
        }
        strHelp += '\n';
    }
    return strHelp;
}

bool ParseNumber(const std::string& strText, int32_t nLow, int32_t nHigh, int32_t& nValue)
{
    const char* pEnd = strText.data() + strText.size();
    // from_chars accepts no whitespace or leading '+'. Requiring ptr == pEnd rejects trailing text
    // such as "5x", and an empty string fails as an invalid argument. Out-of-range values fail as
    // well.
    const auto result = std::from_chars(strText.data(), pEnd, nValue);
    return result.ec == std::errc() && result.ptr == pEnd && nValue >= nLow && nValue <= nHigh;
}

// ParseNumber for a setting of its own type, which make builds from the number.
template <typename Setting, typename Make>
bool ParseSetting(const std::string& strText, int32_t nLow, int32_t nHigh, Make make, Setting& setting)
{
    int32_t nNumber = 0;
    if (!ParseNumber(strText, nLow, nHigh, nNumber))
        return false;
    // The setting is assigned only after a successful parse, so a bad value leaves it unchanged.
    setting = make(nNumber);
    return true;
}

class CParser {
public:
    CParser(CliOptions& options, std::string& strProblem) : m_options(options), m_strProblem(strProblem) {}

    bool Apply(const KnownOption& option, const std::string& strValue)
    {
        // Every applied option is recorded in the order given, repeats included. A repeated
        // value-taking option keeps its last value.
        m_given.push_back(&option);
        switch (option.id) {
        case OptionId::Type:
            m_options.bTypeGiven = true;
            // Types run from 1 to 15 and methods from 0 to 2. The number is turned into a
            // TypeNumber before it is stored.
            return ParseSetting(
                       strValue, 1, 15, [](int32_t nNumber) { return TypeNumber(nNumber); }, m_options.typeNumber) ||
                   Fail(LoadMessage(MSG_CLI_BAD_TYPE));
        case OptionId::Method:
            m_options.bMethodGiven = true;
            return ParseSetting(strValue, 0, 2, MethodWithNumber, m_options.method) ||
                   Fail(LoadMessage(MSG_CLI_BAD_METHOD));
        case OptionId::PasswordFile:
            m_options.strPasswordFile = strValue;
            // The value is stored first. An empty name, as in --password-file=, is then refused.
            return !strValue.empty() || Fail(LoadMessage(MSG_CLI_PASSWORD_FILE_UNNAMED));
        case OptionId::PasswordEncoding: return TakePasswordEncoding(strValue);
        case OptionId::ToDir:
            m_options.strToDir = strValue;
            return !strValue.empty() || Fail(LoadMessage(MSG_CLI_TO_DIR_UNNAMED));
        case OptionId::Recursive: m_options.bRecursive = true; return true;
        case OptionId::ForceOverwrite: m_options.bForceOverwrite = true; return true;
        case OptionId::Force: m_options.bForce = true; return true;
        case OptionId::Open: m_options.bOpen = true; return true;
        case OptionId::Quiet: m_options.bQuiet = true; return true;
        case OptionId::Help: m_options.bHelp = true; return true;
        case OptionId::Version: m_options.bVersion = true; return true;
        }
        return true;
    }

    bool TakePasswordEncoding(const std::string& strName)
    {
        m_options.strPasswordEncoding = strName;
        // The name is stored even when it is unknown. The problem message shows it through
        // PrintableFileName.
        return IsPasswordEncoding(strName) ||
               Fail(FormatMessageArgs<MSG_CLI_BAD_PASSWORD_ENCODING>(PrintableFileName(strName)));
    }

    bool Fail(const std::string& strProblem)
    {
        // Fail always returns false, so callers can write "ok || Fail(...)".
        m_strProblem = strProblem;
        return false;
    }

    // "--name" or "--name=value"; the value may also be the next argument.
    bool LongOption(const std::string& strArg, int& nIndex, int nArgs, const char* const* apszArgs)
    {
        const size_t nEquals = strArg.find('=');
        // Takes the name between "--" and the first '='. For "--type=5", nEquals is 6 and the name
        // is "type", with value "5". For "--=x", the name is empty and is reported as an unknown
        // option.
        const std::string strName = strArg.substr(2, nEquals == std::string::npos ? std::string::npos : nEquals - 2);
        const std::string strOption = "--" + strName;
        const KnownOption* pOption = FindLong(strName);
        if (pOption == nullptr)
            return Fail(FormatMessageArgs<MSG_UNKNOWN_OPTION>(PrintableFileName(strOption)));
        if (pOption->pszValue == nullptr) {
            // An option without a value refuses any "=", for example "--quiet=1".
            return nEquals == std::string::npos
                       ? Apply(*pOption, {})
                       : Fail(FormatMessageArgs<MSG_CLI_OPTION_TAKES_NO_VALUE>(PrintableFileName(strOption)));
        }
        if (nEquals != std::string::npos)
            return Apply(*pOption, strArg.substr(nEquals + 1));
        // A value-taking option given as the last argument fails. Otherwise the next argument is
        // consumed even when it starts with '-'.
        if (nIndex + 1 >= nArgs)
            return Fail(FormatMessageArgs<MSG_CLI_OPTION_NEEDS_VALUE>(PrintableFileName(strOption)));
        // The pre-increment moves the caller's loop past the consumed value.
        return Apply(*pOption, apszArgs[++nIndex]);
    }

    // "-q", "-t5", "-t 5", "-qt5".
    bool ShortOptions(const std::string& strArg, int& nIndex, int nArgs, const char* const* apszArgs)
    {
        // Options in a cluster apply in order until one takes a value, and the rest of the cluster
        // is that value. "-qt5" sets quiet, then type 5. "-tq" passes "q" to type, which fails.
        for (size_t k = 1; k < strArg.size(); ++k) {
            const std::string strOption = {'-', strArg[k]};
            const KnownOption* pOption = FindShort(strArg[k]);
            if (pOption == nullptr)
                return Fail(FormatMessageArgs<MSG_UNKNOWN_OPTION>(PrintableFileName(strOption)));
            if (pOption->pszValue == nullptr) {
                if (!Apply(*pOption, {}))
                    return false;
                continue;
            }
            if (k + 1 < strArg.size())
                return Apply(*pOption, strArg.substr(k + 1));
            if (nIndex + 1 >= nArgs)
                return Fail(FormatMessageArgs<MSG_CLI_OPTION_NEEDS_VALUE>(PrintableFileName(strOption)));
            return Apply(*pOption, apszArgs[++nIndex]);
        }
        return true;
    }

    // The first option given that means nothing to the command, or null.
    const KnownOption* FirstOptionOutside(unsigned nCommand) const
    {
        // Walks the options in the order given, so the message names the first one that does not
        // fit.
        for (const KnownOption* pOption : m_given) {
            if ((pOption->nCommands & nCommand) == 0)
                return pOption;
        }
        return nullptr;
    }

private:
    CliOptions& m_options;
    std::string& m_strProblem;
    std::vector<const KnownOption*> m_given;
};

// Several sources go into the folder of --to-dir under names made from their
// own; one source without it goes to the DESTINATION given, or beside itself.
bool TakeJobOperands(const std::string& strCommand, const std::vector<std::string>& operands, CliOptions& options,
                     std::string& strProblem)
{
    // --recursive is accepted only together with --to-dir.
    if (options.bRecursive && !options.Batch()) {
        strProblem = LoadMessage(MSG_CLI_RECURSIVE_NEEDS_TO_DIR);
        return false;
    }
    if (options.Batch()) {
        // operands[0] is the command word, so fewer than two operands means no source.
        if (operands.size() < 2) {
            strProblem = FormatMessageArgs<MSG_CLI_TO_DIR_NEEDS_SOURCE>(strCommand);
            return false;
        }
        options.files.assign(operands.begin() + 1, operands.end());
        for (const std::string& strSource : options.files) {
            // Standard input cannot be a batch source.
            if (strSource == "-") {
                strProblem = LoadMessage(MSG_CLI_TO_DIR_NO_STDIN);
                return false;
            }
        }
        if (options.bOpen) {
            strProblem = LoadMessage(MSG_CLI_OPEN_NOT_TO_DIR);
            return false;
        }
        return true;
    }
    // The operands are the command, the source, and an optional destination.
    if (operands.size() != 2 && operands.size() != 3) {
        strProblem = FormatMessageArgs<MSG_CLI_NEEDS_SOURCE_AND_DEST>(strCommand);
        return false;
    }
    options.files = {operands[1]};
    if (operands.size() == 2) {
        // A source on standard input with no destination has nowhere beside itself to go, so it is
        // refused.
        if (options.files.front() == "-") {
            strProblem = LoadMessage(MSG_CLI_STDIN_NEEDS_DEST);
            return false;
        }
        return true;
    }
    options.strDest = operands[2];
    if (options.bOpen && options.strDest == "-") {
        strProblem = LoadMessage(MSG_CLI_OPEN_NOT_STDOUT);
        return false;
    }
    return true;
}

bool TakeCommand(const std::vector<std::string>& operands, CliOptions& options, const CParser& parser,
                 std::string& strProblem)
{
    struct CommandName {
        const char* pszName;
        CliCommand command;
        unsigned nMask;
    };
    static constexpr CommandName kCommands[] = {
        {"encrypt", CliCommand::Encrypt, kEncrypt},
        {"decrypt", CliCommand::Decrypt, kDecrypt},
        {"info", CliCommand::Info, kInfo},
        {"check", CliCommand::Check, kCheck},
    };
    const std::string& strCommand = operands.front();
    const CommandName* pCommand = nullptr;
    // There is no break, but the names are distinct, so at most one entry matches.
    for (const CommandName& command : kCommands) {
        if (strCommand == command.pszName)
            pCommand = &command;
    }
    if (pCommand == nullptr) {
        strProblem = FormatMessageArgs<MSG_CLI_UNKNOWN_COMMAND>(PrintableFileName(strCommand));
        return false;
    }
    options.command = pCommand->command;
    // Checked before the operands, so a misplaced option is reported first. The message uses the
    // long form even when the short one was typed.
    if (const KnownOption* pOption = parser.FirstOptionOutside(pCommand->nMask)) {
        strProblem =
            FormatMessageArgs<MSG_CLI_OPTION_NOT_FOR_COMMAND>(std::string("--") + pOption->pszLong, strCommand);
        return false;
    }
    // Encrypt and decrypt take their operands here.
    if (pCommand->nMask & kJobs)
        return TakeJobOperands(strCommand, operands, options, strProblem);
    // info and check need at least one file, and every operand after the command is a file.
    if (operands.size() < 2) {
        strProblem = FormatMessageArgs<MSG_CLI_NEEDS_FILE>(strCommand);
        return false;
    }
    options.files.assign(operands.begin() + 1, operands.end());
    return true;
}

}  // namespace

bool ParseCommandLine(int nArgs, const char* const* apszArgs, CliOptions& options, std::string& strProblem)
{
    CParser parser(options, strProblem);
    std::vector<std::string> operands;
    bool bOptionsEnded = false;
    for (int nIndex = 1; nIndex < nArgs; ++nIndex) {
        const std::string strArg = apszArgs[nIndex];
        // A lone "-" and anything not starting with '-' are operands, as is everything after "--".
        if (bOptionsEnded || strArg.size() < 2 || strArg[0] != '-') {
            operands.push_back(strArg);
        } else if (strArg == "--") {
            bOptionsEnded = true;
        } else if (strArg.compare(0, 2, "--") == 0) {
            if (!parser.LongOption(strArg, nIndex, nArgs, apszArgs))
                return false;
        } else if (!parser.ShortOptions(strArg, nIndex, nArgs, apszArgs)) {
            return false;
        }
    }
    // --help and --version skip the command and its operands. Option errors met during the walk
    // have already failed, though.
    if (options.bHelp || options.bVersion)
        return true;
    if (operands.empty()) {
        strProblem = LoadMessage(MSG_CLI_NO_COMMAND);
        return false;
    }
    return TakeCommand(operands, options, parser, strProblem);
}

std::string UsageText()
{
    // The text is the usage line, the description and the option table, followed by the help
    // paragraphs in this fixed order.
    std::string strText = LoadMessage(MSG_CLI_USAGE) + "\n" + LoadMessage(MSG_CLI_ABOUT) + "\n" + OptionHelp();
    for (const MessageId nParagraph :
         {MSG_CLI_HELP_SETTINGS, MSG_CLI_HELP_DESTINATION, MSG_CLI_HELP_STREAMS, MSG_CLI_HELP_PASSWORD,
          MSG_CLI_HELP_CODE_PAGES, MSG_CLI_HELP_THREADS, MSG_CLI_HELP_EXIT_STATUS})
        strText += "\n" + LoadMessage(nParagraph);
    return strText;
}
