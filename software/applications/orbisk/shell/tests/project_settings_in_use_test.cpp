// The project's own settings where a user meets them: the site and its zone
// moving what the schedule plays, the length unit on the property pages,
// and every setting through undo, save and reopen, and from old files.

#include "old_project_support.h"
#include "scheduled_days_fixture.h"

#include "app_test_support.h"
#include "file_test_support.h"

#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/shell/tests/browser_test_project.h"
#include "orbisk/widgets/fixture_property_widget.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/layout.h"
#include "lx_objects/util/astronomical_event_calculator.h"

#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/set_property_command.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;
using AppTestSupport::ModalScript;
using ShellTest::within;
using scheduled_days::cityLocation;

using LocationCommand = SetPropertyCommand<ProjectProperties, LocationData>;
using LocaleCommand = SetPropertyCommand<ProjectProperties, LocaleData>;

std::unique_ptr<ArchiveCommand> setLocation(const LocationData &site)
{
    return std::make_unique<LocationCommand>(QStringLiteral("Set Location"),
                                             std::vector<ObjectId>{ProjectProperties::OBJECT_ID}, site,
                                             &ProjectProperties::setLocation,
                                             [](const ProjectProperties &p) { return p.location; });
}

std::unique_ptr<ArchiveCommand> setLocale(const LocaleData &formats)
{
    return std::make_unique<LocaleCommand>(QStringLiteral("Set Locale"),
                                           std::vector<ObjectId>{ProjectProperties::OBJECT_ID}, formats,
                                           &ProjectProperties::setLocale,
                                           [](const ProjectProperties &p) { return p.locale; });
}

// Minutes between two naive local times.
int minutesBetween(const QDateTime &a, const QDateTime &b) { return int(a.secsTo(b) / 60); }

} // namespace

namespace scheduled_days {

// The site moved from London to New York while the day is simulated: the
// foyer's entry half an hour after sunset follows New York's sunset in its
// own summer time (about 19:10 EDT on 23 March, against London's 18:17
// GMT), and undo and redo move it back and forth.
class SiteMoves : public ScheduledDays
{
protected:
    // The foyer's entry that starts half an hour after sunset.
    ObjectId duskEntry() const
    {
        ObjectId entry = Archive::INVALID_OBJECT;
        for (auto cursor = Archive::objects<Lumek::SchedulingEvent>(db); cursor.next();)
            if (cursor.current()->extent.startIsAstro)
                entry = cursor.current()->objectId();
        return entry;
    }
    // The calendar showing the foyer on that day alone.
    ScheduleTagSetModel *foyerCalendar(const QDate &day) const
    {
        ScheduleTagSetModel *calendar = engine()->scheduleTagSetModel();
        calendar->setSpaceShown(foyer, true);
        calendar->setDates(day, day);
        return calendar;
    }
    // Where the calendar shows the event start on that day; invalid if not.
    static QDateTime shownStart(ScheduleTagSetModel *calendar, ObjectId event, const QDate &day)
    {
        QDateTime shown;
        for (const Scheduling::EventInstance &instance : calendar->getInstances())
            if (instance.eventId == event && instance.start.date() == day)
                shown = instance.start;
        return shown;
    }
};

TEST_F(SiteMoves, TheSunsetEntryFollowsTheSiteThroughUndoAndRedo)
{
    const LocationData london = cityLocation(engine(), QStringLiteral("London,"));
    const LocationData newYork = cityLocation(engine(), QStringLiteral("New York,"));
    setClock(QDate(2026, 3, 23), QTime(17, 0));
    play();
    const struct
    {
        QTime time;
        bool inLondon, inNewYork;
    } moments[] = {
        {QTime(18, 53), true, false}, {QTime(19, 32), true, false}, {QTime(19, 48), true, true},
        {QTime(20, 53), false, true}, {QTime(21, 36), false, true}, {QTime(21, 46), false, false},
    };
    const QDateTime noon(QDate(2026, 3, 23), QTime(12, 0), Qt::UTC);
    const ObjectId entry = duskEntry();
    ScheduleTagSetModel *calendar = foyerCalendar(QDate(2026, 3, 23));
    auto expectSite = [&](bool newYorkSite, const std::string &step) {
        SCOPED_TRACE(step);
        const QDateTime sunset = engine()->astronomicalEventCalculator()->sunset(noon);
        EXPECT_TRUE(sunset.isValid());
        const QDateTime expected(QDate(2026, 3, 23), newYorkSite ? QTime(19, 10) : QTime(18, 17), Qt::UTC);
        EXPECT_LE(std::abs(minutesBetween(expected, sunset)), 3) << sunset.toString(Qt::ISODate).toStdString();
        // The calendar shows the entry at the site's sunset and half an hour.
        const QDateTime shown = shownStart(calendar, entry, QDate(2026, 3, 23));
        EXPECT_TRUE(shown.isValid());
        EXPECT_LE(std::abs(minutesBetween(expected.addSecs(30 * 60), shown)), 3)
            << shown.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(engine()->projectSummaryPropertyModel()->value(ProjectSummaryPropertyModel::Location).toString(),
                  newYorkSite ? "New York, United States" : "London, Britain (UK)");
        for (const auto &m : moments) {
            setClock(QDate(2026, 3, 23), m.time);
            const bool dusk = newYorkSite ? m.inNewYork : m.inLondon;
            expectPlaying({evening, 100, dusk ? this->dusk : foyerOff, dusk ? 100 : 0},
                          step + " " + m.time.toString().toStdString());
        }
    };
    expectSite(false, "London");
    ASSERT_TRUE(push(setLocation(newYork)));
    expectSite(true, "moved to New York");
    QUndoStack *stack = engine()->undoManager()->projectStack();
    EXPECT_EQ(stack->undoText(), "Set Location");
    stack->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db)->location, london);
    expectSite(false, "undone");
    stack->redo();
    QCoreApplication::processEvents();
    expectSite(true, "redone");
    // The same site again is no change and no undo step.
    const int steps = stack->count();
    EXPECT_FALSE(push(setLocation(newYork)));
    EXPECT_EQ(stack->count(), steps);
}

