/*
 * Checks the tagged value that trigger actions work on: its conversions, text form, ownership of
 * strings and equality, then the helpers that read a captured variable by index, and the texts of
 * universe and RDM addresses. Reals are 16.16 fixed point, so 1.0 is stored as 65536, and an
 * integer may carry a range that turns it into a fraction. Conversions report failure by their
 * return value plus an optional error text, while the capture helpers turn that text into a log
 * line, which the tests read back through a log sink.
 */
#include "triggers_test_support.h"

#include "lx_engine/io/trigger_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using TriggersTest::LogCapture;

// The default range -1 marks an unbound integer, which has no fraction.
TriggerValue triggersInteger(int32_t value, int32_t range = -1)
{
    TriggerValue v;
    v.setInteger(value, range);
    return v;
}

// Rounds half away from zero before the cast cuts off the rest: 1.05 * 65536 = 68812.8 becomes
// 68813, and -1.5 becomes -98304.
TriggerValue triggersReal(double value)
{
    TriggerValue v;
    v.setReal(int32_t(value * 65536 + (value < 0 ? -0.5 : 0.5)));
    return v;
}

TriggerValue triggersString(const char *text)
{
    TriggerValue v;
    v.setString(text);
    return v;
}

// The address has its first part in the high byte: 0xC0A80001 is 192.168.0.1.
TriggerValue triggersIp(uint32_t address)
{
    TriggerValue v;
    v.setIpAddress(address);
    return v;
}

// One conversion of one value: its result or its failure text.
struct TriggersConversionCase
{
    const char *name;
    TriggerValue value;
    const char *integer;
    const char *real;
    const char *fraction;
    const char *ip;
    const char *text;
};

// Puts a number or a failure text into one string, so one table column can expect either. The
// result is a long long because it has to hold signed 32-bit values as well as unsigned addresses.
// A failed conversion must have set the error, since a std::string cannot be built from null.
std::string triggersOutcome(bool ok, long long result, const char *error)
{
    return ok ? std::to_string(result) : std::string(error);
}

