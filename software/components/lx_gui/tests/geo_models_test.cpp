/*
 * Checks the city and time zone models against the built-in lists under :/geo and against small
 * lists written to a temporary folder. The built-in tests pin row counts and chosen rows, so they
 * have to change with the data. The folder tests fix how lines are parsed, which ones are dropped
 * and what a lookup gives when nothing matches; they write their files before making a model,
 * which is given the folder at construction. One further test holds the hand-written line splitter
 * to the results of the pattern it mirrors.
 */
#include "lx_gui/models/city_model.h"
#include "lx_gui/models/geo_line_pattern.h"
#include "lx_gui/models/time_zone_model.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <limits>
#include <utility>

namespace {

// A folder of list files written as given, so line endings and bad lines are
// exactly what the test says.
class GeoFolder
{
public:
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    GeoFolder() { EXPECT_TRUE(m_dir.isValid()); }
    // Opened without QIODevice::Text, so Qt translates no line ends. A fatal failure here leaves
    // only this function; the calling test goes on.
    void write(const QString &name, const QByteArray &text)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }
    QString path() const { return m_dir.path(); }

private:
    // Removes the folder and its files on destruction. The tests declare the folder before the
    // model, so the model is destroyed first.
    QTemporaryDir m_dir;
};

// A sign of 0 means a positive coordinate and 1 a negative one; the other parts carry no sign.
// Adelaide's latitude -34.92866 becomes (1, 34, 55, 43).
GeoCoord geoCoord(quint8 sign, quint8 degrees, quint8 minutes, quint8 seconds)
{
    GeoCoord c;
    c.hemisphere = sign;
    c.degrees = degrees;
    c.minutes = minutes;
    c.seconds = seconds;
    return c;
}

// Weekdays count from Sunday as 0, and day 0 goes with the "last" form. The reference is 0 for a
// plain time, 1 for the suffix s and 2 for u. "Oct", "Sun>=1", "2:00s" is therefore (10, 0, 1, 1,
// 120).
DstTransition geoTransition(quint8 month, quint8 weekday, quint8 day, quint8 reference, quint16 minutes)
{
    DstTransition t;
    t.month = month;
    t.weekday = weekday;
    t.day = day;
    t.timeReference = reference;
    t.minuteOfDay = minutes;
    return t;
}

// Compares field by field so that a failure shows which part differs; the label tells which
// transition it belongs to.
void expectTransition(const DstTransition &actual, const DstTransition &expected, const char *what)
{
    EXPECT_EQ(actual.month, expected.month) << what;
    EXPECT_EQ(actual.weekday, expected.weekday) << what;
    EXPECT_EQ(actual.day, expected.day) << what;
    EXPECT_EQ(actual.timeReference, expected.timeReference) << what;
    EXPECT_EQ(actual.minuteOfDay, expected.minuteOfDay) << what;
}

