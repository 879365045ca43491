// The location wizard over a real project, as a user goes through it: the
// menu, the city list searched by keys, the properties page typed into,
// then Commit as one undo step or Cancel that asks only when something
// changed. What is committed is what the sun's times are computed from.
#include "engine_edit_steps.h"
#include "overlay_answer.h"
#include "scheduled_days_fixture.h"

#include "orbisk/helpers/set_location/choose_city_helper_page.h"
#include "orbisk/helpers/set_location/location_properties_helper_page.h"
#include "orbisk/helpers/set_location/location_property_widget.h"
#include "orbisk/helpers/set_location/set_location_helper.h"
#include "orbisk/helpers/set_location/set_location_helper_menu_page.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/geo_coord_edit_widget.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"

#include "lx_gui/models/city_model.h"
#include "lx_gui/models/time_zone_model.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/util/astronomical_event_calculator.h"

#include "tarnix_widgets/search_field.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using ShellTest::OverlayAnswer;

std::string coordText(const GeoCoord &c, int kind) { return GeoCoordEditWidget::text(c, kind).toStdString(); }

class LocationWizard : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        delete wizard.data();
        engine()->gui()->hide();
        ShellTest::closeProjectUnsaved();
    }

    // As its launcher builds it, shown without the modal loop.
    void open()
    {
        delete wizard.data();
        wizard = new SetLocationHelper(engine());
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->menuPage());
    }
    QPushButton *button(const char *name) const { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    void press(const char *name)
    {
        QPushButton *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
        b->click();
        QCoreApplication::processEvents();
    }
    void pick(SetLocationHelperMenuPage::Option option)
    {
        CardButton *card = wizard->menuPage()->findItem(QVariant::fromValue(option));
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void shoot(const char *name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath(name) + QStringLiteral(".png"))) << name;
    }
    LocationPropertyWidget *properties() const { return wizard->propertiesPage()->propertyWidget(); }
    // The field's text after typing into it and leaving it.
    void type(GeoCoordEditWidget *field, const QString &text)
    {
        QLineEdit *edit = field->widget();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Signs beyond ASCII come as typed text, as an input method sends them.
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(edit, c.toLatin1());
            } else {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(edit, &key);
            }
        }
        // As leaving the field does: the edit finishes only on text the
        // field accepts (the focus itself is not dependable offscreen).
        if (edit->hasAcceptableInput())
            emit edit->editingFinished();
        QCoreApplication::processEvents();
    }
    void chooseTimeZone(int row)
    {
        QComboBox *zones = properties()->timeZoneList();
        zones->setCurrentIndex(row);
        emit zones->activated(row);
        QCoreApplication::processEvents();
    }
    int rowOfZone(const TimeZoneKey &key) const { return engine()->timeZoneModel()->indexOf(key).row(); }
    // A zone row other than the given location's, with a named rule.
    int otherNamedZone(const LocationData &than) const
    {
        TimeZoneModel *zones = engine()->timeZoneModel();
        for (int row = 0; row < zones->rowCount(); ++row) {
            const QModelIndex i = zones->index(row);
            if (!i.data(TimeZoneModel::DstRuleRole).toString().isEmpty() &&
                i.data(TimeZoneModel::OffsetRole).toInt() != than.utcOffsetMinutes)
                return row;
        }
        return -1;
    }
    static LocationData stored() { return SetLocationHelper::storedLocation(); }
    int steps() const { return engine()->undoManager()->projectStack()->count(); }
    void commitDirectly(const LocationData &site)
    {
        Archive::EditTransaction edit(0);
        Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, 0)->location = site;
        edit.commit();
        QCoreApplication::processEvents();
    }

    QPointer<SetLocationHelper> wizard;
};