TEST(TriggersValue, ConversionsFollowTheTableWithTheirFailureTexts)
{
    // Worked numbers for the first row: 128 as a real is 128 * 65536 = 8388608, and as a fraction
    // of 255 it is 8388608 / 255 = 32896, cut down. A real turns into an integer towards zero, so
    // -1.5 gives -1. An address keeps its bits and is not scaled, even as a real, which is why
    // both columns show the same negative number.
    const TriggersConversionCase cases[] = {
        {"integer", triggersInteger(128, 255), "128", "8388608", "32896", "128", "128"},
        {"unbound integer", triggersInteger(7), "7", "458752", "Can't convert unbound integer to fraction",
         "7", "7"},
        {"real -1.5", triggersReal(-1.5), "-1", "-98304", "-98304", "Can't convert real to ip address",
         "-1.5"},
        {"string", triggersString("abc"), "Can't convert string to integer", "Can't convert string to real",
         "Can't convert string to fraction", "Can't convert string to ip address", "abc"},
        {"ip", triggersIp(0xC0A80001), "-1062731775", "-1062731775", "Can't convert ip address to fraction",
         "3232235521", "192.168.0.1"},
        {"empty", TriggerValue(), "Can't convert unknown type to integer",
         "Can't convert unknown type to real", "Can't convert unknown type to fraction",
         "Can't convert unknown type to ip address", "Can't convert unknown type to string"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const char *error = nullptr;
        int32_t i = 0;
        bool ok = c.value.toInteger(i, &error);
        EXPECT_EQ(triggersOutcome(ok, i, error), c.integer);
        ok = c.value.toReal(i, &error);
        EXPECT_EQ(triggersOutcome(ok, i, error), c.real);
        ok = c.value.toFraction(i, &error);
        EXPECT_EQ(triggersOutcome(ok, i, error), c.fraction);
        // Read as unsigned, so the address prints as 3232235521 here, while the same bits give
        // -1062731775 in the integer column.
        uint32_t ip = 0;
        ok = c.value.toIpAddress(ip, &error);
        EXPECT_EQ(triggersOutcome(ok, ip, error), c.ip);
        std::string text;
        ok = c.value.toString(text, &error);
        EXPECT_EQ(ok ? text : std::string(error), c.text);
    }
}

TEST(TriggersValue, RealTextKeepsLeadingZerosDropsTrailingOnesAndItsSign)
{
    // At least one digit stays after the point, hence "2.0". 0.0005 is stored as 33/65536, too
    // small for the digits the text keeps. For -0.5 the whole part is 0 and carries no sign, so
    // the minus has to be written separately.
    const std::pair<double, const char *> cases[] = {
        {1.05, "1.05"}, {1.5, "1.5"},     {2.0, "2.0"}, {0.0005, "0.0"},
        {-0.5, "-0.5"}, {-2.25, "-2.25"}, {0.0, "0.0"},
    };
    for (const auto &c : cases) {
        std::string text;
        ASSERT_TRUE(triggersReal(c.first).toString(text));
        EXPECT_EQ(text, c.second) << c.first;
    }
    std::string text;
    TriggerValue lowest;
    // The lowest value has no positive counterpart in 32 bits, so the text cannot be made by
    // simply negating it. INT32_MIN / 65536 is exactly -32768.
    lowest.setReal(INT32_MIN);
    ASSERT_TRUE(lowest.toString(text));
    EXPECT_EQ(text, "-32768.0");
}

TEST(TriggersValue, FractionOfFullSixteenBitScalesDoesNotOverflow)
{
    int32_t out = 0;
    // 40000 * 65536 = 2621440000 is already above INT32_MAX, so the product needs 64 bits; divided
    // by 65535 it gives 40000.
    ASSERT_TRUE(triggersInteger(40000, 65535).toFraction(out));
    EXPECT_EQ(out, int32_t(int64_t(40000) * 65536 / 65535));
    // With range 1 the quotient itself does not fit, and the result is held at the nearest limit
    // instead of wrapping.
    ASSERT_TRUE(triggersInteger(INT32_MAX, 1).toFraction(out));
    EXPECT_EQ(out, INT32_MAX);
    ASSERT_TRUE(triggersInteger(INT32_MIN, 1).toFraction(out));
    EXPECT_EQ(out, INT32_MIN);
    const char *error = nullptr;
    // A range of 0 must be refused before the division.
    EXPECT_FALSE(triggersInteger(5, 0).toFraction(out, &error));
    EXPECT_NE(error, nullptr);
    // Without a place for the text the failure is still reported.
    EXPECT_FALSE(triggersInteger(5).toFraction(out));
}

TEST(TriggersValue, CopiesAssignmentsAndSettersOwnTheirText)
{
    TriggerValue a = triggersString("hello");
    TriggerValue b(a);
    // Different pointers prove a deep copy; a shared buffer would change or dangle when the other
    // value is set again.
    ASSERT_NE(a.text(), b.text());
    EXPECT_STREQ(b.text(), "hello");
    a.setString("changed");
    EXPECT_STREQ(b.text(), "hello");

    // Assigning through a reference to itself: an assignment that freed its text before copying
    // would lose "hello".
    const TriggerValue &self = b;
    b = self;
    EXPECT_STREQ(b.text(), "hello");

    b = triggersInteger(3, 10);
    EXPECT_EQ(b.type(), TriggerValue::Integer);
    EXPECT_EQ(b.text(), nullptr);

    // A value set from its own text.
    a.setString(a.text(), 3);
    // The length 3 cuts "changed" to "cha". The source lies in the buffer being replaced, so it
    // has to be copied before that buffer is released.
    EXPECT_STREQ(a.text(), "cha");

    TriggerValue moved(std::move(a));
    EXPECT_STREQ(moved.text(), "cha");
    // Reading the source after the move is intended: it must be left Empty, not merely
    // destructible.
    EXPECT_EQ(a.type(), TriggerValue::Empty);

    TriggerValue none;
    // A null text still makes a String value. Its text() stays null, but toString succeeds and
    // overwrites the "x" with an empty string.
    none.setString(nullptr);
    EXPECT_EQ(none.type(), TriggerValue::String);
    EXPECT_EQ(none.text(), nullptr);
    std::string text = "x";
    EXPECT_TRUE(none.toString(text));
    EXPECT_EQ(text, "");

    TriggerValue fresh;
    EXPECT_EQ(fresh.type(), TriggerValue::Empty);
    EXPECT_EQ(fresh.range(), -1);
}

TEST(TriggersValue, EqualityComparesKindRangeAndPayload)
{
    EXPECT_TRUE(triggersString("a").equals(triggersString("a")));
    EXPECT_FALSE(triggersString("a").equals(triggersString("b")));
    EXPECT_TRUE(triggersInteger(1, 10).equals(triggersInteger(1, 10)));
    EXPECT_FALSE(triggersInteger(1, 10).equals(triggersInteger(1, 11)));
    // Both payloads are 65536, so the kind has to tell them apart.
    EXPECT_FALSE(triggersInteger(65536, 0).equals(triggersReal(1.0)));
    EXPECT_TRUE(TriggerValue().equals(TriggerValue()));
    EXPECT_TRUE(triggersIp(1).equals(triggersIp(1)));
    TriggerValue nullText;
    nullText.setString(nullptr);
    // Null and empty text differ here, although both convert to an empty string.
    EXPECT_FALSE(nullText.equals(triggersString("")));
}

TEST(TriggersValue, CapturedTimeReadsSecondsAndLogsItsFailures)
{
    LogCapture log;
    TriggerValueList variables{triggersInteger(3), triggersReal(1.5), triggersString("x"),
                               triggersReal(-1.0)};
    // Seconds come out as hundredths: the integer 3 gives 300 and the real 1.5 gives 150. Index 2
    // cannot be converted, index 3 is negative and index 4 lies past the end of the list.
    // Comparing the complete log also shows that the two successful reads logged nothing.
    int64_t hundredths = -1;
    ASSERT_TRUE(capturedTime(variables, 0, "fade", "Start Timeline", hundredths));
    EXPECT_EQ(hundredths, 300);
    ASSERT_TRUE(capturedTime(variables, 1, "fade", "Start Timeline", hundredths));
    EXPECT_EQ(hundredths, 150);
    EXPECT_FALSE(capturedTime(variables, 2, "delay", "Start Timeline", hundredths));
    EXPECT_FALSE(capturedTime(variables, 3, "fade", "Start Timeline", hundredths));
    EXPECT_FALSE(capturedTime(variables, 4, "fade", "Start Timeline", hundredths));
    EXPECT_EQ(
        log.texts(),
        (std::vector<std::string>{
            "ACTION Start Timeline: Variable type unsuitable for delay time (Can't convert string to real)",
            "ACTION Start Timeline: Variable type unsuitable for fade time (Value out of range)",
            "ACTION Start Timeline: Couldn't find fade time - insufficient captured variables",
        }));
    for (const auto &line : log.lines()) {
        EXPECT_EQ(line.area, 5u);
        EXPECT_EQ(line.level, 2);
    }
}

TEST(TriggersValue, CapturedTextGivesTheTextOrLogsWhy)
{
    LogCapture log;
    TriggerValueList variables{triggersReal(1.05), TriggerValue()};
    QString text;
    ASSERT_TRUE(capturedText(variables, 0, "Set Text Slot", "text", text));
    EXPECT_EQ(text, "1.05");
    EXPECT_FALSE(capturedText(variables, 1, "Set Text Slot", "text", text));
    // Index 2 is one past the end. The percent sign in the action name reaches the log sink
    // doubled, as the expected text shows.
    EXPECT_FALSE(capturedText(variables, 2, "100% Slot", "text", text));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "ACTION Set Text Slot: Variable type unsuitable for setting text (Can't "
                               "convert unknown type to string)",
                               "ACTION 100%% Slot: Insufficient captured variables to set text",
                           }));
}