// A project whose site was never set: the calendar takes the astronomical
// times from the stored, unset site (the equator at Greenwich, in the
// computer's zone: sunset about 18:07 GMT on 23 March), and the simulation
// plays the sunset entry at the time the calendar shows.
TEST_F(SiteMoves, WithoutASiteThePlayedSunsetIsTheCalendarsOne)
{
    ASSERT_TRUE(push(setLocation(LocationData())));
    EXPECT_EQ(engine()->projectSummaryPropertyModel()->value(ProjectSummaryPropertyModel::Location).toString(),
              "The location is not set");
    const QDateTime sunset =
        engine()->astronomicalEventCalculator()->sunset(QDateTime(QDate(2026, 3, 23), QTime(12, 0), Qt::UTC));
    ASSERT_TRUE(sunset.isValid());
    EXPECT_LE(std::abs(minutesBetween(QDateTime(QDate(2026, 3, 23), QTime(18, 7), Qt::UTC), sunset)), 3)
        << sunset.toString(Qt::ISODate).toStdString();
    setClock(QDate(2026, 3, 23), QTime(17, 0));
    play();
    const QDateTime entry = sunset.addSecs(30 * 60);
    for (const auto &m : {std::make_pair(-4, false), std::make_pair(4, true), std::make_pair(115, true),
                          std::make_pair(124, false)}) {
        const QDateTime at = entry.addSecs(m.first * 60);
        setClock(at.date(), at.time());
        expectPlaying({evening, 100, m.second ? dusk : foyerOff, m.second ? 100 : 0},
                      std::to_string(m.first) + " min after the entry's start");
    }
}