TEST(GeoModels, BuiltInTimeZones)
{
    TimeZoneModel model(QStringLiteral(":/geo"));
    // In Warning mode the tester logs a breach of the item model contract and lets the test go on.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model.rowCount(), 67);
    EXPECT_EQ(model.index(0).data().toString(), "(UTC-12:00) International Date Line West");

    struct Case
    {
        qint32 offset;
        const char *rule;
        const char *text;
    };
    // Offsets are minutes from UTC, negative to the west: -210 reads as -03:30. Offset 0 occurs
    // twice, once with the EU rule and once with none, so the offset alone does not identify a
    // row.
    const Case cases[] = {
        {-300, "US", "(UTC-05:00) Eastern Time (US and Canada)"},
        {-210, "US", "(UTC-03:30) Newfoundland and Labrador"},
        {345, "", "(UTC+05:45) Kathmandu"},
        {0, "EU", "(UTC) Greenwich Mean Time: Dublin, Edinburgh, Lisbon, London"},
        {0, "", "(UTC) Casablanca, Monrovia"},
        {-240, "Paraguay", "(UTC-04:00) Asunción"},
        {570, "Australia", "(UTC+09:30) Adelaide"},
        {780, "Western Samoa", "(UTC+13:00) Samoa"},
    };
    for (const Case &c : cases) {
        const QModelIndex index = model.indexOf(TimeZoneKey{c.offset, QString::fromUtf8(c.rule)});
        ASSERT_TRUE(index.isValid()) << c.text;
        EXPECT_EQ(index.data().toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(index.data(TimeZoneModel::OffsetRole).toInt(), c.offset);
        EXPECT_EQ(index.data(TimeZoneModel::DstRuleRole).toString(), QString::fromUtf8(c.rule));
        // A role the model does not serve gives an invalid QVariant, not an empty string or zero.
        EXPECT_FALSE(index.data(259).isValid());
    }
    // Both halves of the key have to match: -300 is listed with US, which does not make it found
    // with EU.
    EXPECT_FALSE(model.indexOf(TimeZoneKey{-300, QStringLiteral("EU")}).isValid());
    // Row 67 is one past the last, as rows count from 0.
    EXPECT_FALSE(model.data(model.index(67)).isValid());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
}

TEST(GeoModels, BuiltInCities)
{
    CityModel model(QStringLiteral(":/geo"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model.rowCount(), 930);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("A Coru\u00f1a, Spain"));

    // Sorted by name, and every rule a city names is defined.
    QString previous;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // The display text is the name, ", " and the country. Only the part before the first
        // separator is compared, so the country plays no part in the order.
        const QString city = index.data().toString().section(QStringLiteral(", "), 0, 0);
        // Equal neighbours are allowed because a name may occur in several countries. The first
        // row is compared with a null string, which sorts before any name.
        EXPECT_LE(QString::compare(previous, city, Qt::CaseInsensitive), 0) << row;
        previous = city;
        // An empty rule name means the city has no daylight saving time, so there is nothing to
        // look up.
        if (!index.data(CityModel::DstRuleNameRole).toString().isEmpty()) {
            EXPECT_TRUE(index.data(CityModel::DstRulesRole).isValid()) << row;
        }
        EXPECT_NE(index.data(CityModel::LatitudeRole).value<GeoCoord>().hemisphere, GeoCoord::UNSET);
    }

    // Names are not unique: a city is found by its name and country.
    std::map<QString, QModelIndex> byName;
    // emplace keeps the first index if the same display text comes up twice. The indexes stay
    // usable because the model is not changed afterwards.
    for (int row = 0; row < model.rowCount(); ++row)
        byName.emplace(model.index(row).data().toString(), model.index(row));
    for (const char *city : {"Aachen, Germany", "Barcelona, Spain", "Barcelona, Venezuela", "Abidjan, C\u00f4te d'Ivoire"})
        EXPECT_TRUE(byName.count(QString::fromUtf8(city))) << city;
    // Guards the lookup below, since operator[] on a missing key would insert an invalid index.
    if (byName.count(QStringLiteral("Aachen, Germany"))) {
        const QModelIndex aachen = byName[QStringLiteral("Aachen, Germany")];
        EXPECT_EQ(aachen.data(CityModel::UtcOffsetRole).toInt(), 60);
        EXPECT_EQ(aachen.data(CityModel::DstRuleNameRole).toString(), QStringLiteral("EU"));
        const GeoCoord latitude = aachen.data(CityModel::LatitudeRole).value<GeoCoord>();
        EXPECT_EQ(latitude.degrees, 50);
        EXPECT_EQ(latitude.minutes, 46);
    }

    // Searches by the full display text and stops at the first hit; the index stays invalid if
    // there is none, which the assertion after the loop catches.
    QModelIndex adelaide;
    for (int row = 0; row < model.rowCount() && !adelaide.isValid(); ++row) {
        if (model.index(row).data().toString() == "Adelaide, Australia")
            adelaide = model.index(row);
    }
    ASSERT_TRUE(adelaide.isValid());
    EXPECT_EQ(adelaide.data(CityModel::UtcOffsetRole).toInt(), 570);
    EXPECT_EQ(adelaide.data(CityModel::DstRuleNameRole).toString(), "Australia");
    const DstRules rules = adelaide.data(CityModel::DstRulesRole).value<DstRules>();
    // First Sunday on or after the 1st, at 120 minutes past midnight with reference 1. Start lies
    // in October and end in April, so a start month may be later than the end month.
    expectTransition(rules.start, geoTransition(10, 0, 1, 1, 120), "Adelaide start");
    expectTransition(rules.end, geoTransition(4, 0, 1, 1, 120), "Adelaide end");
    const GeoCoord lat = adelaide.data(CityModel::LatitudeRole).value<GeoCoord>();
    const GeoCoord lon = adelaide.data(CityModel::LongitudeRole).value<GeoCoord>();
    // Takes the coordinates back to a row. This holds only while no earlier city in the list has
    // the same latitude and longitude.
    EXPECT_EQ(model.indexOfLocation(lat, lon), adelaide);

    const DstRules jordan = model.dstRules(QStringLiteral("Jordan"));
    // The last Thursday of March at 24:00: the end of the day is kept as minute 1440 and not
    // turned into minute 0 of the next day.
    expectTransition(jordan.start, geoTransition(3, 4, 0, 0, 1440), "Jordan start");
    expectTransition(jordan.end, geoTransition(10, 5, 0, 0, 60), "Jordan end");
    // An unknown rule name and an empty one both give default-constructed rules.
    EXPECT_EQ(model.dstRules(QStringLiteral("Mexico")), DstRules());
    EXPECT_EQ(model.dstRules(QString()), DstRules());
    EXPECT_FALSE(adelaide.data(262).isValid());
    EXPECT_FALSE(model.data(model.index(model.rowCount())).isValid());
}

