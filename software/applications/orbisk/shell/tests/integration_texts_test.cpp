/*
 * Compares the texts shown for integration bindings, their transforms and faults, and the
 * project's location with exact expected strings. Most checks run from tables: each row holds a
 * hand-built key, transform or fault value beside its text, and goes straight to the function
 * under test. The last test instead stores a binding in a new project's database and has its
 * summary read back by id. Property texts also depend on the flavour of the shared test
 * application, which supplies the input and output names.
 */
#include "shell_test_support.h"

#include "orbisk/shell/integration_texts.h"
#include "orbisk/shell/lumek_app.h"


#include "lx_objects/device_model_tables.h"
#include "lx_objects/integrations/integration_binding.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/archive_project.h"
#include "lx_objects/flavour_definition.h"
#include "lx_objects/integrations/integration_property_key.h"
#include "lx_objects/integrations/integration_transform_definition.h"

#include "tarnix_core/util/display_utils.h"

#include <gtest/gtest.h>

namespace {

// The flavour belongs to the shared application, so expectations built from it follow whichever
// one the tests run with.
const FlavourDefinition &edition() { return *ShellTest::app().flavour(); }

// The object id is 0 in every key, so the texts can differ only by property, array and index. With
// array 12 the index reads as the group: 3 gives "Group 3".
IntegrationPropertyKey key(const char *uuid, quint32 array, quint32 number)
{
    IntegrationPropertyKey k;
    k.propertyId = QUuid(QString::fromLatin1(uuid));
    k.arrayId = array;
    k.objectId = 0;
    k.index = number;
    return k;
}

const char *const daliUp = "{C9E4E4C4-9BE6-4314-A86C-16A719B72D37}";
const char *const emergency = "{A7BA8027-CDDE-44F3-B691-17485261C51C}";
const char *const pushButton = "{C70EB734-EFDE-419F-B09F-B3FF91021A7E}";
const char *const digitalInput = "{E77B6098-2736-4B04-9778-A3169B5AF289}";
const char *const digitalOutput = "{05015E8D-1FD7-41E7-AEC1-679683048065}";

TEST(IntegrationTexts, PropertyDescriptionsByOwnerAndProperty)
{
    // The device and pin names are looked up, not spelled out, so the rows check how a text is put
    // together and survive a renamed model or pin.
    const QString device = deviceModelName(7, 0, false);
    const GpioProperties &gpio = edition().gpioProperties();
    struct Row
    {
        IntegrationPropertyKey key;
        QString input;
        QString output;
    };
    const Row rows[] = {
        {key(daliUp, 12, 3), QStringLiteral("DALI Level Up in Group 3"), QStringLiteral("DALI Group 3")},
        {key("{22BB1D1A-AA08-4F5A-A12F-EFD2D0E1859E}", 12, 15), QStringLiteral("DALI Scene in Group 15"),
         QStringLiteral("DALI Group 15")},
        {key(emergency, 12, 1), QStringLiteral("???"), QStringLiteral("???")},
        {key(emergency, 19, 0), QStringLiteral("Emergency"), QStringLiteral("Emergency")},
        {key(pushButton, 19, 2), device + QStringLiteral(" Push Button"), device},
        {key(digitalInput, 19, 2), device + QLatin1Char(' ') + gpio.inputName(2), device + QLatin1Char(' ') + gpio.inputName(2)},
        {key(digitalOutput, 19, 1), device + QLatin1Char(' ') + gpio.outputName(1),
         device + QLatin1Char(' ') + gpio.outputName(1)},
        {key(daliUp, 19, 0), QStringLiteral("???"), QStringLiteral("???")},
        {key(daliUp, 53, 0), QStringLiteral("???"), QStringLiteral("???")},
    };
    for (const Row &row : rows) {
        // Adds the expected input text to a failure message, which would otherwise not show which
        // row it came from.
        SCOPED_TRACE(row.input.toStdString());
        EXPECT_EQ(integrationInputDescription(row.key, edition()), row.input);
        EXPECT_EQ(integrationOutputDescription(row.key, edition()), row.output);
    }
}

TEST(IntegrationTexts, TransformSentences)
{
    // Each helper returns the base type, so that transforms of different kinds fit into one table
    // and reach the function the way a caller holding just the base would pass them.
    const auto pair = [](double off, double on) {
        auto d = std::make_shared<FractionPairTransformDefinition>();
        d->offLevel = off;
        d->onLevel = on;
        return std::shared_ptr<IntegrationTransformDefinition>(d);
    };
    // The sign picks the verb and the size gives the percentage: -0.1 reads "Lower ... by 10%",
    // 0.05 "Raise ... by 5%", and 0 is neither.
    const auto step = [](double value) {
        auto d = std::make_shared<FractionRaiseLowerTransformDefinition>();
        d->step = value;
        return std::shared_ptr<IntegrationTransformDefinition>(d);
    };
    const auto threshold = [](double value, bool above) {
        auto d = std::make_shared<FractionThresholdTransformDefinition>();
        d->threshold = value;
        d->above = above;
        return std::shared_ptr<IntegrationTransformDefinition>(d);
    };
    // Mode 1 picks the random sentence. The two definitions after it stay as constructed, which
    // pins the texts of an unfilled one: "Never" for the tag comparison, "no change" on both sides
    // for the scene pair.
    auto random = std::make_shared<SceneAdvanceTransformDefinition>();
    random->mode = 1;
    auto never = std::make_shared<TagEqualityTransformDefinition>();
    auto pairOfScenes = std::make_shared<ScenePairTransformDefinition>();
    // Levels are fractions shown as percentages with six significant digits, so a third reads
    // 33.3333% and 0.125 reads 12.5%. NO_CHANGE is a marker and must not be printed as a number.
    // The null row requires an empty text, not a crash.
    const std::pair<std::shared_ptr<IntegrationTransformDefinition>, const char *> rows[] = {
        {pair(0.25, FractionPairTransformDefinition::NO_CHANGE), "Toggle between 25% and no change"},
        {pair(0, 1), "Toggle between 0% and 100%"},
        {pair(1.0 / 3.0, 0.5), "Toggle between 33.3333% and 50%"},
        {step(-0.1), "Lower the current level by 10%"},
        {step(0.05), "Raise the current level by 5%"},
        {step(0), "No change"},
        {threshold(0.5, true), "When the input is above 50%"},
        {threshold(0.125, false), "When the input is below 12.5%"},
        {random, "Randomly select a different scene"},
        {std::make_shared<TagAdvanceTransformDefinition>(), "Advance to the next tag"},
        {never, "Never"},
        {std::make_shared<SceneLookupTransformDefinition>(), "Map the scene to a numbered list"},
        {std::make_shared<SceneNumberTransformDefinition>(), "Assign a number to a scene"},
        {std::make_shared<TagFractionTransformDefinition>(), "Get a level for a tag"},
        {pairOfScenes, "Toggle between no change and no change"},
        {nullptr, ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(integrationTransformDescription(row.first), QString::fromUtf8(row.second)) << row.second;
}

TEST(IntegrationTexts, FaultTextsAndLocation)
{
    // The faults are bits, and their sentences are joined by a space from the lowest bit up: 3 is
    // 1 and 2, so it reads "No input. No output." A missing input hides the missing properties, so
    // 1 | 4 gives the first sentence alone, while 4 | 8 gives both.
    const std::pair<quint32, const char *> faults[] = {
        {0, ""},
        {1, "No input."},
        {3, "No input. No output."},
        {1 | 4, "No input."},
        {4 | 8, "Missing properties. Invalid properties."},
        {8, "Invalid properties."},
    };
    for (const auto &row : faults)
        EXPECT_EQ(integrationBindingErrorText(row.first), QString::fromLatin1(row.second)) << row.first;

    // A first field of 255 marks a coordinate as not set; the zeros after it alone would not, as
    // they are also valid values.
    const GeoCoordinate unset{255, 0, 0, 0};
    const GeoCoordinate north{0, 51, 30, 0};
    const GeoCoordinate west{1, 0, 7, 0};
    // Counts the lookups, to show below that no city is sought while either coordinate is unset.
    int asked = 0;
    const CityLookup none = [&](const GeoCoordinate &, const GeoCoordinate &) {
        ++asked;
        return QString();
    };
    EXPECT_EQ(locationSummaryText(unset, west, none), QStringLiteral("The location is not set"));
    EXPECT_EQ(locationSummaryText(north, unset, none), QStringLiteral("The location is not set"));
    EXPECT_EQ(asked, 0);
    // An empty city name falls back to the coordinates, latitude first; the next check shows that
    // a found name replaces them entirely.
    EXPECT_EQ(locationSummaryText(north, west, none),
              Tarnix::coordinateText(north, Tarnix::AXIS_LATITUDE) + QStringLiteral(", ") +
                  Tarnix::coordinateText(west, Tarnix::AXIS_LONGITUDE));
    EXPECT_EQ(locationSummaryText(north, west, [](const GeoCoordinate &, const GeoCoordinate &) {
                  return QStringLiteral("London");
              }),
              QStringLiteral("London"));
}

TEST(IntegrationTexts, BindingSummaryReadsTheProjectsBinding)
{
    LumekApp &app = ShellTest::app();
    ASSERT_TRUE(app.newProject());
    const uint32_t db = uint32_t(app.project()->dbId());
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    {
        // The inner block ends the transaction before the summary is read, so the read sees a
        // committed binding.
        Archive::EditTransaction transaction(db);
        auto *binding = new IntegrationBinding;
        binding->source = key(emergency, 19, 0);
        binding->target = key(daliUp, 12, 4);
        Archive::ObjectPtr<Archive::ObjectBase> handle(binding, 0, 0);
        // Fills in id, which starts as INVALID_OBJECT and is what the summary is asked for
        // afterwards.
        Archive::addObject(IntegrationBinding::ARRAY_ID, id, handle);
        transaction.commit();
    }
    // Both ends use the input wording: the target reads "DALI Level Up in Group 4", where its
    // output text would be just "DALI Group 4".
    EXPECT_EQ(integrationBindingSummary(id, edition()), QStringLiteral("Emergency - DALI Level Up in Group 4"));
    // The new project was given a single binding, so an id 100 further on names none and must give
    // an empty text.
    EXPECT_TRUE(integrationBindingSummary(id + 100, edition()).isEmpty()) << "no such binding";
    app.setProjectModified(false);
    // Expected, not asserted, so that the pending events below are still handled here if closing
    // fails, and do not run into the next test.
    EXPECT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
}

} // namespace