// Sites in zones that are half or three quarters of an hour off the hour, with
// and without summer time, on both sides of Greenwich and of the equator:
// sunrise and sunset on 23 March in the site's own clock, and the foyer's
// entry half an hour after sunset where the calendar shows it and the
// simulation plays it.
TEST_F(SiteMoves, ZonesOffTheHourGiveTheSitesOwnSunTimes)
{
    const struct
    {
        const char *city;
        QTime sunrise, sunset;
    } sites[] = {
        {"Kolkata,", QTime(5, 39), QTime(17, 49)},   {"Kathmandu,", QTime(6, 6), QTime(18, 17)},
        {"Adelaide,", QTime(7, 21), QTime(19, 25)},  {"St Johns,", QTime(6, 59), QTime(19, 18)},
        {"Eucla,", QTime(6, 15), QTime(18, 19)},     {"Marquesas,", QTime(5, 53), QTime(17, 58)},
        {"Tehran,", QTime(6, 5), QTime(18, 18)},
    };
    const QDate day(2026, 3, 23);
    const ObjectId entry = duskEntry();
    ScheduleTagSetModel *calendar = foyerCalendar(day);
    for (const auto &site : sites) {
        SCOPED_TRACE(site.city);
        setSite(QString::fromLatin1(site.city));
        const QDateTime noon(day, QTime(12, 0), Qt::UTC);
        const QDateTime sunrise = engine()->astronomicalEventCalculator()->sunrise(noon);
        const QDateTime sunset = engine()->astronomicalEventCalculator()->sunset(noon);
        EXPECT_LE(std::abs(minutesBetween(QDateTime(day, site.sunrise, Qt::UTC), sunrise)), 3)
            << sunrise.toString(Qt::ISODate).toStdString();
        EXPECT_LE(std::abs(minutesBetween(QDateTime(day, site.sunset, Qt::UTC), sunset)), 3)
            << sunset.toString(Qt::ISODate).toStdString();
        const QDateTime shown = shownStart(calendar, entry, day);
        EXPECT_LE(std::abs(minutesBetween(QDateTime(day, site.sunset, Qt::UTC).addSecs(30 * 60), shown)), 3)
            << shown.toString(Qt::ISODate).toStdString();
    }
}

// Sites near the date line, in zones twelve to fourteen hours from UTC (New
// Zealand's summer time among them): the sun's times and the foyer's entry
// after sunset on that day stay on the day asked, not the day before or
// after.
TEST_F(SiteMoves, SitesByTheDateLineKeepTheSunOnTheirOwnDay)
{
    const struct
    {
        const char *city;
        QDate day;
        QTime sunrise, sunset;
    } sites[] = {
        {"Auckland,", QDate(2026, 12, 23), QTime(5, 59), QTime(20, 40)},
        {"Auckland,", QDate(2026, 7, 23), QTime(7, 27), QTime(17, 27)},
        {"Fiji,", QDate(2026, 12, 23), QTime(5, 28), QTime(18, 41)},
        {"Apia,", QDate(2026, 12, 23), QTime(5, 57), QTime(18, 53)},
        {"Tongatapu,", QDate(2026, 12, 23), QTime(5, 57), QTime(19, 22)},
        {"Kiritimati,", QDate(2026, 12, 23), QTime(6, 27), QTime(18, 28)},
        {"Adak,", QDate(2026, 7, 23), QTime(6, 54), QTime(22, 51)},
    };
    for (const auto &site : sites) {
        SCOPED_TRACE(std::string(site.city) + " " + site.day.toString(Qt::ISODate).toStdString());
        setSite(QString::fromLatin1(site.city));
        // Once, on that day alone: a daily entry would hide a day's slip.
        const ObjectId entry =
            schedule(dusk, site.day, {QTime(), {Scheduling::AstroType::Sunset, 30 * 60}, 3600, {}, {}});
        const QDateTime shown = shownStart(foyerCalendar(site.day), entry, site.day);
        EXPECT_TRUE(shown.isValid());
        EXPECT_LE(std::abs(minutesBetween(QDateTime(site.day, site.sunset, Qt::UTC).addSecs(30 * 60), shown)), 4)
            << shown.toString(Qt::ISODate).toStdString();
        // Whatever time of the day a caller asks at; a day's first question
        // fills the cache, so each asks a calculator of its own.
        for (const QTime &at : {QTime(0, 0), QTime(12, 0), QTime(23, 59)}) {
            AstronomicalEventCalculator sky;
            sky.setLocation(cityLocation(engine(), QString::fromLatin1(site.city)));
            const QDateTime reference(site.day, at, Qt::UTC);
            const QDateTime sunrise = sky.sunrise(reference);
            const QDateTime sunset = sky.sunset(reference);
            EXPECT_LE(std::abs(minutesBetween(QDateTime(site.day, site.sunrise, Qt::UTC), sunrise)), 4)
                << at.toString().toStdString() << " " << sunrise.toString(Qt::ISODate).toStdString();
            EXPECT_LE(std::abs(minutesBetween(QDateTime(site.day, site.sunset, Qt::UTC), sunset)), 4)
                << at.toString().toStdString() << " " << sunset.toString(Qt::ISODate).toStdString();
        }
    }
}

} // namespace scheduled_days

