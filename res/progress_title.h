#pragma once
#include <cstdint>
#include <string>

// The text of message MSG_PROGRESS_TITLE for a percentage: the window's title and the command
// line's progress line while a job runs. The message is decoded and split around
// its placeholder on first use and kept: a small file changes the percentage at
// almost every byte, and decoding and filling the text each time took longer
// than the job itself.
class CProgressTitle {
public:
    std::string For(int32_t nPercent);

private:
    std::string m_strBefore;  // the text up to the percentage
    std::string m_strAfter;   // the text after it
    bool m_bHasPlaceholder = false;
    bool m_bLoaded = false;
};
