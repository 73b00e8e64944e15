#pragma once
#include <cstddef>
#include <string>

// The controlling terminal with echo off for as long as the object lives, so
// that a password can be typed unseen. Whatever happens meanwhile, the
// terminal ends as it was found:
// - a signal that ends the program (SIGHUP, SIGINT, SIGQUIT, SIGTERM) puts the
//   terminal back, then ends the program by that signal as usual;
// - a stop (Ctrl-Z, or reading from the background) puts it back before the
//   program stops; continuing (fg) turns echo off again and asks again;
// - a signal the program was started with ignored stays ignored (nohup, &).
// One object at a time: the signal handlers share its state.
class CQuietTerminal {
public:
    enum class Read { Line, EndOfInput, Failed };

    CQuietTerminal();
    ~CQuietTerminal();
    CQuietTerminal(const CQuietTerminal&) = delete;
    CQuietTerminal& operator=(const CQuietTerminal&) = delete;

    // False when there is no terminal or its echo cannot be turned off: then
    // nothing may be read from it.
    bool IsQuiet() const { return m_bQuiet; }

    // Shows the prompt and reads one line, without its line end, into strLine,
    // which keeps at most nMaxLength bytes of it. A line must end with Enter:
    // end of input before that (Ctrl-D) is EndOfInput, whatever was typed.
    Read ReadLine(const std::string& strPrompt, std::string& strLine, size_t nMaxLength);

private:
    bool Show(const std::string& strPrompt);

    int m_nTerminal = -1;
    bool m_bQuiet = false;
};
