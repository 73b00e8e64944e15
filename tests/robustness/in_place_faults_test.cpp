// A destination that is written in place (a FIFO here, a device alike) cannot be
// taken back when the job fails half-way. What the reader got must then be a
// plain prefix of the output that never reaches a trailer, so that a failed job
// never looks like a complete encrypted file to whoever reads the stream.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <thread>

#include "files/file_layer.h"
#include "res/message_ids.h"
#include "testkit/faulty_file_layer.h"
#include "tests/support/job_test_support.h"

namespace {

constexpr size_t kPlainSize = 100000;  // four chunks for every method
const char kPassword[] = "in place";
constexpr int32_t kType = 10;

class InPlaceFault : public testing::TestWithParam<int32_t> {};

TEST_P(InPlaceFault, StreamGetsAPrefixWithoutTrailer)
{
    const int32_t nMethod = GetParam();
    CTempFolder folder;
    WriteFile(folder / "plain", PatternBytes(kPlainSize, 3));
    CRecordingHost referenceHost;
    ASSERT_EQ(RunOneJob(MakeSettings(folder / "plain", folder / "complete", kPassword, TypeIndex(kType),
                                     MethodWithNumber(nMethod), Direction::Encrypt),
                        referenceHost),
              JobOutcome::Done);
    const Bytes complete = ReadFile(folder / "complete");

    const std::string strFifo = folder / "fifo";
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    Bytes received;
    std::thread reader([&] { received = ReadFile(strFifo); });
    CFaultyFileLayer layer;
    layer.nFailChunkReadAt = 3;
    CRecordingHost host;
    EXPECT_EQ(RunOneJob(MakeSettings(folder / "plain", strFifo, kPassword, TypeIndex(kType), MethodWithNumber(nMethod),
                                     Direction::Encrypt),
                        host, layer),
              JobOutcome::Failed);
    reader.join();
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_READ_FAILED});
    ASSERT_FALSE(received.empty()) << "the first chunks went out before the fault";
    ASSERT_LT(received.size(), complete.size() - 21) << "the trailer went out";
    EXPECT_TRUE(std::equal(received.begin(), received.end(), complete.begin()));
}

INSTANTIATE_TEST_SUITE_P(Methods, InPlaceFault, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int32_t>& param) {
                             return "Method" + std::to_string(param.param);
                         });

}  // namespace