TEST(GeoModels, CityLinesAndCoordinates)
{
    GeoFolder folder;
    // LF and CR LF endings mixed; malformed lines in between.
    folder.write(QStringLiteral("citylist.txt"),
                 QByteArray("A Coru\xc3\xb1""a\tSpain\t43.37135\t-8.396\t1\tEU\r\n"
                            "Aachen\tGermany\t50.77664\t6.08342\t1\tEU\n"
                            "Abidjan\tIvory Coast\t5.35444\t-4.00167\t0\t\r\n"
                            "no tabs at all\r\n"
                            "Nowhere\tLand\tnorth\t6.0\t1\t\r\n"
                            "Short\tLand\t1.0\t2.0\t1\r\n"
                            "\r\n"
                            "Adelaide\tAustralia\t-34.92866\t138.59863\t9.5\tAustralia\r\n"
                            "Barcelona\tSpain\t41.38879\t2.15899\t1\tEU\r\n"
                            "Barcelona\tVenezuela\t10.13625\t-64.68618\t-4\t\r\n"
                            "St. John's\tCanada\t47.56494\t-52.70931\t-3.5\tUS\r\n"
                            "Kathmandu\tNepal\t27.70169\t85.3206\t5.75\t\r\n"
                            "Twin\tSpain\t41.38879\t2.15899\t1\tEU\r\n"
                            "Far\tLand\t1.0\t2.0\t99999999999\t\r\n"
                            "Huge\tLand\t300.5\t-2.0\t1\t\r\n"));
    // Only EU is defined here, so cities naming US or Australia keep the rule name but have no
    // rules to go with it.
    folder.write(QStringLiteral("dstrules.txt"), QByteArray("EU\tMar\tlastSun\t1:00u\tOct\tlastSun\t1:00u\r\n"));
    // The folder is passed with a trailing separator here and without one in the other tests; both
    // forms have to work.
    CityModel model(folder.path() + QDir::separator());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Fifteen lines give ten rows. Dropped are the line without tabs, the latitude "north", the
    // line lacking its last tab, the empty line and the offset 99999999999, which does not fit in
    // 32 bits.
    ASSERT_EQ(model.rowCount(), 10);
    // Degrees past a byte are no place rather than a wrapped one.
    EXPECT_FALSE(model.index(9).data(CityModel::LatitudeRole).value<GeoCoord>().isSet());
    // The longitude of the same row is still read: one coordinate out of range neither drops the
    // row nor spoils the other coordinate.
    EXPECT_EQ(model.index(9).data(CityModel::LongitudeRole).value<GeoCoord>(), geoCoord(1, 2, 0, 0));

    struct Case
    {
        int row;
        const char *display;
        GeoCoord latitude;
        GeoCoord longitude;
        int offset;
        const char *rule;
        bool hasRules;
    };
    // Minutes and seconds are cut off, not rounded: 8.396 degrees is 8, then 0.396 * 60 = 23.76
    // gives 23, then 0.76 * 60 = 45.6 gives 45. Rows keep the order of the file, so St. John's
    // comes before Kathmandu. The literals are split after \xb1 because a hex escape would
    // otherwise take the following "a" as one more digit.
    const Case cases[] = {
        {0, "A Coru\xc3\xb1""a, Spain", geoCoord(0, 43, 22, 16), geoCoord(1, 8, 23, 45), 60, "EU", true},
        {1, "Aachen, Germany", geoCoord(0, 50, 46, 35), geoCoord(0, 6, 5, 0), 60, "EU", true},
        {2, "Abidjan, Ivory Coast", geoCoord(0, 5, 21, 15), geoCoord(1, 4, 0, 6), 0, "", false},
        {3, "Adelaide, Australia", geoCoord(1, 34, 55, 43), geoCoord(0, 138, 35, 55), 570, "Australia", false},
        {5, "Barcelona, Venezuela", geoCoord(0, 10, 8, 10), geoCoord(1, 64, 41, 10), -240, "", false},
        {6, "St. John's, Canada", geoCoord(0, 47, 33, 53), geoCoord(1, 52, 42, 33), -210, "US", false},
        {7, "Kathmandu, Nepal", geoCoord(0, 27, 42, 6), geoCoord(0, 85, 19, 14), 345, "", false},
    };
    for (const Case &c : cases) {
        const QModelIndex index = model.index(c.row);
        EXPECT_EQ(index.data().toString(), QString::fromUtf8(c.display));
        EXPECT_EQ(index.data(CityModel::LatitudeRole).value<GeoCoord>(), c.latitude) << c.display;
        EXPECT_EQ(index.data(CityModel::LongitudeRole).value<GeoCoord>(), c.longitude) << c.display;
        EXPECT_EQ(index.data(CityModel::UtcOffsetRole).toInt(), c.offset) << c.display;
        EXPECT_EQ(index.data(CityModel::DstRuleNameRole).toString(), QString::fromUtf8(c.rule)) << c.display;
        // Valid only if the rule name is found in dstrules.txt, which tells "no rules" apart from
        // rules whose fields are all zero.
        EXPECT_EQ(index.data(CityModel::DstRulesRole).isValid(), c.hasRules) << c.display;
    }

    // The first of two cities at one place; an unset sign matches nothing.
    EXPECT_EQ(model.indexOfLocation(geoCoord(0, 41, 23, 19), geoCoord(0, 2, 9, 32)).row(), 4);
    EXPECT_FALSE(model.indexOfLocation(geoCoord(255, 43, 22, 16), geoCoord(1, 8, 23, 45)).isValid());
    // The degrees, minutes and seconds are those of A Coruña, but the longitude has the opposite
    // sign, so the sign takes part in the match.
    EXPECT_FALSE(model.indexOfLocation(geoCoord(0, 43, 22, 16), geoCoord(0, 8, 23, 45)).isValid());
}

