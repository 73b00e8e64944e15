#include "cli/cli_options.h"

#include <charconv>
#include <vector>

#include "format/password_encoding.h"

namespace {

// The commands an option applies to.
enum CommandMask : unsigned {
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
    const char* pszHelp;   // its description, a line per '\n'
};

// In the order --help lists them.
const KnownOption kOptions[] = {
    {OptionId::Type, 't', "type", "N", kJobs,
     "cipher type 1 to 15, as \"Type N\" in the window (encrypt:\n"
     "default 1; decrypt: default what the source's trailer records)"},
    {OptionId::Method, 'm', "method", "N", kJobs,
     "processing method 0, 1 or 2 (encrypt: default 0; decrypt:\n"
     "default what the source's trailer records)"},
    {OptionId::PasswordFile, 'p', "password-file", "F", kJobs | kCheck,
     "read the password from F: its first line, without the line end"},
    {OptionId::PasswordEncoding, 0, "password-encoding", "NAME", kJobs,
     "key with the password in this encoding, e.g. CP1252 (default UTF-8)"},
    {OptionId::ToDir, 'd', "to-dir", "DIR", kJobs,
     "write each SOURCE into the folder DIR: encrypt adds .enc to its\n"
     "name, decrypt takes .enc away (or adds .dec when there is none)"},
    {OptionId::ForceOverwrite, 0, "force-overwrite", nullptr, kJobs,
     "with --to-dir: replace destinations that exist (kept otherwise)"},
    {OptionId::Force, 0, "force", nullptr, kJobs, "decrypt even without a trailer, or one that records other settings"},
    {OptionId::Open, 0, "open", nullptr, kJobs, "open DESTINATION with its default program afterwards"},
    {OptionId::Quiet, 'q', "quiet", nullptr, kAll, "no progress display"},
    {OptionId::Help, 'h', "help", nullptr, kAll, "show this help"},
    {OptionId::Version, 'V', "version", nullptr, kAll, "show the version"},
};

const KnownOption* FindShort(char c)
{
    for (const KnownOption& option : kOptions) {
        if (option.cShort != 0 && option.cShort == c)
            return &option;
    }
    return nullptr;
}

const KnownOption* FindLong(const std::string& strName)
{
    for (const KnownOption& option : kOptions) {
        if (strName == option.pszLong)
            return &option;
    }
    return nullptr;
}

// "  -t, --type N", the option as --help names it.
std::string OptionSynopsis(const KnownOption& option)
{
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
        strHelp += strSynopsis.size() < kHelpColumn ? std::string(kHelpColumn - strSynopsis.size(), ' ')
                                                    : "\n" + std::string(kHelpColumn, ' ');
        for (const char* p = option.pszHelp; *p != '\0'; ++p) {
            strHelp += *p;
            if (*p == '\n')
                strHelp += std::string(kHelpColumn, ' ');
        }
        strHelp += '\n';
    }
    return strHelp;
}

bool ParseNumber(const std::string& strText, int32_t nLow, int32_t nHigh, int32_t& nValue)
{
    const char* pEnd = strText.data() + strText.size();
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
    setting = make(nNumber);
    return true;
}

class CParser {
public:
    CParser(CliOptions& options, std::string& strProblem) : m_options(options), m_strProblem(strProblem) {}