namespace {

class ProjectSettings : public ::testing::Test
{
protected:
    ShellTest::UnansweredModals unanswered;
    void TearDown() override
    {
        page.reset();
        ShellTest::closeProjectUnsaved();
    }

    LumekAppEngine *engine() const { return app.engine(); }
    uint32_t db() const { return uint32_t(app.project()->dbId()); }
    Archive::ObjectPtr<ProjectProperties> properties() const
    {
        return Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db());
    }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }
    bool push(std::unique_ptr<ArchiveCommand> command)
    {
        const bool ok = engine()->undoManager()->push(std::move(command));
        QCoreApplication::processEvents();
        return ok;
    }
    ProjectCanvasPropertyModel *canvas() const { return engine()->projectCanvasPropertyModel(); }
    QString inFolder(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }

    // A new project with the browser's fixtures, the first one selected on
    // the fixture page of the properties panel.
    void newProjectWithFixturePage()
    {
        ASSERT_TRUE(app.newProject());
        QCoreApplication::processEvents();
        {
            Archive::EditTransaction edit(db());
            fixtures = ShellTest::addBrowserFixtures(db());
            edit.commit();
        }
        {
            Archive::EditTransaction index(db());
            UsageTracker::registerUsageTypes(db());
            index.commit();
        }
        QCoreApplication::processEvents();
        page = std::make_unique<FixturePropertyWidget>(engine());
        page->resize(300, 640);
        bitvector bits(2000);
        bits.setBit(fixtures.front(), false);
        engine()->selectionManager()->selectFixtures(bits, SelectionManager::Replace);
        QCoreApplication::processEvents();
        stack()->clear();
    }

    // What each length editor of the page shows: its number and its suffix.
    struct Shown
    {
        double millimetres;
        QString text;
    };
    std::vector<Shown> lengthsShown() const
    {
        std::vector<Shown> shown;
        for (LengthSpinBox *box : page->findChildren<LengthSpinBox *>())
            if (box->isVisibleTo(page.get()))
                shown.push_back({box->value(), box->widget()->text()});
        return shown;
    }
    void expectLengthsIn(double millimetresPerUnit, int decimals, const QString &suffix, const std::string &step)
    {
        SCOPED_TRACE(step);
        const std::vector<Shown> shown = lengthsShown();
        ASSERT_FALSE(shown.empty());
        for (const Shown &s : shown) {
            QString number = QLocale().toString(s.millimetres / millimetresPerUnit, 'f', decimals);
            // The number fields drop the fraction's trailing zeros.
            if (number.contains(QLocale().decimalPoint())) {
                while (number.endsWith(QLatin1Char('0')))
                    number.chop(1);
                if (number.endsWith(QLocale().decimalPoint()))
                    number.chop(1);
            }
            EXPECT_EQ(s.text, number + suffix) << s.millimetres << " mm";
        }
    }

    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
    std::vector<ObjectId> fixtures;
    std::unique_ptr<FixturePropertyWidget> page;
};

} // namespace