TEST(GeoModels, RuleLines)
{
    struct Case
    {
        const char *month, *day, *time;
        DstTransition expected;
    };
    // Parts that cannot be read become 0 without affecting the others. Month names are matched
    // with their case, so "mar" gives 0; a time needs its colon, so "2" gives 0 minutes; an
    // unknown suffix such as x leaves the reference at 0 but keeps the 120 minutes. In "Xyz>=3"
    // the weekday falls back to 0 and the day is still 3, whereas "<=" is not a known form and
    // gives day 0.
    const Case cases[] = {
        {"Mar", "lastThu", "24:00", geoTransition(3, 4, 0, 0, 1440)},
        {"Oct", "Sun>=1", "2:00s", geoTransition(10, 0, 1, 1, 120)},
        {"Sep", "Sun>=2", "4:00u", geoTransition(9, 0, 2, 2, 240)},
        {"Dec", "Sat>=25", "1:30", geoTransition(12, 6, 25, 0, 90)},
        {"mar", "lastSunday", "2", geoTransition(0, 0, 0, 0, 0)},
        {"Foo", "lastXyz", "2:00x", geoTransition(0, 0, 0, 0, 120)},
        {"Apr", "Xyz>=3", "u", geoTransition(4, 0, 3, 2, 0)},
        {"Apr", "Sun<=8", "3:15", geoTransition(4, 0, 0, 0, 195)},
    };
    for (const Case &c : cases)
        expectTransition(CityModel::parseTransition(QString::fromLatin1(c.month), QString::fromLatin1(c.day),
                                                    QString::fromLatin1(c.time)),
                         c.expected, c.day);

    GeoFolder folder;
    folder.write(QStringLiteral("dstrules.txt"), QByteArray("Twice\tMar\tlastSun\t1:00\tOct\tlastSun\t2:00\n"
                                                            "Twice\tApr\tlastSun\t1:00\tNov\tlastSun\t2:00\r\n"
                                                            "Broken\tMar\tlastSun\t1:00\tOct\tlastSun\r\n"
                                                            "Odd\tJun\tlastMon\t3:00\tJux\tlastFoo\t4:00\r\n"));
    // There is no citylist.txt in this folder. The city list is empty, yet the rules are loaded
    // all the same.
    CityModel model(folder.path());
    EXPECT_EQ(model.rowCount(), 0);
    // The first line for a name wins: Twice starts in March, not in April.
    EXPECT_EQ(model.dstRules(QStringLiteral("Twice")).start.month, 3);
    // A line with six fields instead of seven is dropped whole, even though its start could be
    // read.
    EXPECT_EQ(model.dstRules(QStringLiteral("Broken")), DstRules());
    const DstRules odd = model.dstRules(QStringLiteral("Odd"));
    expectTransition(odd.start, geoTransition(6, 1, 0, 0, 180), "Odd start");
    // A line with the right number of fields is kept even if a month or weekday in it is unknown;
    // those parts are 0 and the time is still 240.
    expectTransition(odd.end, geoTransition(0, 0, 0, 0, 240), "Odd end");
}

