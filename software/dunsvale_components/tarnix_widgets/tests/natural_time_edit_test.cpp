/*
 * Checks how typed text becomes a time in milliseconds and how a time becomes text again. The
 * validator tests call parseTime, validate and fixup directly, without a widget. The widget tests
 * send keys, clicks and focus events to a NaturalTimeEditWidget and compare its time, its text and
 * its timeChanged signals. During editing the time follows the keys while the text stays as typed;
 * Return or loss of focus then replaces the text with the canonical form of the current time. The
 * last test pins the regular expressions that define the accepted text.
 */
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include "tarnix_core/util/time_patterns.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TypedTime
{
    const char *text;
    int32_t ms;
};

TEST(NaturalTimeValidator, ParsesClockUnitAndBareForms)
{
    // Bare digits are split from the right in pairs, so 130 is 1:30 and 10000 is 1:00:00, while 90
    // is simply ninety seconds. A trailing colon still counts as a separator: "1:2:" is one hour
    // and two minutes. Fractions go by place, so .5 is 500 ms and .05 is 50 ms, and a third
    // decimal of the seconds is dropped, as in 12.345 giving 12340. Empty text is zero.
    const TypedTime cases[] = {
        {"1:30", 90000},        {"90", 90000},         {"130", 90000},       {"10000", 3600000},
        {"1:02:03.5", 3723500}, {"1h30m", 5400000},    {"1.5h", 5400000},    {"2.5m", 150000},
        {"90s", 90000},         {"12.345s", 12340},    {".5", 500},          {".05", 50},
        {"", 0},                {"1:", 60000},         {"1:2:", 3720000},    {"5.", 5000},
        {"0.99", 990},          {"2h", 7200000},       {"1m1s", 61000},      {"12.345", 12340},
    };
    for (const TypedTime &c : cases)
        EXPECT_EQ(NaturalTimeValidator::parseTime(QString::fromLatin1(c.text)), c.ms) << c.text;
}

TEST(NaturalTimeValidator, DigitsOfOtherScriptsCountAsTheirValues)
{
    // The texts are UTF-16 because Latin-1 cannot hold these digits. The first reads 3:4, which is
    // 3 * 60 + 4 = 184 seconds.
    const struct
    {
        const char16_t *text;
        int32_t ms;
    } cases[] = {
        {u"\u0663:\u0664", 184000},              // Arabic-Indic
        {u"\u0661.\u0665h", 5400000},            // in the unit form
        {u"\u06F9\u06F0", 90000},                // Extended Arabic-Indic
        {u"\u0967:\u0969\u0966.\u096B", 90500}, // Devanagari, with a fraction
        {u"\uFF11\uFF12s", 12000},               // full-width
    };
    NaturalTimeValidator validator;
    for (const auto &c : cases) {
        QString text = QString::fromUtf16(c.text);
        // validate() takes the text and the cursor position by non-const reference, so both have
        // to be variables.
        int pos = text.size();
        EXPECT_EQ(validator.validate(text, pos), QValidator::Acceptable) << text.toStdString();
        EXPECT_EQ(NaturalTimeValidator::parseTime(text), c.ms) << text.toStdString();
    }
}

TEST(NaturalTimeValidator, LongTimesAreClampedNotWrapped)
{
    // These values exceed what 32 bits can hold in milliseconds, some by a little: 597h is
    // 2149200000 and 2147483.65s is 2147483650, against a maximum of 2147483647. Others have too
    // many digits even for a 64-bit integer, so the bound has to hold while digits are still being
    // gathered.
    const char *huge[] = {"12345678901234567890", "99999999h", "99999999999999999999.5h", "1:99999999999999:00",
                          "597h", "2147483.65s"};
    for (const char *text : huge) {
        const int32_t ms = NaturalTimeValidator::parseTime(QString::fromLatin1(text));
        EXPECT_EQ(ms, NaturalTimeValidator::LongestTime) << text;
    }
    // Just inside the range stays exact.
    EXPECT_EQ(NaturalTimeValidator::parseTime(QStringLiteral("596h")), 596 * 3600000);
    EXPECT_EQ(NaturalTimeValidator::parseTime(QStringLiteral("2147483.64s")), 2147483640);
}