// Lengths are kept in millimetres; the project's unit only changes how the
// property pages show them, at once, and back on undo.
TEST_F(ProjectSettings, TheUnitShowsOnThePropertyPageThroughUndoAndReopen)
{
    newProjectWithFixturePage();
    page->show();
    struct Step
    {
        Tarnix::LengthUnit unit;
        double perUnit;
        int decimals;
        const char *suffix;
    };
    const Step steps[] = {
        {Tarnix::UnitFeet, 304.8, 2, "ft"},     {Tarnix::UnitMeters, 1000, 3, "m"},
        {Tarnix::UnitCentimeters, 10, 1, "cm"}, {Tarnix::UnitMillimeters, 1, 0, "mm"},
        {Tarnix::UnitInches, 25.4, 0, "\u2033"},
    };
    for (const Step &s : steps) {
        ASSERT_TRUE(canvas()->setValue(CanvasPropertyModel::Units, QVariant::fromValue(s.unit))) << s.suffix;
        QCoreApplication::processEvents();
        EXPECT_EQ(properties()->lengthUnit, quint16(s.unit));
        EXPECT_EQ(canvas()->value(CanvasPropertyModel::Units).value<Tarnix::LengthUnit>(), s.unit);
        expectLengthsIn(s.perUnit, s.decimals, QString::fromUtf8(s.suffix), s.suffix);
    }
    page->grab().save(QStringLiteral("/tmp/o17_fixture_page_inches.png"));
    EXPECT_EQ(stack()->undoText(), "Set Units");
    stack()->undo(); // back to millimetres
    QCoreApplication::processEvents();
    expectLengthsIn(1, 0, QStringLiteral("mm"), "undone");
    stack()->undo(); // back to centimetres
    QCoreApplication::processEvents();
    expectLengthsIn(10, 1, QStringLiteral("cm"), "undone twice");
    EXPECT_EQ(properties()->lengthUnit, quint16(Tarnix::UnitCentimeters));

    // Feet, saved and opened again.
    ASSERT_TRUE(canvas()->setValue(CanvasPropertyModel::Units, QVariant::fromValue(Tarnix::UnitFeet)));
    QCoreApplication::processEvents();
    const QString path = inFolder(QStringLiteral("units.kmproj"));
    {
        ModalScript script;
        script.pick(path);
        ASSERT_TRUE(app.saveProject());
    }
    page.reset();
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    ASSERT_TRUE(app.openProjectFile(path));
    QCoreApplication::processEvents();
    EXPECT_EQ(properties()->lengthUnit, quint16(Tarnix::UnitFeet));
    EXPECT_EQ(engine()->sharedLengthStrategy()->unit(), int(Tarnix::UnitFeet));
    EXPECT_EQ(engine()->sharedLengthStrategy()->unitSuffix(), "ft");
    EXPECT_EQ(canvas()->value(CanvasPropertyModel::Units).value<Tarnix::LengthUnit>(), Tarnix::UnitFeet);
    EXPECT_EQ(stack()->count(), 0) << "the last session's steps are not undone into this one";
}

