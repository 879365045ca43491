#include "lx_gui/widgets/universe_range_edit.h"

#include "lx_gui/tests/command_round_trip.h"

#include "tarnix_core/util/number_ranges.h"

#include <QRegularExpressionValidator>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::vector<quint32> numbers(const QList<UniverseKey> &keys, quint16 kind)
{
    std::vector<quint32> result;
    for (const UniverseKey &key : keys) {
        EXPECT_EQ(key.kind, kind);
        EXPECT_EQ(key.port, 0);
        result.push_back(key.number);
    }
    return result;
}

TEST(NumberRanges, ListsAndRangesStopAtTheFirstBadPart)
{
    struct Case
    {
        const char *text;
        std::vector<NumberRange> ranges;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"1-4, 8, 10", {{1, 4}, {8, 8}, {10, 10}}, true},
        {"4-1", {{1, 4}}, true},
        {"1,,2", {{1, 1}, {2, 2}}, true},
        {" 7 - 9 ,", {{7, 9}}, true},
        {"", {}, true},
        {"3, x, 5", {{3, 3}}, false},
        {"1-2-3, 4", {}, false},
        {"2, 65536", {{2, 2}}, false},
        {"65535", {{65535, 65535}}, true},
        {"-5", {}, false},
    };
    for (const Case &c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(parseNumberRanges(QString::fromLatin1(c.text), &ok), c.ranges) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

class RangeEdit : public ::testing::Test
{
protected:
    QValidator::State check(const char *text) const
    {
        QString copy = QString::fromLatin1(text);
        int position = 0;
        return edit.validator()->validate(copy, position);
    }
    QApplication &app = OperationsTestSupport::widgetApplication();
    UniverseRangeEdit edit;
};

TEST_F(RangeEdit, KeysPerProtocol)
{
    edit.setProtocol(UniverseKey::Sacn);
    edit.setText(QStringLiteral("1-4, 8, 10"));
    EXPECT_EQ(numbers(edit.universes(), UniverseKey::Sacn), (std::vector<quint32>{0, 1, 2, 3, 7, 9}));
    edit.setProtocol(UniverseKey::ArtNet);
    EXPECT_EQ(edit.text(), QStringLiteral("1-4, 8, 10"));
    EXPECT_EQ(numbers(edit.universes(), UniverseKey::ArtNet), (std::vector<quint32>{1, 2, 3, 4, 8, 10}));
    edit.setText(QStringLiteral("4-1"));
    EXPECT_EQ(numbers(edit.universes(), UniverseKey::ArtNet), (std::vector<quint32>{1, 2, 3, 4}));
    edit.setText(QStringLiteral("2, 2-3"));
    EXPECT_EQ(numbers(edit.universes(), UniverseKey::ArtNet), (std::vector<quint32>{2, 2, 3}));
}

TEST_F(RangeEdit, ValidatorPerProtocol)
{
    struct Case
    {
        quint16 kind;
        const char *text;
        QValidator::State state;
    };
    const std::vector<Case> cases = {
        {UniverseKey::Sacn, "0", QValidator::Invalid},      {UniverseKey::Pathport, "0", QValidator::Invalid},
        {UniverseKey::ArtNet, "0", QValidator::Acceptable}, {UniverseKey::Pathport, "65", QValidator::Invalid},
        {UniverseKey::Pathport, "64", QValidator::Acceptable}, {UniverseKey::ArtNet, "32768", QValidator::Invalid},
        {UniverseKey::ArtNet, "32767", QValidator::Acceptable}, {UniverseKey::Sacn, "63999", QValidator::Acceptable},
        {UniverseKey::Sacn, "64000", QValidator::Invalid},  {UniverseKey::Sacn, "1,,2", QValidator::Invalid},
        {UniverseKey::Kinet, "0", QValidator::Invalid},     {UniverseKey::Sacn, "1-", QValidator::Intermediate},
    };
    for (const Case &c : cases) {
        edit.setProtocol(c.kind);
        EXPECT_EQ(check(c.text), c.state) << c.kind << " " << c.text;
    }
    EXPECT_EQ(edit.placeholderText(), QStringLiteral("e.g. 1-4, 8, 10"));
}

TEST_F(RangeEdit, SwitchingProtocolsFixesTextAndNeverGivesUniverseMinusOne)
{
    edit.setProtocol(UniverseKey::ArtNet);
    edit.setText(QStringLiteral("0-3"));
    edit.setProtocol(UniverseKey::Sacn);
    EXPECT_TRUE(edit.text().isEmpty());

    edit.setProtocol(UniverseKey::ArtNet);
    edit.setText(QStringLiteral("5"));
    edit.setProtocol(UniverseKey::Dmx);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(edit.placeholderText(), QStringLiteral("1"));
    // After Art-Net, DMX still refuses 0: a typed 0 would be universe -1.
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("0"));
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(check("0"), QValidator::Invalid);
    edit.setText(QStringLiteral("0, 1"));
    EXPECT_EQ(numbers(edit.universes(), UniverseKey::Dmx), (std::vector<quint32>{0}));

    // The placeholder per protocol, for the developer's eye.
    const QString folder = qEnvironmentVariable("TIRNEL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        edit.resize(220, edit.sizeHint().height());
        for (const quint16 kind : {UniverseKey::Dmx, UniverseKey::Sacn, UniverseKey::ArtNet}) {
            edit.setProtocol(kind);
            edit.clear();
            edit.grab().save(QStringLiteral("%1/universe_range_%2.png").arg(folder).arg(kind));
        }
    }

    UniverseRangeEdit fresh;
    QString zero = QStringLiteral("0");
    int position = 0;
    EXPECT_EQ(fresh.validator()->validate(zero, position), QValidator::Invalid) << "before any protocol";
}

} // namespace