// The menu tells a project without a place from one with a place: the
// second entry offers to enter one, or to edit it with the summary.
TEST_F(LocationWizard, TheMenuOffersToEnterOrToEditTheLocation)
{
    commitDirectly(LocationData());
    open();
    EXPECT_EQ(wizard->headerLabel()->text(), "Set the location of the project");
    SetLocationHelperMenuPage *menu = wizard->menuPage();
    EXPECT_EQ(menu->header()->title(), "Select a location");
    EXPECT_EQ(menu->header()->subtitle(), "The location is used to calculate sunrise, sunset and daylight savings.");
    const QVariant city = QVariant::fromValue(SetLocationHelperMenuPage::ChooseCity);
    const QVariant custom = QVariant::fromValue(SetLocationHelperMenuPage::CustomLocation);
    EXPECT_EQ(menu->findItem(city)->text(), "Choose a city");
    EXPECT_EQ(menu->findItem(custom)->text(), "Enter a custom location");
    EXPECT_TRUE(menu->findItem(custom)->cardStyle.subtitle.isEmpty());
    EXPECT_TRUE(button("cancelButton")->isVisible());
    EXPECT_FALSE(button("nextButton")->isVisible());
    EXPECT_FALSE(button("finishButton")->isVisible());
    shoot("location_menu_without_location");

    commitDirectly(scheduled_days::cityLocation(engine(), QStringLiteral("London, Britain")));
    open();
    EXPECT_EQ(wizard->menuPage()->findItem(custom)->text(), "Edit location");
    EXPECT_EQ(wizard->menuPage()->findItem(custom)->cardStyle.subtitle, "London, Britain (UK)");
    shoot("location_menu_with_location");

    // A latitude typed on the properties page renames the entry at once.
    pick(SetLocationHelperMenuPage::CustomLocation);
    ASSERT_EQ(wizard->currentPage(), wizard->propertiesPage());
    type(properties()->latitudeField(), QStringLiteral("10.7"));
    EXPECT_EQ(wizard->menuPage()->findItem(custom)->cardStyle.subtitle.toStdString().find("London"),
              std::string::npos);
    EXPECT_NE(wizard->menuPage()->findItem(custom)->cardStyle.subtitle.toStdString().find("10\u00B0 42\u2032 0\u2033 N"),
              std::string::npos);
}

// Typed into the search field: the list narrows in any letter case, Down
// takes the first row, Return chooses it, and Commit stores the city with
// the zone changed after as one step that undo takes back whole.
TEST_F(LocationWizard, ACityChosenByKeysIsCommittedAsOneStep)
{
    const LocationData before = stored();
    open();
    pick(SetLocationHelperMenuPage::ChooseCity);
    ChooseCityHelperPage *cities = wizard->cityPage();
    ASSERT_EQ(wizard->currentPage(), cities);
    EXPECT_EQ(button("nextButton")->text(), "Custom...");
    EXPECT_TRUE(button("backButton")->isVisible());
    cities->searchField()->setFocus();
    QTest::keyClicks(cities->searchField(), QStringLiteral("lon"));
    QSortFilterProxyModel *shown = cities->proxy();
    ASSERT_GT(shown->rowCount(), 0);
    ASSERT_LT(shown->rowCount(), engine()->cityModel()->rowCount());
    bool london = false;
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QString text = shown->index(row, 0).data().toString();
        EXPECT_TRUE(text.contains(QLatin1String("lon"), Qt::CaseInsensitive)) << text.toStdString();
        london = london || text.startsWith(QLatin1String("London,"));
    }
    EXPECT_TRUE(london);
    shoot("location_city_page_lon");

    EXPECT_FALSE(cities->listView()->currentIndex().isValid());
    QTest::keyClick(cities->searchField(), Qt::Key_Down);
    EXPECT_EQ(cities->listView()->currentIndex().row(), 0);
    QTest::keyClick(cities->searchField(), Qt::Key_Down);
    QTest::keyClick(cities->searchField(), Qt::Key_Up);
    EXPECT_EQ(cities->listView()->currentIndex().row(), 0);
    EXPECT_EQ(cities->searchField()->text(), "lon") << "the arrows are the list's, not the field's";
    const LocationData first = ChooseCityHelperPage::locationOf(shown->index(0, 0));
    QTest::keyClick(cities->searchField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(wizard->currentPage(), wizard->propertiesPage());
    EXPECT_EQ(wizard->model()->location(), first);
    EXPECT_EQ(button("finishButton")->text(), "Commit");
    EXPECT_EQ(properties()->timeZoneList()->currentIndex(),
              rowOfZone({first.utcOffsetMinutes, first.timeZoneName}));

    // Another zone with a rule of its own, then Commit.
    const int zone = otherNamedZone(first);
    ASSERT_GE(zone, 0);
    chooseTimeZone(zone);
    EXPECT_TRUE(properties()->dstStartCaption()->isVisible());
    shoot("location_properties_named_zone");
    const LocationData committed = wizard->model()->location();
    EXPECT_NE(committed, first);
    EXPECT_EQ(committed.latitude, first.latitude);
    const int before_steps = steps();
    press("finishButton");
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(steps(), before_steps + 1);
    EXPECT_EQ(engine()->undoManager()->projectStack()->undoText(), "Set Location");
    EXPECT_EQ(stored(), committed);
    undo();
    EXPECT_EQ(stored(), before) << "one undo restores every field";
    redo();
    EXPECT_EQ(stored(), committed);

    // Saved and opened again, the place is still there.
    QTemporaryDir folder;
    ASSERT_TRUE(ShellTest::saveAsAndReopen(folder.filePath(QStringLiteral("site.kmproj"))));
    EXPECT_EQ(stored(), committed);
}