// Profile, formats, site and unit set in one session are what the next
// session opens with, shown by the engine's models; undo takes each back.
TEST_F(ProjectSettings, EverySettingThroughUndoSaveAndReopen)
{
    ASSERT_TRUE(app.newProject());
    QCoreApplication::processEvents();
    const ProjectProperties fresh = *properties();
    {
        Archive::EditTransaction edit(db());
        Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db())
            ->setProfile(QStringLiteral("Harbour\nwalk"), QStringLiteral("Night shift"),
                         QStringLiteral("Quay lights\nand the bridge"));
        edit.commit();
        QCoreApplication::processEvents();
    }
    ProjectProfilePropertyModel *profile = engine()->projectProfilePropertyModel();
    EXPECT_EQ(profile->value(ProjectProfilePropertyModel::ProjectName).toString(), "Harbour walk");

    LocaleData us;
    us.twelveHourClock = true;
    us.dateFormat = QStringLiteral("MM/dd/yyyy");
    const LocationData sydney = cityLocation(engine(), QStringLiteral("Sydney,"));
    ASSERT_TRUE(push(setLocale(us)));
    ASSERT_TRUE(push(setLocation(sydney)));
    ASSERT_TRUE(canvas()->setValue(CanvasPropertyModel::Units, QVariant::fromValue(Tarnix::UnitMeters)));
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->count(), 3);

    // Sydney keeps summer time in March: sunset about 19:03 AEDT on 23 March.
    auto expectSydney = [&] {
        const QDateTime noon(QDate(2026, 3, 23), QTime(12, 0), Qt::UTC);
        const QDateTime sunset = engine()->astronomicalEventCalculator()->sunset(noon);
        EXPECT_TRUE(sunset.isValid());
        EXPECT_LE(std::abs(minutesBetween(QDateTime(QDate(2026, 3, 23), QTime(19, 3), Qt::UTC), sunset)), 3)
            << sunset.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(engine()->projectSummaryPropertyModel()->value(ProjectSummaryPropertyModel::Location).toString(),
                  "Sydney, Australia");
    };
    expectSydney();

    const QString path = inFolder(QStringLiteral("settings.kmproj"));
    {
        ModalScript script;
        script.pick(path);
        ASSERT_TRUE(app.saveProject());
    }
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    EXPECT_EQ(profile->value(ProjectProfilePropertyModel::ProjectName).toString(), "Harbour walk")
        << "closing leaves the last values shown";
    ASSERT_TRUE(app.openProjectFile(path));
    QCoreApplication::processEvents();
    {
        const auto p = properties();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->projectName, "Harbour walk");
        EXPECT_EQ(p->author, "Night shift");
        EXPECT_EQ(p->notes, "Quay lights\nand the bridge");
        EXPECT_EQ(p->locale, us);
        EXPECT_EQ(p->location, sydney);
        EXPECT_EQ(p->lengthUnit, quint16(Tarnix::UnitMeters));
        EXPECT_EQ(p->fileName, "settings.kmproj");
    }
    EXPECT_EQ(profile->value(ProjectProfilePropertyModel::Author).toString(), "Night shift");
    EXPECT_EQ(profile->value(ProjectProfilePropertyModel::Notes).toString(), "Quay lights\nand the bridge");
    EXPECT_EQ(engine()->sharedLengthStrategy()->unitSuffix(), "m");
    expectSydney();

    // A step of this session goes back to what the file held, no further.
    ASSERT_TRUE(push(setLocation(cityLocation(engine(), QStringLiteral("London,")))));
    ASSERT_TRUE(push(setLocale(LocaleData())));
    stack()->undo();
    stack()->undo();
    QCoreApplication::processEvents();
    EXPECT_FALSE(stack()->canUndo());
    EXPECT_EQ(properties()->location, sydney);
    EXPECT_EQ(properties()->locale, us);
    expectSydney();
    EXPECT_NE(fresh.location, sydney);
}

// Files older than the tagged location kept it bare and had no formats:
// the formats come from the computer's locale. Files older than 35 held the
// longitude's hemisphere the other way round.
TEST_F(ProjectSettings, AnOldFilesSiteAndFormats)
{
    const QLocale before;
    struct Case
    {
        quint16 version;
        const char *locale;
        bool twelveHourClock;
        const char *dateFormat;
        const char *summary;
    };
    const Case cases[] = {
        {406, "en_US", false, "dd/MM/yyyy", "53° 20′ 0″ N, 6° 15′ 0″ W"},
        {405, "en_US", true, "MM/dd/yyyy", "53° 20′ 0″ N, 6° 15′ 0″ W"},
        {405, "en_GB", false, "dd/MM/yyyy", "53° 20′ 0″ N, 6° 15′ 0″ W"},
        {35, "en_GB", false, "dd/MM/yyyy", "53° 20′ 0″ N, 6° 15′ 0″ W"},
        {34, "en_GB", false, "dd/MM/yyyy", "53° 20′ 0″ N, 6° 15′ 0″ E"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        OldFiles::OldProject old;
        old.files[QStringLiteral("misc.wrel")] = OldFiles::arrayFile(
            c.version,
            {{0, ProjectProperties::TYPE_CODE, OldFiles::propertiesBody(c.version, OldFiles::OldProperties())}});
        const QString path = inFolder(QStringLiteral("v%1.kmproj").arg(c.version));
        TestSupport::writeFile(path, old.pack(folder.path()));
        {
            ModalScript script;
            script.click(QStringLiteral("Ignore"));
            ASSERT_TRUE(app.openProjectFile(path));
        }
        QLocale::setDefault(before);
        QCoreApplication::processEvents();
        const auto p = properties();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->locale.twelveHourClock, c.twelveHourClock);
        EXPECT_EQ(p->locale.dateFormat, c.dateFormat);
        EXPECT_EQ(p->location.utcOffsetMinutes, 0);
        EXPECT_EQ(p->location.timeZoneName, "Europe/Dublin");
        EXPECT_EQ(p->location.dstStart.month, 3);
        EXPECT_EQ(p->location.dstEnd.month, 10);
        EXPECT_EQ(engine()->projectSummaryPropertyModel()->value(ProjectSummaryPropertyModel::Location).toString(),
                  QString::fromUtf8(c.summary));
        ShellTest::closeProjectUnsaved();
    }
}