TEST(NaturalTimeValidator, PatternRefusesWhatCannotBecomeATime)
{
    NaturalTimeValidator validator;
    // Invalid, unlike Intermediate, makes a line edit reject the keystroke, so this list is also
    // what a user cannot type.
    const char *refused[] = {"1H", "1 h", "-5", "+5", "1:2:3:4", "abc", "1.234.5"};
    for (const char *text : refused) {
        QString s = QString::fromLatin1(text);
        int pos = s.size();
        EXPECT_EQ(validator.validate(s, pos), QValidator::Invalid) << text;
    }
    // Empty text has to be acceptable, or the field could not be emptied by the user.
    const char *accepted[] = {"", "1:30", "1h30m", ".5", "12.345s", "1:02:03.45"};
    for (const char *text : accepted) {
        QString s = QString::fromLatin1(text);
        int pos = s.size();
        EXPECT_EQ(validator.validate(s, pos), QValidator::Acceptable) << text;
    }
    QString s = QStringLiteral("1:30");
    int pos = 4;
    // validate() also stores the value it parsed, which parsedTime() then returns without parsing
    // again.
    validator.validate(s, pos);
    EXPECT_EQ(validator.parsedTime(), 90000);
}

TEST(NaturalTimeValidator, FixupShowsTheParsedValue)
{
    NaturalTimeValidator validator;
    QString text = QStringLiteral("130");
    validator.fixup(text);
    EXPECT_EQ(text, QStringLiteral("1:30.00"));
    EXPECT_EQ(validator.parsedTime(), 90000);
}

TEST(NaturalTimeEditWidget, ShowsTheCanonicalText)
{
    NaturalTimeEditWidget edit;
    EXPECT_EQ(edit.text(), QStringLiteral("0.00"));
    const struct
    {
        int ms;
        int decimals;
        const char *shown;
    } cases[] = {
        {0, 2, "0.00"}, {5000, 2, "5.00"}, {65250, 2, "1:05.25"}, {3723000, 2, "1:02:03.00"}, {1500, 3, "1.500"},
        {1500, 1, "1.5"}, {1500, 0, "1"},
    };
    // The decimals are set before the time so that the text is built with them. Surplus digits are
    // cut, not rounded: 1500 ms with no decimals shows 1.
    for (const auto &c : cases) {
        edit.setDecimals(c.decimals);
        edit.setTime(c.ms);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.ms;
    }
    // NoTime is a state of its own and shows as empty text, whereas a time of zero shows as 0.00.
    edit.setTime(NaturalTimeEditWidget::NoTime);
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST(NaturalTimeEditWidget, TypingReportsEachNewValueAndReturnShowsCanonicalForm)
{
    NaturalTimeEditWidget edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QSignalSpy spy(&edit, &NaturalTimeEditWidget::timeChanged);
    // The field starts with 0.00, so everything is selected for the first key to replace it.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("130"));
    EXPECT_TRUE(edit.isEditing());
    EXPECT_EQ(edit.time(), 90000);
    // Bare digits: 1 s, then 13 s, then 1:30.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1000);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 13000);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 90000);
    // The text must stay as typed until editing ends; turning 1 into 1.00 after the first key
    // would spoil the digits that follow.
    EXPECT_EQ(edit.text(), QStringLiteral("130"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_FALSE(edit.isEditing());
    EXPECT_EQ(edit.text(), QStringLiteral("1:30.00"));
}

TEST(NaturalTimeEditWidget, RefusedKeysDoNotChangeTheText)
{
    NaturalTimeEditWidget edit;
    edit.show();
    edit.setFocus();
    edit.selectAll();
    // The refused H leaves 1 in place, and the later keys continue from there to 1h30m, which is
    // 5400000 ms.
    QTest::keyClicks(&edit, QStringLiteral("1H"));
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    QTest::keyClicks(&edit, QStringLiteral(" "));
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    QTest::keyClicks(&edit, QStringLiteral("h30m"));
    EXPECT_EQ(edit.time(), 5400000);
}

TEST(NaturalTimeEditWidget, TwentyTypedDigitsGiveABoundedTime)
{
    NaturalTimeEditWidget edit;
    edit.show();
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("99999999999999999999"));
    EXPECT_EQ(edit.time(), NaturalTimeValidator::LongestTime);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_GT(edit.time(), 0);
    EXPECT_FALSE(edit.text().isEmpty());
}

TEST(NaturalTimeEditWidget, FocusLossShowsTheCanonicalForm)
{
    NaturalTimeEditWidget edit;
    edit.show();
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("99999999h"));
    EXPECT_EQ(edit.time(), NaturalTimeValidator::LongestTime);
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("2.5m"));
    EXPECT_EQ(edit.time(), 150000);
    // The event is sent directly, so the result does not depend on the window system moving the
    // focus.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &focusOut);
    EXPECT_FALSE(edit.isEditing());
    EXPECT_EQ(edit.text(), QStringLiteral("2:30.00"));
}

