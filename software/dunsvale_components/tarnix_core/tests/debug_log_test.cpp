#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line
{
    uint32_t code;
    std::string text;
};

void recordSink(uint32_t code, int64_t time, const char *text, void *user)
{
    EXPECT_GT(time, 1600000000);
    static_cast<std::vector<Line> *>(user)->push_back({code, text});
}

class LogCapture : public ::testing::Test
{
protected:
    void SetUp() override { Tarnix::addLogSink(&recordSink, &lines); }
    void TearDown() override { Tarnix::removeLogSink(&recordSink); }
    std::vector<Line> lines;
};

} // namespace

TEST(Diagnostics, DebugPrintfCutsAt511)
{
    testing::internal::CaptureStderr();
    Tarnix::debugPrintf("%s", std::string(600, 'x').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(511, 'x'));
}

TEST(Diagnostics, ReportErrorPrintsAndReturns)
{
    testing::internal::CaptureStderr();
    Tarnix::reportError("Assert: 'x' is FALSE", 42, "/src/a.cpp");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error Assert: 'x' is FALSE at line 42 in file /src/a.cpp\n");
}

TEST(DiagnosticsDeathTest, AbortWithErrorPrintsAndAborts)
{
    EXPECT_DEATH(Tarnix::abortWithError("Trap: 'isRunning()' is TRUE", 17, "engine.cpp"),
                 "^Error Trap: 'isRunning\\(\\)' is TRUE at line 17 in file engine\\.cpp\n$");
}

TEST(DiagnosticsDeathTest, AssertionMacrosNameTheExpression)
{
    const void *runtimeManager = nullptr;
    EXPECT_DEATH(TARNIX_ASSERT(runtimeManager),
                 "^Error Assert: 'runtimeManager' is FALSE at line [0-9]+ in file .*debug_log_test\\.cpp\n$");
    EXPECT_DEATH(TARNIX_TRAP(runtimeManager == nullptr),
                 "^Error Trap: 'runtimeManager == nullptr' is TRUE at line");
    EXPECT_DEATH(TARNIX_LOGIC_ERROR_IF(!runtimeManager), "^Error Logic error: '!runtimeManager' is TRUE");
    EXPECT_DEATH(TARNIX_LOGIC_ERROR_UNLESS(runtimeManager), "^Error Logic error: 'runtimeManager' is FALSE");
    // Holding conditions pass silently.
    TARNIX_ASSERT(runtimeManager == nullptr);
    TARNIX_TRAP(runtimeManager != nullptr);
}

TEST_F(LogCapture, LineFeedsAndCutting)
{
    Tarnix::logPrintf(114, "abc");
    Tarnix::logPrintf(114, "done\n");
    Tarnix::logPrintf(114, "%s", "");
    Tarnix::traceLog(3, "trace");
    Tarnix::logPrintf(111, "edge");
    Tarnix::logPrintf(112, "after");
    Tarnix::logPrintf(114, "%s", std::string(600, 'y').c_str());
    Tarnix::logPrintf(114, "%s", std::string(510, 'z').c_str());
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].text, "abc\n");
    EXPECT_EQ(lines[1].text, "done\n");
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[3].code, 107u);
    EXPECT_EQ(lines[3].text, "trace");
    EXPECT_EQ(lines[4].text, "edge");
    EXPECT_EQ(lines[5].text, "after\n");
    EXPECT_EQ(lines[6].text, std::string(511, 'y'));
    EXPECT_EQ(lines[7].text, std::string(510, 'z') + "\n");
}

TEST_F(LogCapture, Codes)
{
    engineLog(5, 2, "trigger %d", 1);
    engineLog(0, 0, "net");
    Tarnix::traceLog(0, "t\n");
    Tarnix::logPrintf(114, "save failed");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].code, 172u);
    EXPECT_EQ(lines[0].text, "trigger 1\n");
    EXPECT_EQ(lines[1].code, 130u);
    EXPECT_EQ(lines[2].code, 104u);
    EXPECT_EQ(lines[3].code, 114u);
}

TEST_F(LogCapture, RemovedSinkGetsNothing)
{
    Tarnix::removeLogSink(&recordSink);
    Tarnix::logPrintf(114, "dropped");
    EXPECT_TRUE(lines.empty());
}
