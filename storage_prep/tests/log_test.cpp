#include "storage_prep/crc32.h"
#include "storage_prep/log.h"
#include "tarnix_core/util/progress_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace storage_prep;

namespace {

struct Delivery
{
    uint32_t code;
    std::string text;
    void *context;
};

std::vector<Delivery> g_first;
std::vector<Delivery> g_second;

void firstSink(uint32_t code, int64_t, const char *text, void *context)
{
    g_first.push_back({code, text, context});
}

void secondSink(uint32_t code, int64_t, const char *text, void *context)
{
    g_second.push_back({code, text, context});
}

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_first.clear();
        g_second.clear();
    }
    void TearDown() override
    {
        removeLogSink(firstSink);
        removeLogSink(secondSink);
        removeLogSink(stderrLogSink);
    }
};

TEST_F(LogTest, LineEndsAreAddedOutsideTheTraceCategory)
{
    addLogSink(firstSink, nullptr);
    const struct
    {
        uint32_t code;
        std::string text, delivered;
    } cases[] = {
        {3, "abc", "abc\n"},
        {6, "abc\n", "abc\n"},
        {103, "", ""},
        {104, "abc", "abc"},
        {111, "abc", "abc"},
        {112, "abc", "abc\n"},
        {2, std::string(510, 'a'), std::string(510, 'a') + "\n"},
        {2, std::string(511, 'a'), std::string(511, 'a')},
        {2, std::string(600, 'a'), std::string(511, 'a')},
    };
    for (const auto &c : cases) {
        logMessage(c.code, "%s", c.text.c_str());
    }
    ASSERT_EQ(g_first.size(), std::size(cases));
    for (size_t i = 0; i < g_first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_first[i].code, cases[i].code);
        EXPECT_EQ(g_first[i].text, cases[i].delivered);
    }
    g_first.clear();
    logTrace(2, "step %d", 7);
    ASSERT_EQ(g_first.size(), 1u);
    EXPECT_EQ(g_first[0].code, 106u);
    EXPECT_EQ(g_first[0].text, "step 7");
}

TEST_F(LogTest, SinksRegisterOnceAndReceiveTheirContext)
{
    int contextA = 0;
    int contextB = 0;
    addLogSink(firstSink, &contextA);
    addLogSink(firstSink, &contextB);
    addLogSink(secondSink, &contextB);
    logMessage(4, "one");
    ASSERT_EQ(g_first.size(), 1u);
    EXPECT_EQ(g_first[0].context, &contextA);
    ASSERT_EQ(g_second.size(), 1u);
    EXPECT_EQ(g_second[0].context, &contextB);

    removeLogSink(firstSink);
    logMessage(4, "two");
    EXPECT_EQ(g_first.size(), 1u);
    EXPECT_EQ(g_second.size(), 2u);
}

TEST_F(LogTest, StandardErrorSinkAndErrorReports)
{
    addLogSink(stderrLogSink, nullptr);
    testing::internal::CaptureStderr();
    logMessage(3, "disk gone");
    logMessage(7 + 8, "detail %d", 5);
    logMessage(104, "entering\n");
    logMessage(109, "inner\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Log[error] disk gone\nLog[debug] detail 5\nTRACE entering\ninner\n");
    removeLogSink(stderrLogSink);

    testing::internal::CaptureStderr();
    reportError("lseek error %s\n", "Invalid argument");
    reportError("%s", std::string(700, 'x').c_str());
    reportRaisedError("Assert: 'x' is FALSE", 12, "a/b");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "lseek error Invalid argument\n" + std::string(511, 'x') +
                  "Error Assert: 'x' is FALSE at line 12 in file a/b\n");
}

TEST(LogDeathTest, RaisedErrorsAndProgressPreconditionsAbort)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(raiseError("Assert: 'ready' is FALSE", 7, "storage_prep/x"),
                 "^Error Assert: 'ready' is FALSE at line 7 in file storage_prep/x\n$");

    ProgressHandler handler([](uint64_t, uint64_t, void *) {}, nullptr, nullptr);
    EXPECT_DEATH(
        handler.beginStage(0),
        "^Error Assert: 'steps > 0' is FALSE at line 40 in file tarnix_core/util/progress_handler\n$");
    EXPECT_DEATH(handler.beginStage(std::vector<uint64_t>{}),
                 "^Error Assert: 'weights.size\\(\\) > 0' is FALSE at line 63 in file "
                 "tarnix_core/util/progress_handler\n$");
    handler.beginStage(1);
    handler.endStage();
}

TEST(Crc32Test, CheckValuesAndContinuation)
{
    const char digits[] = "123456789";
    EXPECT_EQ(crc32(digits, 9), 0xCBF43926u);
    EXPECT_EQ(crc32(digits + 4, 5, crc32(digits, 4)), 0xCBF43926u);
    EXPECT_EQ(crc32(digits, 0, 0x1234), 0x1234u);
    EXPECT_EQ(crc32Raw(digits, 9, 0xFFFFFFFF), 0x340BC6D9u);
    EXPECT_TRUE(crc32Check(digits, 9, 0xCBF43926u));
    EXPECT_FALSE(crc32Check(digits, 8, 0xCBF43926u));

    EXPECT_EQ(crc32Direct(digits, 9), 0xFC891918u);
    EXPECT_EQ(crc32Direct(digits + 2, 7, crc32Direct(digits, 2)), 0xFC891918u);
    EXPECT_EQ(crc32DirectRaw(digits, 9, 0xFFFFFFFF), 0x0376E6E7u);
    EXPECT_TRUE(crc32DirectCheck(digits, 9, 0xFC891918u));
    EXPECT_FALSE(crc32DirectCheck(digits, 9, 0xCBF43926u));
}

} // namespace
