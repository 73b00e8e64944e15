#include "cli/cli_options.h"

#include <charconv>
#include <vector>

namespace {

struct KnownOption {
    char cShort;            // 0: long form only
    const char* pszLong;
    bool bTakesValue;
    bool bJobOnly;          // meaningless for info
};

const KnownOption kOptions[] = {
    {'t', "type", true, true},   {'m', "method", true, true}, {'p', "password-file", true, true},
    {0, "force", false, true},   {0, "open", false, true},    {'q', "quiet", false, false},
    {'h', "help", false, false}, {'V', "version", false, false},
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

bool ParseNumber(const std::string& strText, int32_t nLow, int32_t nHigh, int32_t& nValue)
{
    const char* pEnd = strText.data() + strText.size();
    const auto result = std::from_chars(strText.data(), pEnd, nValue);
    return result.ec == std::errc() && result.ptr == pEnd && nValue >= nLow && nValue <= nHigh;
}

class CParser {
public:
    CParser(CliOptions& options, std::string& strProblem) : m_options(options), m_strProblem(strProblem) {}

    bool Apply(const KnownOption& option, const std::string& strValue)
    {
        if (option.bJobOnly && m_strJobOptionName.empty())
            m_strJobOptionName = std::string("--") + option.pszLong;
        switch (option.cShort) {
        case 't':
            return ParseNumber(strValue, 1, 15, m_options.nTypeNumber) || Fail("the type must be a number from 1 to 15");
        case 'm':
            return ParseNumber(strValue, 0, 2, m_options.nMethod) || Fail("the method must be 0, 1 or 2");
        case 'p':
            m_options.strPasswordFile = strValue;
            return !strValue.empty() || Fail("the password file needs a name");
        case 'q': m_options.bQuiet = true; return true;
        case 'h': m_options.bHelp = true; return true;
        case 'V': m_options.bVersion = true; return true;
        default: break;
        }
        if (std::string(option.pszLong) == "force")
            m_options.bForce = true;
        else
            m_options.bOpen = true;
        return true;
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
        if (!pOption->bTakesValue) {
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
            if (!pOption->bTakesValue) {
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

    // The first option given that only a job uses; info refuses it.
    std::string m_strJobOptionName;

private:
    CliOptions& m_options;
    std::string& m_strProblem;
};

bool TakeCommand(const std::vector<std::string>& operands, CliOptions& options, const CParser& parser,
                 std::string& strProblem)
{
    const std::string& strCommand = operands.front();
    if (strCommand == "encrypt" || strCommand == "decrypt") {
        options.command = strCommand == "encrypt" ? CliCommand::Encrypt : CliCommand::Decrypt;
        if (operands.size() != 3) {
            strProblem = strCommand + " needs a SOURCE and a DESTINATION";
            return false;
        }
        options.strSource = operands[1];
        options.strDest = operands[2];
        return true;
    }
    if (strCommand == "info") {
        options.command = CliCommand::Info;
        if (operands.size() != 2) {
            strProblem = "info needs one FILE";
            return false;
        }
        if (!parser.m_strJobOptionName.empty()) {
            strProblem = "option '" + parser.m_strJobOptionName + "' does not apply to info";
            return false;
        }
        options.strSource = operands[1];
        return true;
    }
    strProblem = "unknown command '" + strCommand + "'";
    return false;
}

} // namespace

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

const char* UsageText()
{
    return "Usage: zeltacrypt-cli encrypt [options] SOURCE DESTINATION\n"
           "       zeltacrypt-cli decrypt [options] SOURCE DESTINATION\n"
           "       zeltacrypt-cli info FILE\n"
           "\n"
           "Encrypts or decrypts one file with a password, in the same format as the\n"
           "Zelta Crypt window. info tells whether FILE ends with a recognised trailer.\n"
           "\n"
           "  -t, --type N            cipher type 1 to 15, as \"Type N\" in the window (default 1)\n"
           "  -m, --method N          processing method 0, 1 or 2 (default 0)\n"
           "  -p, --password-file F   read the password from F: its first line, without the line end\n"
           "      --force             decrypt even when the trailer records other settings\n"
           "      --open              open DESTINATION with its default program afterwards\n"
           "  -q, --quiet             no progress display\n"
           "  -h, --help              show this help\n"
           "  -V, --version           show the version\n"
           "\n"
           "The password comes from --password-file, else from the environment variable\n"
           "ZELTACRYPT_PASSWORD, else from a prompt on the terminal (asked twice when\n"
           "encrypting). It is never taken from an argument.\n"
           "\n"
           "Method 2 uses a thread per processor (at most 4) and the widest vector unit\n"
           "it finds; ZELTACRYPT_THREADS=N uses N threads, ZELTACRYPT_BLOWFISH_PATH=avx2\n"
           "or =scalar a narrower unit. The output is the same either way.\n"
           "\n"
           "Exit status: 0 done, 1 refused or failed, 2 wrong usage.\n";
}
