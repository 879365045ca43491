// The locale, profile and location edit buffers: each change announced
// once, an unchanged value refused; the engine's project summary over a real
// project, in English plurals from a compiled translation.

#include "orbisk/property_models/project_information_property_models.h"

#include "shell_project_fixture.h"

#include "orbisk/widgets/tests/translation_support.h"

#include "lx_gui/models/city_model.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag.h"
#include "lx_objects/util/scheduling_event.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ProjectProfilePropertyModel, StoresEachDifferingTextOnce)
{
    ProjectProfilePropertyModel model;
    EXPECT_EQ(model.properties(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(model.flags(1), AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    QSignalSpy changed(&model, &AbstractPropertyModel::valueChanged);
    EXPECT_TRUE(model.setValue(ProjectProfilePropertyModel::ProjectName, QStringLiteral("Lobby")));
    // The equal text and the unknown id 7 are both refused without a signal, which leaves the
    // count at 1.
    EXPECT_FALSE(model.setValue(ProjectProfilePropertyModel::ProjectName, QStringLiteral("Lobby")));
    EXPECT_FALSE(model.setValue(7, QStringLiteral("x")));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), "Lobby");

    changed.clear();
    // The fields are compared one by one: the name is already "Lobby" and the last text is still
    // empty, so one signal comes, for the author.
    model.setProfile(QStringLiteral("Lobby"), QStringLiteral("Ana"), QString());
    ASSERT_EQ(changed.count(), 1) << "only the author differs";
    EXPECT_EQ(changed.at(0).at(0).toInt(), int(ProjectProfilePropertyModel::Author));
    EXPECT_EQ(model.value(ProjectProfilePropertyModel::Author).toString(), "Ana");
    // Ids run from 0 to 2, so 3 is the first one outside and gives an invalid value.
    EXPECT_FALSE(model.value(3).isValid());
}

TEST(LocalePropertyModel, DefaultsAndChanges)
{
    LocalePropertyModel model;
    EXPECT_EQ(model.value(LocalePropertyModel::DateFormat).toString(), "dd/MM/yyyy");
    EXPECT_EQ(model.value(LocalePropertyModel::Use12HourClock), QVariant(false));
    QSignalSpy changed(&model, &AbstractPropertyModel::valueChanged);
    // The date format passed here equals the default, so the clock setting alone is announced.
    model.setLocale(true, QStringLiteral("dd/MM/yyyy"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), int(LocalePropertyModel::Use12HourClock));
    EXPECT_TRUE(model.setValue(LocalePropertyModel::DateFormat, QStringLiteral("MM/dd/yyyy")));
    EXPECT_FALSE(model.setValue(LocalePropertyModel::DateFormat, QStringLiteral("MM/dd/yyyy")));
    EXPECT_FALSE(model.setValue(2, true));
    // The two signals are the clock change and the first new date format; the repeated format and
    // the unknown id 2 add none.
    EXPECT_EQ(changed.count(), 2);
}

// Builds a coordinate from its parts. The expected texts below show the hemisphere's use: 0 reads
// as N for a latitude and 1 as W for a longitude.
GeoCoord coord(quint8 hemisphere, quint8 degrees, quint8 minutes, quint8 seconds)
{
    GeoCoord c;
    c.hemisphere = hemisphere;
    c.degrees = degrees;
    c.minutes = minutes;
    c.seconds = seconds;
    return c;
}

TEST(LocationMetaTypes, RegisteredByNameWithTheirSizes)
{
    registerLocationMetaTypes();
    // The name lookup must give the same id as the C++ type. The fixed sizes make a changed layout
    // show up here; GeoCoord's 4 bytes are the four quint8 parts that coord() fills.
    const struct
    {
        const char *name;
        int id;
        int size;
    } types[] = {{"GeoCoord", qMetaTypeId<GeoCoord>(), 4},
                 {"TimeZoneKey", qMetaTypeId<TimeZoneKey>(), 16},
                 {"DaylightSavingRule", qMetaTypeId<DaylightSavingRule>(), 6}};
    for (const auto &type : types) {
        SCOPED_TRACE(type.name);
        EXPECT_EQ(QMetaType::type(type.name), type.id);
        EXPECT_EQ(QMetaType::sizeOf(type.id), type.size);
    }
}

TEST(LocationPropertyModel, SummaryCoordinatesCityAndTimeZoneRules)
{
    // The model takes the city list from the engine, so the test needs the run's application and
    // not a bare model.
    LumekAppEngine *engine = ShellTest::app().engine();
    LocationPropertyModel model(engine);
    EXPECT_EQ(model.value(LocationPropertyModel::Summary).toString(), "The location is not set");
    EXPECT_EQ(model.properties(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // A hemisphere of 255 marks a coordinate that is not set.
    EXPECT_EQ(model.value(LocationPropertyModel::Latitude).value<GeoCoord>().hemisphere, 255);
    EXPECT_FALSE(model.value(LocationPropertyModel::DstStart).isValid());

    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    // 51 30 26 N, 0 7 39 W matches no city of the list.
    EXPECT_TRUE(model.setValue(LocationPropertyModel::Latitude, QVariant::fromValue(coord(0, 51, 30, 26))));
    // One coordinate is not enough for a summary; the text changes once the longitude is there
    // too.
    EXPECT_EQ(model.value(LocationPropertyModel::Summary).toString(), "The location is not set");
    EXPECT_TRUE(model.setValue(LocationPropertyModel::Longitude, QVariant::fromValue(coord(1, 0, 7, 39))));
    EXPECT_FALSE(model.setValue(LocationPropertyModel::Longitude, QVariant::fromValue(coord(1, 0, 7, 39))));
    EXPECT_EQ(model.value(LocationPropertyModel::Summary).toString(),
              QString::fromUtf8("51\u00B0 30\u2032 26\u2033 N, 0\u00B0 7\u2032 39\u2033 W"));
    QList<int> ids;
    for (const QList<QVariant> &change : values)
        ids << change.at(0).toInt();
    // Each accepted coordinate announces its own id and then 5, an id that properties() does not
    // list. The latitude does so even though the summary text stayed the same, and the refused
    // repeat of the longitude adds nothing.
    EXPECT_EQ(ids, (QList<int>{0, 5, 1, 5}));

    // A city's exact coordinates give its name.
    const CityModel &cities = *engine->cityModel();
    ASSERT_GT(cities.rowCount(), 0);
    // Half the row count is a valid row for any list that is not empty, which the assertion above
    // makes sure of.
    const QModelIndex city = cities.index(cities.rowCount() / 2);
    // The coordinates are passed on exactly as listed, because the name is found by equal
    // coordinates. The zone is reset to 0 with no rule name.
    model.setLocation(city.data(CityModel::LatitudeRole).value<GeoCoord>(),
                      city.data(CityModel::LongitudeRole).value<GeoCoord>(), 0, QString());
    EXPECT_EQ(model.value(LocationPropertyModel::Summary).toString(), city.data().toString());

    // An unknown rule name: no rules, but shown while a name is set.
    values.clear();
    EXPECT_TRUE(model.setTimeZone(60, QStringLiteral("Nowhere")));
    EXPECT_FALSE(model.setTimeZone(60, QStringLiteral("Nowhere")));
    EXPECT_FALSE(model.value(LocationPropertyModel::DstStart).isValid());
    EXPECT_FALSE(model.value(LocationPropertyModel::DstEnd).isValid());
    // Visibility follows the name and not the lookup: "Nowhere" finds no rules, yet the row is
    // shown with an invalid value.
    EXPECT_EQ(model.flags(LocationPropertyModel::DstStart), AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    ids.clear();
    for (const QList<QVariant> &change : values)
        ids << change.at(0).toInt();
    // A new zone also announces both rules, since they are derived from its rule name.
    EXPECT_EQ(ids, (QList<int>{2, 3, 4}));
    // This spy has not been cleared since it was made, so 2 is the total for every step so far. A
    // coordinate change that announced flags would show up here.
    EXPECT_EQ(flags.size(), 2);

    // A known rule name brings both rules; an empty name hides them.
    const QString rule = city.data(CityModel::DstRuleNameRole).toString();
    const DstRules rules = cities.dstRules(rule);
    EXPECT_TRUE(model.setValue(LocationPropertyModel::TimeZone, QVariant::fromValue(TimeZoneKey{-300, rule})));
    EXPECT_EQ(model.value(LocationPropertyModel::TimeZone).value<TimeZoneKey>(), (TimeZoneKey{-300, rule}));
    // The city in the middle of the list may have no daylight saving rules. A start month of 0
    // means that, and then there is no rule to compare.
    if (rules.start.month != 0) {
        EXPECT_EQ(model.value(LocationPropertyModel::DstStart).value<DaylightSavingRule>(), rules.start);
    }
    // An empty name takes away Visible and leaves Enabled.
    EXPECT_TRUE(model.setTimeZone(0, QString()));
    EXPECT_EQ(model.flags(LocationPropertyModel::DstEnd), AbstractPropertyModel::Enabled);

    // Values that do not convert become the unset or empty ones.
    EXPECT_TRUE(model.setValue(LocationPropertyModel::TimeZone, QVariant::fromValue(TimeZoneKey{5, {}})));
    // The text turns into the default key. The step before set the offset to 5 because the zone
    // was already 0 with an empty name, and falling back to the default would then have been
    // refused as unchanged.
    EXPECT_TRUE(model.setValue(LocationPropertyModel::TimeZone, QStringLiteral("UTC+1")));
    EXPECT_EQ(model.value(LocationPropertyModel::TimeZone).value<TimeZoneKey>(), TimeZoneKey());
    EXPECT_TRUE(model.setValue(LocationPropertyModel::Latitude, QStringLiteral("north")));
    // Both "north" and 42 become the unset coordinate. The first replaces the city's latitude and
    // counts as a change; the second finds it already unset.
    EXPECT_FALSE(model.setValue(LocationPropertyModel::Latitude, 42));
    // The longitude is still the city's, but the missing latitude is enough to drop the summary.
    EXPECT_EQ(model.value(LocationPropertyModel::Summary).toString(), "The location is not set");
    // The rules, 3 and 4, come from the time zone and cannot be set directly; 5 and 6 are refused
    // as well.
    for (int id : {3, 4, 5, 6})
        EXPECT_FALSE(model.setValue(id, QStringLiteral("x")));
}

// The engine's summary follows the project's arrays and properties.
class ProjectSummary : public ShellProject
{
protected:
    QString text(int id) const { return engine()->projectSummaryPropertyModel()->value(id).toString(); }
    // Collects the texts in id order: tags, tagged scenes, events, location and interactions.
    QStringList texts() const
    {
        QStringList all;
        for (int id = 0; id < 5; ++id)
            all << text(id);
        return all;
    }
    Archive::ObjectId addTag()
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        commit([&] { id = add(Tag::ARRAY_ID, new Tag); });
        // Lets updates queued by the commit run, so the summary is current when the caller reads
        // it.
        QCoreApplication::processEvents();
        return id;
    }
};

TEST_F(ProjectSummary, CountsAndLocationFollowTheProject)
{
    ProjectSummaryPropertyModel &model = *engine()->projectSummaryPropertyModel();
    EXPECT_FALSE(model.setValue(ProjectSummaryPropertyModel::Tags, QStringLiteral("x")));
    EXPECT_EQ(model.properties(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // A count of zero has a sentence of its own and is not written as "0 tags".
    EXPECT_EQ(texts(), (QStringList{"There are no tags", "No scenes are tagged", "There are no events",
                                    "The location is not set", "There are no interactions"}));

    QSignalSpy changes(&model, &AbstractPropertyModel::valueChanged);
    const Archive::ObjectId tag = addTag();
    EXPECT_EQ(text(ProjectSummaryPropertyModel::Tags), "1 tag") << "the program's en-GB forms";
    // A text that stays the same is not announced, so the other four are silent.
    ASSERT_EQ(changes.size(), 1) << "one text changed";
    EXPECT_EQ(changes.at(0).at(0).toInt(), int(ProjectSummaryPropertyModel::Tags));

    // Everything goes in with one commit. One of the two scenes has the tag, so "1 scene tagged"
    // proves that tagged scenes are counted, not scenes; the two bindings test the plural.
    commit([&] {
        auto *tagged = new Scene;
        tagged->setTag(qint32(tag), true);
        add(Scene::ARRAY_ID, tagged);
        add(Scene::ARRAY_ID, new Scene);
        auto *event = new Lumek::SchedulingEvent;
        event->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
        event->targetId = tag;
        add(Lumek::SchedulingEvent::ARRAY_ID, event);
        add(IntegrationBinding::ARRAY_ID, new IntegrationBinding);
        add(IntegrationBinding::ARRAY_ID, new IntegrationBinding);
        // The reference points into the object opened for editing, so it is used inside this
        // transaction and not kept.
        LocationData &location = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db)->location;
        location.latitude = coord(0, 51, 30, 26);
        location.longitude = coord(1, 0, 7, 39);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(), (QStringList{"1 tag", "1 scene tagged", "1 event",
                                    QString::fromUtf8("51\u00B0 30\u2032 26\u2033 N, 0\u00B0 7\u2032 39\u2033 W"),
                                    "2 interactions"}));

    // A closed and reopened summary reads the same from the project.
    model.refreshAll();
    EXPECT_EQ(text(ProjectSummaryPropertyModel::Interactions), "2 interactions");
}

TEST_F(ProjectSummary, EnglishPluralsFromACompiledTranslationAndALanguageSwitch)
{
    // Declared before the translator, so the folder outlives it.
    QTemporaryDir folder;
    // The first numerus form serves a count of 1 and the second the other counts. Zero has a
    // separate message, as the model asks for a different source text then.
    const std::unique_ptr<QTranslator> english = orbisk_test::compiledTranslation(folder, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>AbstractPropertyModel</name>
    <message numerus="yes">
        <source>%n tag(s)</source>
        <translation><numerusform>%n tag in all</numerusform><numerusform>%n tags in all</numerusform></translation>
    </message>
    <message>
        <source>There are no tags</source>
        <translation>No tags yet</translation>
    </message>
</context>
</TS>
)");
    ASSERT_NE(english, nullptr);
    // The application does not take ownership, so the pointer here must keep the translator alive
    // while it is installed.
    QCoreApplication::installTranslator(english.get());
    // Texts already built keep their old wording until they are made again, so this follows the
    // switch in both directions.
    engine()->retranslate();
    EXPECT_EQ(text(ProjectSummaryPropertyModel::Tags), "No tags yet");
    addTag();
    EXPECT_EQ(text(ProjectSummaryPropertyModel::Tags), "1 tag in all");
    addTag();
    EXPECT_EQ(text(ProjectSummaryPropertyModel::Tags), "2 tags in all");
    // Back to the program's own en-GB forms.
    QCoreApplication::removeTranslator(english.get());
    engine()->retranslate();
    // The result is "2 tags" and not the source text "%n tag(s)", so the forms installed before
    // this test apply again.
    EXPECT_EQ(text(ProjectSummaryPropertyModel::Tags), "2 tags");
}

} // namespace
