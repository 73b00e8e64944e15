#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// What long work needs to show on a terminal, in one line rewritten in place:
// the percentage, the bytes done of the total, the speed and the time left, of
// a batch also "file N of M", and last the file's name, cut to the terminal's
// width so that the line never wraps (a wrapped line cannot be rewritten).
class CProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    // nTerminal: the terminal's descriptor, for its width.
    explicit CProgressLine(int nTerminal) : m_nTerminal(nTerminal) {}

    // The line for this instant, or empty when the last one is too recent to be
    // replaced yet (a few times a second is enough to read). nTotal -1: not known;
    // nFiles 0: a single job.
    std::string Update(const std::string& strName, int64_t nDone, int64_t nTotal, int nFile, int nFiles);
    // The same at a given instant, every time (what Update shows).
    std::string Compose(const std::string& strName, int64_t nDone, int64_t nTotal, int nFile, int nFiles,
                        Clock::time_point now, size_t nWidth);
    // From the next update on, speed and time are measured afresh.
    void Restart() { m_bStarted = false; }

private:
    size_t TerminalWidth() const;

    int m_nTerminal;
    bool m_bStarted = false;
    Clock::time_point m_start;
    int64_t m_nStartBytes = 0;
    Clock::time_point m_lastShown;
    bool m_bShown = false;
};

// strText cut to nWidth columns of the terminal, never inside a character: in
// the terminal's codeset (the locale's), a wide character (CJK) takes two
// columns and a combining mark (Thai vowels) none. A byte the locale cannot
// read counts as a column of its own, so that a line is cut too early rather
// than wrapped.
std::string FitToColumns(const std::string& strText, size_t nWidth);

// "812 B", "12.3 KiB", "4.0 GiB": binary units, one decimal from KiB on.
std::string SizeText(int64_t nBytes);
// "0:07", "12:34", "1:02:03".
std::string DurationText(int64_t nSeconds);
