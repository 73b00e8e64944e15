/*
 * Builds the one-line progress text for a terminal. Update limits redrawing to one line every 200
 * ms, and then has Compose build the line. Compose records where and when the work started on its
 * first call. It shows speed and time left only after 800 ms have passed, adds a file counter and
 * a name, and cuts the result to the terminal width. SizeText and DurationText format the amounts
 * and times it shows.
 */
#include "cli/progress_line.h"

#include <sys/ioctl.h>

#include <cstdio>
#include <cwchar>

#include "res/message_ids.h"
#include "res/messages.h"

namespace {

// Speed and time left only once the work has run this long: before, they say little.
constexpr auto kMeasureAfter = std::chrono::milliseconds(800);
// The line is rewritten at most this often.
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

std::string Decimal(double dValue)
{
    char szText[32];
    std::snprintf(szText, sizeof szText, "%.1f", dValue);
    return szText;
}

}  // namespace

std::string FitToColumns(const std::string& strText, size_t nWidth)
{
    std::mbstate_t state{};
    size_t nColumns = 0;
    for (size_t k = 0; k < strText.size();) {
        wchar_t wc = 0;
        size_t nBytes = std::mbrtowc(&wc, strText.data() + k, strText.size() - k, &state);
        int nCharWidth = 1;
        // An invalid or incomplete byte sequence, or a null character, counts as one byte and one
        // column, and the state is reset so the next byte is decoded afresh.
        if (nBytes == static_cast<size_t>(-1) || nBytes == static_cast<size_t>(-2) || nBytes == 0) {
            nBytes = 1;
            state = std::mbstate_t{};
        } else if (const int nWide = wcwidth(wc); nWide >= 0) {
            nCharWidth = nWide;
        }
        // The text is cut only at character boundaries, never inside a multibyte sequence. For
        // example, "abcd" at width 3 returns "abc".
        if (nColumns + static_cast<size_t>(nCharWidth) > nWidth)
            return strText.substr(0, k);
        nColumns += static_cast<size_t>(nCharWidth);
        k += nBytes;
    }
    return strText;
}

std::string SizeText(int64_t nBytes)
{
    if (nBytes < 1024)
        return FormatMessageArgs<MSG_CLI_SIZE_BYTES>(std::to_string(nBytes));
    using UnitText = std::string (*)(const std::string&);
    static constexpr UnitText kUnits[] = {FormatMessageArgs<MSG_CLI_SIZE_KIB, std::string>,
                                          FormatMessageArgs<MSG_CLI_SIZE_MIB, std::string>,
                                          FormatMessageArgs<MSG_CLI_SIZE_GIB, std::string>};
    // For example, 1536 gives 1.5 and prints as "1.5" KiB. 1048576 fails the KiB test at 1024.0,
    // is divided again, and prints as "1.0" MiB.
    double dValue = static_cast<double>(nBytes) / 1024.0;
    for (const UnitText unit : kUnits) {
        if (dValue < 1024.0)
            return unit(Decimal(dValue));
        dValue /= 1024.0;
    }
    // Anything from 1024 GiB upward is shown in TiB, however large.
    return FormatMessageArgs<MSG_CLI_SIZE_TIB>(Decimal(dValue));
}

std::string DurationText(int64_t nSeconds)
{
    char szText[32];
    // Hours appear only from one hour up: 3725 gives "1:02:05" and 125 gives "2:05".
    if (nSeconds >= 3600)
        std::snprintf(szText, sizeof szText, "%lld:%02lld:%02lld", static_cast<long long>(nSeconds / 3600),
                      static_cast<long long>(nSeconds / 60 % 60), static_cast<long long>(nSeconds % 60));
    else
        std::snprintf(szText, sizeof szText, "%lld:%02lld", static_cast<long long>(nSeconds / 60),
                      static_cast<long long>(nSeconds % 60));
    return szText;
}

size_t CProgressLine::TerminalWidth() const
{
    winsize size{};
    // Falls back to 80 columns when the descriptor is not a terminal or reports a width of 0.
    if (ioctl(m_nTerminal, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return 80;
    return size.ws_col;
}

std::string CProgressLine::Update(const std::string& strName, int64_t nDone, int64_t nTotal, int nFile, int nFiles)
{
    const Clock::time_point now = Clock::now();
    // Redraws are throttled, but a known total that is reached is always drawn, so the final
    // amount is shown. An empty string means nothing to draw.
    if (m_bShown && now - m_lastShown < kRedrawEvery && (nTotal < 0 || nDone < nTotal))
        return {};
    m_bShown = true;
    m_lastShown = now;
    return Compose(strName, nDone, nTotal, nFile, nFiles, now, TerminalWidth());
}

std::string CProgressLine::Compose(const std::string& strName, int64_t nDone, int64_t nTotal, int nFile, int nFiles,
                                   Clock::time_point now, size_t nWidth)
{
    if (!m_bStarted) {
        m_bStarted = true;
        m_start = now;
        // Bytes already done at the first line do not count toward the speed.
        m_nStartBytes = nDone;
    }
    const double dSeconds = std::chrono::duration<double>(now - m_start).count();
    // Requiring progress since the start keeps the speed above zero, so the time-left division
    // never divides by zero.
    const bool bMeasured = now - m_start >= kMeasureAfter && nDone > m_nStartBytes;
    const double dSpeed = bMeasured ? static_cast<double>(nDone - m_nStartBytes) / dSeconds : 0.0;
    std::string strLine;
    if (nTotal < 0) {
        strLine = bMeasured ? FormatMessageArgs<MSG_CLI_PROGRESS_STREAM>(SizeText(nDone),
                                                                         SizeText(static_cast<int64_t>(dSpeed)))
                            : SizeText(nDone);
    } else {
        // A total of 0 shows 100%. For example, 300 of 1200 gives 25.
        const int nPercent = nTotal > 0 ? static_cast<int>(nDone * 100 / nTotal) : 100;
        strLine = FormatMessageArgs<MSG_CLI_PROGRESS_AMOUNT>(nPercent, SizeText(nDone), SizeText(nTotal));
        if (bMeasured) {
            // Adding 0.5 rounds to the nearest second: 1000 bytes left at 300 bytes per second
            // gives 3.33 + 0.5, which becomes 3.
            const auto nLeft = static_cast<int64_t>(static_cast<double>(nTotal - nDone) / dSpeed + 0.5);
            strLine = FormatMessageArgs<MSG_CLI_PROGRESS_SPEED>(strLine, SizeText(static_cast<int64_t>(dSpeed)),
                                                                DurationText(nLeft));
        }
    }
    if (nFiles > 0)
        strLine = FormatMessageArgs<MSG_CLI_PROGRESS_FILE>(nFile, nFiles, strLine);
    if (!strName.empty())
        strLine += ": " + strName;
    // One column is left free: a line that fills the last one wraps on some terminals.
    return FitToColumns(strLine, nWidth > 1 ? nWidth - 1 : nWidth);
}