// Unchanged, Commit makes no step and Cancel does not ask; changed, Cancel
// asks and only Discard closes, and nothing is written either way.
TEST_F(LocationWizard, CancelAsksOnlyWhenTheCopyDiffers)
{
    const LocationData london = scheduled_days::cityLocation(engine(), QStringLiteral("London, Britain"));
    commitDirectly(london);
    open();
    int before = steps();
    pick(SetLocationHelperMenuPage::CustomLocation);
    press("finishButton");
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(steps(), before) << "no step for nothing changed";

    open();
    press("cancelButton");
    EXPECT_FALSE(wizard->isVisible()) << "closed at once, nothing to discard";

    // The city list's own London is what is stored: nothing to ask.
    open();
    pick(SetLocationHelperMenuPage::ChooseCity);
    wizard->cityPage()->searchField()->setText(QStringLiteral("London, Britain"));
    QTest::keyClick(wizard->cityPage()->searchField(), Qt::Key_Down);
    QTest::keyClick(wizard->cityPage()->searchField(), Qt::Key_Return);
    ASSERT_EQ(wizard->model()->location(), london);
    press("cancelButton");
    EXPECT_FALSE(wizard->isVisible());

    // Custom... empties the copy: asked, kept open on Cancel, closed on
    // Discard with the project untouched.
    open();
    pick(SetLocationHelperMenuPage::ChooseCity);
    press("nextButton");
    ASSERT_EQ(wizard->currentPage(), wizard->propertiesPage());
    EXPECT_EQ(wizard->model()->location(), LocationData());
    EXPECT_EQ(properties()->latitudeField()->widget()->text(), "0\u00B0 0\u2032 0\u2033 N");
    EXPECT_EQ(properties()->longitudeField()->widget()->text(), "0\u00B0 0\u2032 0\u2033 E");
    // The empty zone is the list's plain UTC row, when the list has one.
    EXPECT_EQ(properties()->timeZoneList()->currentIndex(), rowOfZone({0, QString()}));
    OverlayAnswer answer;
    answer.arm(wizard, QStringLiteral("Cancel"));
    press("cancelButton");
    EXPECT_EQ(answer.title, "Discard all changes made?");
    ASSERT_TRUE(wizard->isVisible()) << "Cancel on the question keeps the wizard";
    answer.arm(wizard, QStringLiteral("Discard"));
    press("cancelButton");
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(stored(), london);

    // Custom... and Commit stores the empty location.
    open();
    pick(SetLocationHelperMenuPage::ChooseCity);
    press("nextButton");
    before = steps();
    press("finishButton");
    EXPECT_EQ(steps(), before + 1);
    EXPECT_FALSE(stored().isSet());
    EXPECT_EQ(stored(), LocationData());
}