// The hand split gives the pattern's fields, also where tabs inside a field
// make the pattern backtrack, and leaves characters whose meaning depends on
// the expression library to the pattern ("|" joins the fields expected).
TEST(GeoModels, LineSplitAgreesWithPattern)
{
    using P = GeoLinePattern;
    struct Case
    {
        P::Kind kind;
        const char *line;
        const char *fields; // nullptr: no match
    };
    // The first field is greedy and takes as many tabs as still let the rest match. With eight
    // numeric parts the name becomes "A\tB\t1"; with R, S and T at the end that reading would need
    // R as a longitude, so the name gives back a part and the offset takes "R\tS" instead. The
    // decimal point may be any one character, which is why "3x4" matches, but digits must follow
    // it, so "1." does not. A city's last field may be empty, a zone's may not.
    const Case cases[] = {
        {P::CityLine, "Aachen\tGermany\t50.77664\t6.08342\t1\tEU", "Aachen|Germany|50.77664|6.08342|1|EU"},
        {P::CityLine, "Name\tMore\tLand\t1.5\t2\t1\tEU", "Name\tMore|Land|1.5|2|1|EU"},
        {P::CityLine, "A\tB\t1\t2\t3\tR\tS\tT", "A\tB|1|2|3|R\tS|T"},
        {P::CityLine, "A\tB\t1\t2\t3\t4\t5\t6", "A\tB\t1|2|3|4|5|6"},
        {P::CityLine, "A\tB\t3x4\t-5\t6\t", "A|B|3x4|-5|6|"},
        {P::CityLine, "A\tB\t1\t2\t\t", nullptr},
        {P::CityLine, "A\tB\t-\t2\t3\t", nullptr},
        {P::CityLine, "A\tB\t1.\t2\t3\t", nullptr},
        {P::CityLine, "A\tB\t1.2.3\t2\t3\t", nullptr},
        {P::CityLine, "A\t\t1\t2\t3\t", nullptr},
        {P::CityLine, "A\tB\t1\t2\t3", nullptr},
        {P::CityLine, "Fr\xc3\xa9jus\tFrance\t43.433\t6.737\t1\tEU", "Fr\xc3\xa9jus|France|43.433|6.737|1|EU"},
        {P::CityLine, "A\tB\t4\xc2\xb7""5\t2\t3\tR", "A|B|4\xc2\xb7""5|2|3|R"},
        {P::RuleLine, "EU\tMar\tlastSun\t1:00u\tOct\tlastSun\t1:00u", "EU|Mar|lastSun|1:00u|Oct|lastSun|1:00u"},
        {P::RuleLine, "E\tU\tMar\tlastSun\t1:00u\tOct\tlastSun\t1:00u", "E\tU|Mar|lastSun|1:00u|Oct|lastSun|1:00u"},
        {P::RuleLine, "EU\tMa-r\tlastSun\t1:00u\tOct\tlastSun\t1:00u", nullptr},
        {P::ZoneLine, "5\t3\tX\tY", "5\t3|X|Y"},
        {P::ZoneLine, "-3.5\tUS\tNewfoundland", "-3.5|US|Newfoundland"},
        {P::ZoneLine, "5.75\t\tKathmandu\t", "5.75||Kathmandu\t"},
        {P::ZoneLine, "5.75\t\t", nullptr},
    };
    // Joins only the fields this kind of line has, since the Fields type is the same for all
    // kinds.
    auto joined = [](P::Kind kind, const P::Fields &fields) {
        QStringList parts;
        for (int i = 0; i < P::fieldCount(kind); ++i)
            parts << fields[size_t(i)].toString();
        return parts.join(QLatin1Char('|'));
    };
    for (const Case &c : cases) {
        const QString line = QString::fromUtf8(c.line);
        P::Fields byHand, byPattern;
        const bool split = P::split(c.kind, line, byHand);
        // Whether a line matches has to agree before its fields are compared; for a line that does
        // not match, the fields are not looked at.
        ASSERT_EQ(split, P::matchPattern(c.kind, line, byPattern)) << c.line;
        ASSERT_EQ(split, c.fields != nullptr) << c.line;
        if (split) {
            EXPECT_EQ(joined(c.kind, byHand), QString::fromUtf8(c.fields)) << c.line;
            EXPECT_EQ(joined(c.kind, byHand), joined(c.kind, byPattern)) << c.line;
        }
    }
    // Line-end characters, digits outside ASCII and lone surrogates: whatever
    // the pattern makes of them, the split says the same.
    const QString unsettled[] = {
        QStringLiteral("A\tB\t1\t2\t3\tR\r"),
        QString::fromUtf8("A\tB\t\xd9\xa4\t2\t3\tR"),
        QString::fromUtf8("EU\tM\xc3\xa4r\tlastSun\t1:00u\tOct\tlastSun\t1:00u"),
        QStringLiteral("A\tB\t1\t2\t3\u2028\tR"),
        QStringLiteral("1\u0085\t\tX"),
        QString(QStringLiteral("A\tB\t1\t2\t3\tR")).append(QChar(0xd800)),
    };
    // Each line is tried as every kind, also as those it was not written for. No expected fields
    // are listed, because only agreement between the two ways is required here.
    for (const QString &line : unsettled) {
        for (const P::Kind kind : {P::CityLine, P::RuleLine, P::ZoneLine}) {
            P::Fields byHand, byPattern;
            const bool split = P::split(kind, line, byHand);
            ASSERT_EQ(split, P::matchPattern(kind, line, byPattern)) << line.toStdString();
            if (split) {
                EXPECT_EQ(joined(kind, byHand), joined(kind, byPattern)) << line.toStdString();
            }
        }
    }
}