    bool Apply(const KnownOption& option, const std::string& strValue)
    {
        m_given.push_back(&option);
        switch (option.id) {
        case OptionId::Type:
            m_options.bTypeGiven = true;
            return ParseSetting(
                       strValue, 1, 15, [](int32_t nNumber) { return TypeNumber(nNumber); }, m_options.typeNumber) ||
                   Fail("the type must be a number from 1 to 15");
        case OptionId::Method:
            m_options.bMethodGiven = true;
            return ParseSetting(strValue, 0, 2, MethodWithNumber, m_options.method) ||
                   Fail("the method must be 0, 1 or 2");
        case OptionId::PasswordFile:
            m_options.strPasswordFile = strValue;
            return !strValue.empty() || Fail("the password file needs a name");
        case OptionId::PasswordEncoding: return TakePasswordEncoding(strValue);
        case OptionId::ToDir:
            m_options.strToDir = strValue;
            return !strValue.empty() || Fail("the folder of --to-dir needs a name");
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
        return IsPasswordEncoding(strName) ||
               Fail("password encoding '" + strName +
                    "' is unknown or changes ASCII: give a code page such as CP1252 or CP932, or UTF-8");
    }

    bool Fail(const std::string& strProblem)
    {
        m_strProblem = strProblem;
        return false;
    }

    // "--name" or "--name=value"; the value may also be the next argument.
    bool LongOption(const std::string& strArg, int& nIndex, int nArgs, const char* const* apszArgs)
    {
        const size_t nEquals = strArg.find('=');
        const std::string strName = strArg.substr(2, nEquals == std::string::npos ? std::string::npos : nEquals - 2);
        const KnownOption* pOption = FindLong(strName);
        if (pOption == nullptr)
            return Fail("unknown option '--" + strName + "'");
        if (pOption->pszValue == nullptr) {
            return nEquals == std::string::npos ? Apply(*pOption, {})
                                                : Fail("option '--" + strName + "' takes no value");
        }
        if (nEquals != std::string::npos)
            return Apply(*pOption, strArg.substr(nEquals + 1));
        if (nIndex + 1 >= nArgs)
            return Fail("option '--" + strName + "' needs a value");
        return Apply(*pOption, apszArgs[++nIndex]);
    }

    // "-q", "-t5", "-t 5", "-qt5".
    bool ShortOptions(const std::string& strArg, int& nIndex, int nArgs, const char* const* apszArgs)
    {
        for (size_t k = 1; k < strArg.size(); ++k) {
            const KnownOption* pOption = FindShort(strArg[k]);
            if (pOption == nullptr)
                return Fail(std::string("unknown option '-") + strArg[k] + "'");
            if (pOption->pszValue == nullptr) {
                if (!Apply(*pOption, {}))
                    return false;
                continue;
            }
            if (k + 1 < strArg.size())
                return Apply(*pOption, strArg.substr(k + 1));
            if (nIndex + 1 >= nArgs)
                return Fail(std::string("option '-") + strArg[k] + "' needs a value");
            return Apply(*pOption, apszArgs[++nIndex]);
        }
        return true;
    }

    // The first option given that means nothing to the command, or null.
    const KnownOption* FirstOptionOutside(unsigned nCommand) const
    {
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
// own; one source without it goes to the DESTINATION given.
bool TakeJobOperands(const std::string& strCommand, const std::vector<std::string>& operands, CliOptions& options,
                     std::string& strProblem)
{
    if (options.Batch()) {
        if (operands.size() < 2) {
            strProblem = strCommand + " --to-dir needs at least one SOURCE";
            return false;
        }
        options.files.assign(operands.begin() + 1, operands.end());
        for (const std::string& strSource : options.files) {
            if (strSource == "-") {
                strProblem = "standard input (-) has no name to give its destination in --to-dir";
                return false;
            }
        }
        if (options.bOpen) {
            strProblem = "--open takes one DESTINATION, not --to-dir";
            return false;
        }
        return true;
    }
    if (operands.size() != 3) {
        strProblem = strCommand + " needs a SOURCE and a DESTINATION (several sources need --to-dir)";
        return false;
    }
    options.files = {operands[1]};
    options.strDest = operands[2];
    if (options.bOpen && options.strDest == "-") {
        strProblem = "--open needs a DESTINATION file, not standard output";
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
    for (const CommandName& command : kCommands) {
        if (strCommand == command.pszName)
            pCommand = &command;
    }
    if (pCommand == nullptr) {
        strProblem = "unknown command '" + strCommand + "'";
        return false;
    }
    options.command = pCommand->command;
    if (const KnownOption* pOption = parser.FirstOptionOutside(pCommand->nMask)) {
        strProblem = std::string("option '--") + pOption->pszLong + "' does not apply to " + strCommand;
        return false;
    }
    if (pCommand->nMask & kJobs)
        return TakeJobOperands(strCommand, operands, options, strProblem);
    if (operands.size() < 2) {
        strProblem = strCommand + " needs at least one FILE";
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
    if (options.bHelp || options.bVersion)
        return true;
    if (operands.empty()) {
        strProblem = "no command given";
        return false;
    }
    return TakeCommand(operands, options, parser, strProblem);
}

std::string UsageText()
{
    return "Usage: zeltacrypt-cli encrypt [options] SOURCE DESTINATION\n"
           "       zeltacrypt-cli decrypt [options] SOURCE DESTINATION\n"
           "       zeltacrypt-cli encrypt|decrypt [options] --to-dir DIR SOURCE...\n"
           "       zeltacrypt-cli info FILE...\n"
           "       zeltacrypt-cli check [-p F] FILE...\n"
           "\n"
           "Encrypts or decrypts files with a password, in the same format as the\n"
           "Zelta Crypt window. info tells whether each FILE ends with a recognised\n"
           "trailer, what it records and which settings decrypt would use; check tells\n"
           "whether the password is the one each FILE's trailer records (exit status 0\n"
           "when it is for every FILE) and writes nothing.\n"
           "\n" +
           OptionHelp() +
           "\n"
           "Without -t or -m, decrypt takes the type and the method from the source's\n"
           "trailer; the password never comes from there. With --to-dir each SOURCE is a\n"
           "job of its own: one that fails is named and the others go on; a summary line\n"
           "ends the run.\n"
           "\n"
           "SOURCE - is standard input: methods 0 and 1 can encrypt from a pipe or a\n"
           "terminal; decrypting and method 2 need a file. DESTINATION - is standard\n"
           "output. /dev/stdout and /dev/fd/N are written through the descriptor as the\n"
           "shell set it up (appending, into a pipe); a file named - is ./-.\n"
           "\n"
           "The password comes from --password-file, else from the environment variable\n"
           "ZELTACRYPT_PASSWORD when it is not empty, else from a prompt on the terminal\n"
           "(asked twice when encrypting; once for all the files of a call; Ctrl-D cancels).\n"
           "It is never taken from an argument. An empty password is taken from a file or an\n"
           "empty line, with a warning.\n"
           "\n"
           "Decrypting a file made where passwords were typed in an 8-bit code page\n"
           "(1252, 1250, 1251, 1253 to 1258, 874, 932, 936, 949, 950) finds that code\n"
           "page by itself from the file's trailer; --password-encoding makes a file\n"
           "for such a system, and decrypts with --force or without a trailer.\n"
           "\n"
           "Method 2 uses a thread per processor (at most 4) and the widest vector unit\n"
           "it finds; ZELTACRYPT_THREADS=N uses N threads, ZELTACRYPT_BLOWFISH_PATH=avx2\n"
           "or =scalar a narrower unit. The output is the same either way.\n"
           "\n"
           "Exit status: 0 done (every file), 1 refused or failed (any file; check: a\n"
           "password that does not match, or no trailer), 2 wrong usage.\n";
}