// The default fade time that new scenes and the Off scene of a new space
// take is the preference as a restarted program reads it: the stored value,
// or the default of two seconds where what is stored is no duration.
TEST_F(ProjectSettings, NewScenesTakeTheStoredFadeTimeOrTheDefault)
{
    ASSERT_TRUE(app.newProject());
    QCoreApplication::processEvents();
    const QString key = QStringLiteral("Preference/Scenes/DefaultFadeTime");
    VersionedSettings &settings = VersionedSettings::instance();
    const QVariant before = settings.value(key, QVariant(), false);
    struct Case
    {
        QVariant stored;
        int hundredths;
    };
    const Case cases[] = {
        {QStringLiteral("3500"), 350},
        {QStringLiteral("2s"), 200},
        {QStringLiteral("lots"), 200},
        {QVariant(), 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        if (c.stored.isValid())
            settings.setValue(key, c.stored);
        else
            settings.remove(key, false);
        // What a restarted program would read.
        LumekPreferences restarted;
        EXPECT_EQ(restarted.value(LumekPreferences::DefaultFadeTime).toLongLong(), c.hundredths * 10);

        auto space = std::make_unique<CreateSpaceCommand>(
            0, QPointF(100, 100), QPolygonF({{0, 0}, {800, 0}, {800, 500}, {0, 500}, {0, 0}}), engine());
        CreateSpaceCommand *madeSpace = space.get();
        ASSERT_TRUE(push(std::move(space)));
        const ObjectId spaceId = ObjectId(madeSpace->spaceId());
        auto scene = std::make_unique<CreateSceneCommand>(Scene::Static, SpaceLocation{quint32(spaceId), {50, 50}},
                                                          false, engine());
        CreateSceneCommand *madeScene = scene.get();
        ASSERT_TRUE(push(std::move(scene)));
        auto fadeOf = [&](ObjectId sceneId) {
            const auto s = Archive::getObject<Scene>(sceneId, db());
            return s ? Archive::getObject<StaticScene>(s->contentId, db())->look.fadeTime() : -1;
        };
        EXPECT_EQ(fadeOf(ObjectId(madeScene->sceneId())), c.hundredths) << "the new scene";
        ObjectId off = Archive::INVALID_OBJECT;
        for (ObjectId id = 0; id < 300 && off == Archive::INVALID_OBJECT; ++id) {
            const auto s = Archive::getObject<Scene>(id, db());
            if (s && s->type == Scene::Off && s->location.spaceId == spaceId)
                off = id;
        }
        EXPECT_EQ(fadeOf(off), c.hundredths) << "the new space's Off scene";
    }
    if (before.isValid())
        settings.setValue(key, before);
    else
        settings.remove(key, false);
}

// The theme preference as a restarted program applies it: a built-in theme
// gives its palette and pictures; a stored name of no built-in theme gives
// the default dark theme, while the preference keeps what is stored.
TEST(ThemePreference, AStoredThemeOrTheDefaultWhereItIsNoTheme)
{
    LumekApp &app = ShellTest::app();
    LumekPreferences *preferences = app.engine()->preferences();
    const QVariant before = preferences->value(LumekPreferences::Theme);
    auto windowColour = [] { return QApplication::palette().color(QPalette::Window); };
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("light"));
    const QColor light = windowColour();
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("dark"));
    const QColor dark = windowColour();
    ASSERT_NE(light, dark);
    for (const char *stored : {"purple", "", "../dark"}) {
        SCOPED_TRACE(stored);
        preferences->setValue(LumekPreferences::Theme, QStringLiteral("light"));
        preferences->setValue(LumekPreferences::Theme, QString::fromLatin1(stored));
        EXPECT_EQ(preferences->value(LumekPreferences::Theme).toString(), QString::fromLatin1(stored));
        EXPECT_EQ(windowColour(), dark);
        EXPECT_TRUE(QFile::exists(QStringLiteral("tnrl:/images/app_logo.svg")));
    }
    app.engine()->gui()->grab().save(QStringLiteral("/tmp/o17_unknown_theme.png"));
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("light"));
    EXPECT_EQ(windowColour(), light);
    preferences->setValue(LumekPreferences::Theme, before);
}