TEST(GeoModels, OffsetLinesAndMissingFiles)
{
    GeoFolder folder;
    folder.write(QStringLiteral("timeoffsets.txt"), QByteArray("-3.5\tUS\tNewfoundland and Labrador\n"
                                                               "0\t\tCasablanca, Monrovia\r\n"
                                                               "-3.5\tUS\tSecond of the same key\r\n"
                                                               "9.5\tAustralia\tAdelaide\r\n"
                                                               "ten\t\tNot a number\r\n"
                                                               "5.75\t\r\n"
                                                               "99999999999\t\tToo far\r\n"
                                                               "-0.25\t\tQuarter\r\n"));
    TimeZoneModel model(folder.path());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Eight lines give four rows. Dropped are the repeated key (-210, US), the offset "ten", the
    // line with too few fields and the offset beyond 32 bits.
    ASSERT_EQ(model.rowCount(), 4);
    const char *const texts[] = {"(UTC-03:30) Newfoundland and Labrador", "(UTC) Casablanca, Monrovia",
                                 "(UTC+09:30) Adelaide", "(UTC-00:15) Quarter"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(model.index(row).data().toString(), QString::fromLatin1(texts[row]));
    EXPECT_EQ(model.indexOf(TimeZoneKey{-210, QStringLiteral("US")}).row(), 0);
    EXPECT_EQ(model.indexOf(TimeZoneKey{570, QStringLiteral("Australia")}).row(), 2);
    // The sign survives although the hour part is 0: -0.25 hours is -15 minutes and is shown as
    // -00:15.
    EXPECT_EQ(model.indexOf(TimeZoneKey{-15, QString()}).row(), 3);

    // A folder without the files gives empty models.
    const QString missing = folder.path() + QStringLiteral("/none");
    CityModel cities(missing);
    TimeZoneModel zones(missing);
    EXPECT_EQ(cities.rowCount(), 0);
    EXPECT_EQ(zones.rowCount(), 0);
    EXPECT_EQ(cities.dstRules(QStringLiteral("EU")), DstRules());
    EXPECT_FALSE(zones.indexOf(TimeZoneKey{0, QStringLiteral("EU")}).isValid());
    // All zeros is a proper position on the equator, not an unset one; it is not found because
    // there are no cities.
    EXPECT_FALSE(cities.indexOfLocation(geoCoord(0, 0, 0, 0), geoCoord(0, 0, 0, 0)).isValid());

    // Hours keep at least two digits and take more when they need them.
    const std::pair<qint32, const char *> wide[] = {
        {345, "(UTC+05:45) Z"},    {-15, "(UTC-00:15) Z"},     {600, "(UTC+10:00) Z"},
        {6000, "(UTC+100:00) Z"}, {0, "(UTC) Z"},             {std::numeric_limits<qint32>::min(), "(UTC-35791394:08) Z"},
    };
    // The smallest qint32 cannot be negated within 32 bits, so its absolute value needs a wider
    // type. 2147483648 minutes is 35791394 hours and 8 minutes.
    for (const auto &[minutes, text] : wide)
        EXPECT_EQ(TimeZoneModel::displayText(minutes, QStringLiteral("Z")), QString::fromLatin1(text)) << minutes;
}

} // namespace