TEST(NaturalTimeEditWidget, DeletingAllTextGivesZeroAndClearGivesNoTime)
{
    NaturalTimeEditWidget edit;
    edit.show();
    edit.setFocus();
    edit.setTime(5000);
    // The spy is made after setTime(), so it counts nothing but the deletion.
    QSignalSpy spy(&edit, &NaturalTimeEditWidget::timeChanged);
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.time(), 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);

    // clear() means no time at all, while deleting the text by hand means zero.
    edit.clear();
    EXPECT_EQ(edit.time(), NaturalTimeEditWidget::NoTime);
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST(NaturalTimeEditWidget, SetTimeWhileEditingKeepsTheTypedText)
{
    NaturalTimeEditWidget edit;
    edit.show();
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("12"));
    QSignalSpy spy(&edit, &NaturalTimeEditWidget::timeChanged);
    // A time set from code during editing changes the value silently and leaves the typed text
    // alone. Return then shows 7.00, so the set time wins over the typed 12.
    edit.setTime(7000);
    EXPECT_EQ(edit.time(), 7000);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    EXPECT_EQ(spy.count(), 0);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("7.00"));
}

TEST(NaturalTimeEditWidget, SetTextIsIgnored)
{
    NaturalTimeEditWidget edit;
    edit.setTime(5000);
    edit.setText(QStringLiteral("9:99"));
    EXPECT_EQ(edit.text(), QStringLiteral("5.00"));
}

TEST(NaturalTimeEditWidget, ClickAfterFocusInSelectsAll)
{
    NaturalTimeEditWidget edit;
    edit.setTime(65250);
    edit.show();
    // A made-up focus event arms the selection; the click's release then selects the text.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&edit, &focusIn);
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, edit.height() / 2));
    EXPECT_EQ(edit.selectedText(), edit.text());
    // Only the first release after focus in selects.
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, edit.height() / 2));
    EXPECT_TRUE(edit.selectedText().isEmpty());
}

// Makes the protected initStyleOption() callable, so the test can build the same style option as
// the widget.
struct NaturalTimeEditProbe : NaturalTimeEditWidget
{
    using QLineEdit::initStyleOption;
};

TEST(NaturalTimeEditWidget, SizeHintMeasuresTheWidestSample)
{
    NaturalTimeEditProbe edit;
    // Applies the style's font before it is measured.
    edit.ensurePolished();
    const QFontMetrics metrics(edit.font());
    const QMargins c = edit.contentsMargins();
    const QMargins t = edit.textMargins();
    // The room for the widest sample is its advance plus both kinds of margin and 4 pixels. The
    // height counts at least 14 before margins and 2 more pixels, so with a font height of 12 and
    // no margins it is 16.
    const QSize contents(metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + c.left() + c.right() + t.left() +
                             t.right() + 4,
                         std::max(metrics.height(), 14) + c.top() + c.bottom() + t.top() + t.bottom() + 2);
    QStyleOptionFrame option;
    edit.initStyleOption(&option);
    const QSize expected = edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &edit);
    EXPECT_EQ(edit.sizeHint(), expected);
    EXPECT_GE(edit.sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("00:00:00.000")));
}

TEST(TimePatterns, AreTheProgramWideConstants)
{
    // The first alternative is the clock form, the second the unit form. This pattern has no
    // anchors and can match empty text, so it must be matched against the whole input to refuse
    // anything.
    EXPECT_EQ(naturalTimePattern.pattern(),
              QStringLiteral("((\\d+:)?(\\d+:)?(\\d*(\\.(\\d{1,2})?)?)?)|"
                             "(((\\d+)?\\.?(\\d*)h)?((\\d+)?\\.?(\\d*)m)?(\\d*(\\.(\\d*)?)?s?)?)"));
    EXPECT_EQ(naturalTimePattern.caseSensitivity(), Qt::CaseSensitive);
    EXPECT_EQ(clockTimeRegExp.pattern(),
              QStringLiteral("^(?:(\\d+):)?(?:(\\d+):)?(?:(\\d*)(?:\\.(\\d{1,2})?)?)?$"));
    EXPECT_EQ(unitTimeRegExp.pattern(),
              QStringLiteral("^(?:((?:\\d+)?\\.?(?:\\d*))h)?(?:((?:\\d+)?\\.?(?:\\d*))m)?(?:(\\d*)(?:\\.(\\d*)?)?(s?))?$"));
}

} // namespace
