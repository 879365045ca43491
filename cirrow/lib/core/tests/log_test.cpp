#include "core/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Captured {
    std::vector<std::pair<int32_t, std::string>> lines;
};

void capture(int32_t level, const char *format, va_list arguments, void *user_data)
{
    char text[512];
    vsnprintf(text, sizeof(text), format, arguments);
    static_cast<Captured *>(user_data)->lines.emplace_back(level, text);
}

class Log : public ::testing::Test {
protected:
    void SetUp() override { cirrow_set_log_callback(capture, &captured); }
    void TearDown() override
    {
        cirrow_logging_set_level(0);
        cirrow_set_log_callback(cirrow_default_log_callback, nullptr);
    }
    Captured captured;
};

TEST_F(Log, LevelZeroAtLoadLetsNothingThrough)
{
    EXPECT_EQ(cirrow_logging_get_level(), 0);
    cirrow_log(CIRROW_LOG_LEVEL_ERROR, "lost %d", 1);
    CIRROW_LOG_ERROR("lost too");
    EXPECT_TRUE(captured.lines.empty());
}

TEST_F(Log, LevelFiltersAndLineInfoFormat)
{
    cirrow_logging_set_level(CIRROW_LOG_LEVEL_INFO);
    cirrow_log(CIRROW_LOG_LEVEL_ERROR, "e%d", 2);
    cirrow_log(CIRROW_LOG_LEVEL_WARN, "w");
    cirrow_log(CIRROW_LOG_LEVEL_INFO, "i");
    cirrow_log(CIRROW_LOG_LEVEL_DEBUG, "d");
    cirrow_log_with_line_info(CIRROW_LOG_LEVEL_WARN, "tls.c", 42, "read %s: %d", "failed", -409);
    cirrow_log_with_line_info(CIRROW_LOG_LEVEL_TRACE, "tls.c", 43, "hidden");
    ASSERT_EQ(captured.lines.size(), 4u);
    EXPECT_EQ(captured.lines[0].second, "e2");
    EXPECT_EQ(captured.lines[2].second, "i");
    EXPECT_EQ(captured.lines[3].first, CIRROW_LOG_LEVEL_WARN);
    EXPECT_EQ(captured.lines[3].second, "WARN (tls.c line 42): read failed: -409");
}

TEST_F(Log, NullSinkSilences)
{
    cirrow_logging_set_level(CIRROW_LOG_LEVEL_TRACE);
    cirrow_set_log_callback(nullptr, nullptr);
    cirrow_log(CIRROW_LOG_LEVEL_ERROR, "x");
    CIRROW_LOG_ERROR("y");
    EXPECT_TRUE(captured.lines.empty());
}

TEST(LogLevel, Texts)
{
    const std::pair<int32_t, const char *> cases[] = {
        {2, "ERROR"}, {3, "WARN"}, {4, "INFO"}, {5, "DEBUG"},
        {6, "TRACE"}, {0, "????"}, {1, "????"}, {7, "????"}, {-1, "????"}};
    for (const auto &c : cases) {
        EXPECT_STREQ(level_to_string(c.first), c.second);
    }
}

TEST(LogDefaultSink, WritesTheExpandedLineToStandardError)
{
    cirrow_logging_set_level(CIRROW_LOG_LEVEL_ERROR);
    testing::internal::CaptureStderr();
    cirrow_log_with_line_info(CIRROW_LOG_LEVEL_ERROR, "f.c", 7, "code %d", -1);
    std::string out = testing::internal::GetCapturedStderr();
    cirrow_logging_set_level(0);
    EXPECT_EQ(out, "ERROR (f.c line 7): code -1\n");
}

} // namespace