// The arrow keys move the selected fixture on the plan by the grid's
// spacing while the grid is shown (Shift steps past it), else by a step of
// the project's unit: 10 mm for none, centimetres and metres, one millimetre,
// an inch for feet and inches, the move kept to whole millimetres.
TEST_F(ProjectSettings, ArrowKeysNudgeByTheGridOrTheUnit)
{
    newProjectWithFixturePage();
    ObjectId instance = Archive::INVALID_OBJECT;
    for (auto cursor = Archive::objects<FixtureInstance>(db()); cursor.next() && instance == Archive::INVALID_OBJECT;)
        instance = cursor.current()->objectId();
    ASSERT_NE(instance, Archive::INVALID_OBJECT);
    bitvector bits(4000);
    bits.setBit(instance, false);
    engine()->selectionManager()->selectFixtureInstances(bits, SelectionManager::Replace);
    QCoreApplication::processEvents();
    auto nudgedBy = [&](Qt::KeyboardModifiers modifiers) {
        const double before = Archive::getObject<FixtureInstance>(instance, db())->x();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, modifiers);
        QCoreApplication::sendEvent(engine()->planScene(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, modifiers);
        QCoreApplication::sendEvent(engine()->planScene(), &release);
        QCoreApplication::processEvents();
        return Archive::getObject<FixtureInstance>(instance, db())->x() - before;
    };
    ASSERT_TRUE(canvas()->setValue(CanvasPropertyModel::GridSpacing, 300u))
        << canvas()->value(CanvasPropertyModel::GridSpacing).toUInt();
    ASSERT_TRUE(canvas()->setValue(CanvasPropertyModel::ShowGrid, true) ||
                canvas()->value(CanvasPropertyModel::ShowGrid).toBool());
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(nudgedBy(Qt::NoModifier), 300.0) << "the grid's spacing";
    EXPECT_DOUBLE_EQ(nudgedBy(Qt::ShiftModifier), 10.0) << "past the grid, no unit set";
    ASSERT_TRUE(canvas()->setValue(CanvasPropertyModel::ShowGrid, false));
    QCoreApplication::processEvents();
    const struct
    {
        Tarnix::LengthUnit unit;
        double step;
    } cases[] = {{Tarnix::UnitMillimeters, 1.0}, {Tarnix::UnitCentimeters, 10.0}, {Tarnix::UnitMeters, 10.0},
                 {Tarnix::UnitFeet, 25.4},       {Tarnix::UnitInches, 25.4}};
    for (const auto &c : cases) {
        ASSERT_TRUE(canvas()->setValue(CanvasPropertyModel::Units, QVariant::fromValue(c.unit)));
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(nudgedBy(Qt::NoModifier), std::trunc(c.step)) << int(c.unit);
    }
}