TEST(TriggersValue, UniverseAndRdmTexts)
{
    // The last field counts from 0 and is shown from 1, so 4 reads "output 5". For type 128,
    // number() returns that last field and ignores the second one, and an unknown type gives 0.
    const std::pair<UniverseAddress, const char *> universes[] = {
        {{1, 0, 0, 0, 0}, "DMX output 1"},
        {{4, 7, 0, 0, 0}, "Art-Net universe 7"},
        {{128, 0, 109, 3, 0}, "WVK 20 number 3, output 1"},
        {{128, 0, 110, 2, 4}, "WVK 10 number 2, output 5"},
        {{2, 9, 0, 0, 0}, "unknown universe"},
    };
    for (const auto &u : universes)
        EXPECT_EQ(u.first.toText(), u.second);
    EXPECT_EQ((UniverseAddress{4, 7, 0, 0, 0}.number()), 7u);
    EXPECT_EQ((UniverseAddress{128, 9, 110, 2, 4}.number()), 4u);
    EXPECT_EQ((UniverseAddress{2, 9, 0, 0, 0}.number()), 0u);

    EXPECT_EQ(rdmUidToString({0x1234, 0, 5}), "1234:00000005");
    // The second field is printed last, in decimal and only when it is not 0, while the other two
    // are padded hex.
    EXPECT_EQ(rdmUidToString({0x1234, 2, 5}), "1234:00000005:2");
    EXPECT_EQ(rdmUidToString({0xFFFF, 0xFFFF, 0xFFFFFFFF}), "ffff:ffffffff:65535");
}

} // namespace
