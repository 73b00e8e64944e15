// The progress line on a terminal: bytes done and total, speed and time left,
// in a batch the file's number too; nothing of it with -q. The output goes to a
// FIFO that the test reads slowly, so that the job lasts long enough to be measured.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "tests/cli/terminal_session.h"
#include "tests/support/job_test_support.h"

namespace {

constexpr size_t kSourceSize = size_t{3} << 20;

// Reads a FIFO to its end, 128 KiB every 50 ms: about 1.2 s for the source.
class CSlowReader {
public:
    explicit CSlowReader(const std::string& strFifo)
        : m_strFifo(strFifo), m_thread([strFifo, this] {
              const int nFifo = open(strFifo.c_str(), O_RDONLY | O_CLOEXEC);
              if (nFifo < 0)
                  return;
              std::string strBuffer(128 << 10, '\0');
              for (ssize_t nRead; (nRead = read(nFifo, strBuffer.data(), strBuffer.size())) > 0;) {
                  m_nReceived += static_cast<size_t>(nRead);
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
              close(nFifo);
          })
    {
    }
    ~CSlowReader() { Finish(); }
    CSlowReader(const CSlowReader&) = delete;
    CSlowReader& operator=(const CSlowReader&) = delete;

    size_t Received()
    {
        Finish();
        return m_nReceived;
    }

private:
    // A program that failed before opening the FIFO would leave the reader
    // waiting in open() for ever: a writer opened and closed here lets it end.
    void Finish()
    {
        if (!m_thread.joinable())
            return;
        const int nWriter = open(m_strFifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (nWriter >= 0)
            close(nWriter);
        m_thread.join();
    }

    std::string m_strFifo;
    size_t m_nReceived = 0;
    std::thread m_thread;
};

class ProgressLine : public testing::Test {
protected:
    void SetUp() override { WriteFile(m_folder / "big", PatternBytes(kSourceSize, 1)); }

    // Runs the command line on a terminal of its own (stderr included) until it
    // has shown strLast (read as it comes: a full terminal would hold it up), then ends.
    std::string Terminal(const std::vector<std::string>& args, const std::string& strLast, int& nExit)
    {
        SessionSetup setup;
        setup.strProgram = ZELTA_CLI_PROGRAM;
        setup.args = args;
        setup.environment = {{"ZELTACRYPT_PASSWORD", std::string("slow")}};
        setup.bStderrOnTerminal = true;
        CTerminalSession session(setup);
        EXPECT_TRUE(strLast.empty() || session.WaitForText(strLast)) << session.TerminalText();
        const int nStatus = session.WaitForEnd();
        nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        return session.TerminalText();
    }

    CTempFolder m_folder;
};

TEST_F(ProgressLine, TellsBytesSpeedAndTimeLeft)
{
    ASSERT_EQ(mkfifo((m_folder / "out.fifo").c_str(), 0600), 0);
    CSlowReader reader(m_folder / "out.fifo");
    int nExit = -1;
    const std::string strTerminal = Terminal({"encrypt", "-m", "1", m_folder / "big", m_folder / "out.fifo"}, "Done.", nExit);
    EXPECT_EQ(nExit, 0) << strTerminal;
    EXPECT_GT(reader.Received(), kSourceSize);
    // "40%, 1.2 MiB of 3.0 MiB, 2.1 MiB/s, 0:01 left", rewritten in place.
    EXPECT_TRUE(std::regex_search(strTerminal, std::regex("\r[0-9]+%, [0-9.]+ [KM]iB of 3\\.0 MiB\x1b\\[K")))
        << strTerminal;
    EXPECT_TRUE(std::regex_search(strTerminal, std::regex("\r[0-9]+%, [0-9.]+ [KM]iB of 3\\.0 MiB, "
                                                          "[0-9.]+ [KM]iB/s, [0-9]+:[0-9][0-9] left\x1b\\[K")))
        << strTerminal;
    EXPECT_NE(strTerminal.find("zeltacrypt-cli: Done."), std::string::npos) << strTerminal;
}

TEST_F(ProgressLine, BatchTellsTheFileNumber)
{
    ASSERT_EQ(mkdir((m_folder / "out").c_str(), 0755), 0);
    WriteFile(m_folder / "small", PatternBytes(100, 2));
    ASSERT_EQ(mkfifo((m_folder / "out/big.enc").c_str(), 0600), 0);
    CSlowReader reader(m_folder / "out/big.enc");
    int nExit = -1;
    const std::string strTerminal =
        Terminal({"encrypt", "-m", "1", "--force-overwrite", "-d", m_folder / "out", m_folder / "big", m_folder / "small"},
                 "2 done, 0 failed", nExit);
    EXPECT_EQ(nExit, 0) << strTerminal;
    EXPECT_TRUE(std::regex_search(strTerminal, std::regex("\rfile 1 of 2, [0-9]+%, [0-9.]+ [KM]iB of 3\\.0 MiB, "
                                                          "[0-9.]+ [KM]iB/s, [0-9]+:[0-9][0-9] left: ")))
        << strTerminal;
    // The name is cut where the terminal ends (80 columns here), never wrapped.
    EXPECT_TRUE(std::regex_search(strTerminal, std::regex("\rfile 1 of 2, [^\r]*: " + m_folder.Path().substr(0, 8))))
        << strTerminal;
    EXPECT_NE(strTerminal.find("zeltacrypt-cli: 2 done, 0 failed"), std::string::npos) << strTerminal;
}

TEST_F(ProgressLine, QuietShowsNone)
{
    int nExit = -1;
    const std::string strTerminal = Terminal({"encrypt", "-q", m_folder / "big", m_folder / "big.enc"}, "", nExit);
    EXPECT_EQ(nExit, 0) << strTerminal;
    EXPECT_EQ(strTerminal, "");
}

}  // namespace