// What the coordinate fields take from the keyboard, and how the zone's
// rules show beneath them.
TEST_F(LocationWizard, ThePropertiesPageTakesTypedCoordinatesAndShowsTheZonesRules)
{
    commitDirectly(LocationData());
    open();
    pick(SetLocationHelperMenuPage::CustomLocation);
    LocationPropertyWidget *page = properties();
    EXPECT_EQ(page->latitudeCaption()->text(), "Set the latitude e.g. 51\u00B0 30\u2032 29.2\u2033 N or 51.508113");
    EXPECT_EQ(page->longitudeCaption()->text(), "Set the longitude e.g. 0\u00B0 04\u2032 33.4\u2033 W or -0.075951");
    EXPECT_EQ(page->timeZoneCaption()->text(), "Set the time zone");
    EXPECT_EQ(page->dstStartCaption()->text(), "Daylight saving start");
    EXPECT_EQ(page->dstEndCaption()->text(), "Daylight saving end");
    EXPECT_FALSE(page->dstStartCaption()->isVisible()) << "no zone name, no rows";
    EXPECT_FALSE(page->dstEndText()->isVisible());

    const struct
    {
        int kind;
        const char *typed;
        const char *shown; // nullptr: refused, the field keeps what it had
    } cases[] = {
        {1, "51.508113", "51\u00B0 30\u2032 29\u2033 N"},
        {2, "-0.075951", "0\u00B0 4\u2032 33\u2033 W"},
        {1, "10.7", "10\u00B0 42\u2032 0\u2033 N"},
        {1, "51.5", "51\u00B0 30\u2032 0\u2033 N"},
        {1, "95", "90\u00B0 0\u2032 0\u2033 N"},
        {1, "-95.5", "90\u00B0 0\u2032 0\u2033 S"},
        {2, "200", "180\u00B0 0\u2032 0\u2033 E"},
        {1, "51\u00B0 30\u2032 29\u2033 S", "51\u00B0 30\u2032 29\u2033 S"},
        {1, "51 30 29 N", "51\u00B0 30\u2032 29\u2033 N"},
        {2, "0 4' 33\" W", "0\u00B0 4\u2032 33\u2033 W"},
        {1, "91 30 10 N", "90\u00B0 0\u2032 0\u2033 N"},
        {1, "45 75 75", "45\u00B0 59\u2032 59\u2033 N"},
        {1, "-33 52 0", "33\u00B0 52\u2032 0\u2033 S"},
        // The other axis' letters are refused as they are typed.
        {1, "51 30 29 E", "51\u00B0 30\u2032 29\u2033 N"},
        {2, "0 4 33 N", "0\u00B0 4\u2032 33\u2033 E"},
        {1, "north", nullptr},
        {1, "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        GeoCoordEditWidget *field = c.kind == 1 ? page->latitudeField() : page->longitudeField();
        const int id = c.kind == 1 ? LocationPropertyModel::Latitude : LocationPropertyModel::Longitude;
        // Start each case from a known place.
        type(field, QStringLiteral("1.5"));
        const GeoCoord start = wizard->model()->value(id).value<GeoCoord>();
        type(field, QString::fromUtf8(c.typed));
        ASSERT_TRUE(wizard->isVisible());
        const GeoCoord now = wizard->model()->value(id).value<GeoCoord>();
        if (c.shown) {
            EXPECT_EQ(field->widget()->text().toStdString(), c.shown);
            EXPECT_EQ(coordText(now, c.kind), c.shown) << "the model holds what the field shows";
        } else {
            EXPECT_EQ(now, start) << "refused text changes nothing";
        }
    }

    // A named zone with rules shows both rows with the rule texts.
    const LocationData london = scheduled_days::cityLocation(engine(), QStringLiteral("London, Britain"));
    chooseTimeZone(rowOfZone({london.utcOffsetMinutes, london.timeZoneName}));
    EXPECT_TRUE(page->dstStartCaption()->isVisible());
    EXPECT_TRUE(page->dstEndText()->isVisible());
    EXPECT_EQ(page->dstStartText()->text(), "Last Sunday of March at 01:00 UTC");
    EXPECT_EQ(page->dstEndText()->text(), "Last Sunday of October at 01:00 UTC");
    // A zone name without rules shows the rows, empty.
    wizard->model()->setValue(LocationPropertyModel::TimeZone,
                              QVariant::fromValue(TimeZoneKey{60, QStringLiteral("NoSuchRule")}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->dstStartCaption()->isVisible());
    EXPECT_TRUE(page->dstStartText()->text().isEmpty());
    EXPECT_EQ(page->timeZoneList()->currentIndex(), -1) << "no row of the list is that zone";
    // No name: both rows hidden again.
    wizard->model()->setValue(LocationPropertyModel::TimeZone, QVariant::fromValue(TimeZoneKey{0, QString()}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->dstStartCaption()->isVisible());
    EXPECT_FALSE(page->dstEndCaption()->isVisible());
}

// The rule texts, against what the system's zone data says of London.
TEST_F(LocationWizard, RuleTextsAgreeWithTheSystemsZoneData)
{
    const struct
    {
        DaylightSavingRule rule;
        const char *text;
    } rules[] = {
        {{3, 7, 0, 2, 60}, "Last Sunday of March at 01:00 UTC"},
        {{10, 7, 8, 1, 125}, "First Sunday on or after October 8 at 02:05 Local Standard Time"},
        {{4, 0, 1, 0, 0}, "First Sunday on or after April 1 at 00:00"},
        {{0, 7, 0, 2, 60}, ""},
    };
    for (const auto &r : rules)
        EXPECT_EQ(LocationPropertyWidget::ruleText(r.rule).toStdString(), r.text);

    // London's rule from the city list falls where the system's own zone
    // data puts the changes of 2025.
    const LocationData london = scheduled_days::cityLocation(engine(), QStringLiteral("London, Britain"));
    ASSERT_EQ(london.dstStart.month, 3);
    ASSERT_EQ(london.dstEnd.month, 10);
    QProcess zdump;
    zdump.start(QStringLiteral("zdump"), {QStringLiteral("-v"), QStringLiteral("-c"), QStringLiteral("2024,2026"),
                                          QStringLiteral("Europe/London")});
    ASSERT_TRUE(zdump.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(zdump.readAllStandardOutput());
    auto lastSunday = [](int month) {
        QDate day(2025, month, QDate(2025, month, 1).daysInMonth());
        while (day.dayOfWeek() != 7)
            day = day.addDays(-1);
        return day;
    };
    for (const DaylightSavingRule &rule : {london.dstStart, london.dstEnd}) {
        ASSERT_EQ(rule.day, 0) << "London changes on the last Sunday";
        ASSERT_EQ(rule.timeReference, 2);
        const QDate day = lastSunday(rule.month);
        const QString utc = QStringLiteral("Sun %1 %2 %3:00 2025 UT")
                                .arg(QLocale::c().monthName(rule.month, QLocale::ShortFormat))
                                .arg(day.day(), 2)
                                .arg(QTime(0, 0).addSecs(rule.minuteOfDay * 60).toString(QStringLiteral("HH:mm")));
        EXPECT_TRUE(out.contains(utc)) << utc.toStdString() << " not in\n" << out.toStdString();
    }
}

// Committed through the wizard, another city's place is what the engine's
// calculator then works from: New York's sunrise on midsummer day 2025
// (05:25 in its summer time, as published tables give it).
TEST_F(LocationWizard, TheCommittedPlaceGivesThatCitysSunrise)
{
    qputenv("TZ", "UTC");
    commitDirectly(scheduled_days::cityLocation(engine(), QStringLiteral("London, Britain")));
    open();
    pick(SetLocationHelperMenuPage::ChooseCity);
    wizard->cityPage()->searchField()->setText(QStringLiteral("New York, United States"));
    QTest::keyClick(wizard->cityPage()->searchField(), Qt::Key_Down);
    QTest::keyClick(wizard->cityPage()->searchField(), Qt::Key_Return);
    press("finishButton");
    ASSERT_TRUE(stored().isSet());
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject(0);
    const QDateTime sunrise = calculator.sunrise(QDateTime(QDate(2025, 6, 21), QTime(12, 0), Qt::UTC));
    ASSERT_TRUE(sunrise.isValid());
    const QDateTime published(QDate(2025, 6, 21), QTime(5, 25), Qt::UTC);
    EXPECT_LE(std::abs(published.secsTo(sunrise)), 180) << sunrise.toString(Qt::ISODate).toStdString();
    const QDateTime engines = engine()->astronomicalEventCalculator()->sunrise(
        QDateTime(QDate(2025, 6, 21), QTime(12, 0), Qt::UTC));
    EXPECT_LE(std::abs(published.secsTo(engines)), 180) << "the engine follows the new place";
}

// The Control tab's "Set Location..." card opens the wizard through its
// launcher, modally; Cancel closes it.
TEST_F(LocationWizard, TheControlTabCardOpensIt)
{
    auto *control = engine()->gui()->findChild<ControlContextWidget *>();
    ASSERT_NE(control, nullptr);
    CardButton *card = control->card(ControlContextWidget::LocationCard);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(), "Set Location...");
    bool seen = false;
    // The looks end with the test, found or not.
    QObject guard;
    std::function<void(int)> look = [&](int tries) {
        QTimer::singleShot(10, &guard, [&, tries] {
            for (QWidget *w : QApplication::topLevelWidgets())
                for (auto *found : w->findChildren<SetLocationHelper *>())
                    if (found->isVisible()) {
                        seen = true;
                        if (auto *cancel = found->findChild<QPushButton *>(QStringLiteral("cancelButton")))
                            cancel->click();
                        return;
                    }
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *found = qobject_cast<SetLocationHelper *>(w); found && found->isVisible()) {
                    seen = true;
                    if (auto *cancel = found->findChild<QPushButton *>(QStringLiteral("cancelButton")))
                        cancel->click();
                    return;
                }
            if (tries > 0)
                look(tries - 1);
        });
    };
    look(1000);
    card->defaultAction()->trigger();
    for (int i = 0; i < 2000 && !seen; ++i)
        QTest::qWait(5);
    EXPECT_TRUE(seen) << "the wizard was shown";
    QCoreApplication::processEvents();
}

} // namespace
