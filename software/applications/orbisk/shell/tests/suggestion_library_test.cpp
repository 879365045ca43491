/*
 * Drives the app engine's suggestion list through feature switches, completion signals and ignore
 * flags, and checks its rows, the roles they answer and the sorted view over them. Each test
 * starts on a new project with both features on Auto and reads rows back as UUID text, so a row
 * number stands for a place in the full list only while nothing is hidden. Ignore flags live in
 * the settings, not in the project, and the feature switches are never committed, so the teardown
 * takes both back before it closes the project.
 */
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/walkthrough/suggestion_library.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/guidance/suggestions.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_engine/appengine/gui_features_manager.h"

#include "lx_objects/gui_features.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/software_version.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

LumekAppEngine &suggestionEngine() { return *ShellTest::app().engine(); }

// Declared in the order the full list shows them: addFixture is row 0, addSpace row 2, addTag row
// 3, scheduleEvent row 6. The text keeps braces and lower-case digits because it is compared with
// QUuid::toString(), which writes that form.
const char *const addFixture = "{6e33e16a-fbc7-4fa9-b50f-514facd9c4f0}";
const char *const patchFixture = "{d6975a1a-ed8a-4599-b481-4b1c555dad7f}";
const char *const addSpace = "{9b40399f-475f-4274-a120-0d1c12f40739}";
const char *const addTag = "{5473cba8-0ae5-49a2-a84c-251bcd5476c9}";
const char *const addScene = "{43a1b26c-a128-483b-a7ed-911b59e360eb}";
const char *const tagScene = "{f6b89c0e-5ae8-4c70-91bb-c2ce67fafa2a}";
const char *const scheduleEvent = "{3239410e-9da5-4fa2-8c60-70c1c3264f5b}";

class Suggestions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::app().newProject());
        library = suggestionEngine().suggestionLibrary();
        // With both features on Auto all seven suggestions are listed, which the fixed row numbers
        // in the tests rely on.
        features(GuiFeatures::Auto, GuiFeatures::Auto);
    }
    void TearDown() override
    {
        // These are the two suggestions the tests ignore. Closing the project does not reset a
        // flag kept in the settings, so one left true would start the next test with an ignored
        // row.
        for (const char *uuid : {addFixture, addSpace})
            library->setIgnoredLocally(QUuid(QLatin1String(uuid)), false);
        // features() hands the manager a record that is never stored, so the manager has to load
        // its own again.
        suggestionEngine().guiFeaturesManager()->reload();
        LumekApp &app = ShellTest::app();
        if (app.project() && app.project()->dbId() >= 0) {
            // Clearing the modified flag first leaves the close no unsaved changes to deal with.
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
    }
    // Switches the two features the list follows, as a committed record would.
    void features(int tags, int scheduling)
    {
        // Starts from the stored record when there is one, so the features not named here keep
        // their values. Only the copy is changed and handed over, which moves the rows without an
        // edit or an undo step.
        const Archive::ObjectPtr<GuiFeatures> stored(
            Archive::getObject(0, GuiFeatures::OBJECT_ID, Archive::currentDatabaseId()));
        GuiFeatures record = stored ? *stored : GuiFeatures();
        record.setFeature(SuggestionLibrary::TagsFeature, tags);
        record.setFeature(SuggestionLibrary::SchedulingFeature, scheduling);
        suggestionEngine().guiFeaturesManager()->recompute(record);
    }
    std::vector<std::string> uuids() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < library->rowCount(); ++row)
            rows.push_back(library->index(row).data(SuggestionLibrary::UuidRole).toUuid().toString().toStdString());
        return rows;
    }
    SuggestionState state(int row) const
    {
        return library->index(row).data(SuggestionLibrary::StateRole).value<SuggestionState>();
    }
    SuggestionLibrary *library = nullptr;
};

TEST_F(Suggestions, RowsFollowTheTagsAndSchedulingFeatures)
{
    QAbstractItemModelTester tester(library, QAbstractItemModelTester::FailureReportingMode::Warning);
    struct Case
    {
        int tags, scheduling;
        std::vector<std::string> rows;
    };
    // Auto lists what Enabled lists. Tags disabled drops addTag and tagScene but keeps addScene;
    // scheduling disabled drops scheduleEvent alone. Each case starts from the rows of the one
    // before, so rows are removed first and the two tag rows come back in the last.
    const std::vector<Case> cases = {
        {GuiFeatures::Auto, GuiFeatures::Enabled,
         {addFixture, patchFixture, addSpace, addTag, addScene, tagScene, scheduleEvent}},
        {GuiFeatures::Disabled, GuiFeatures::Auto, {addFixture, patchFixture, addSpace, addScene, scheduleEvent}},
        {GuiFeatures::Disabled, GuiFeatures::Disabled, {addFixture, patchFixture, addSpace, addScene}},
        {GuiFeatures::Enabled, GuiFeatures::Disabled, {addFixture, patchFixture, addSpace, addTag, addScene, tagScene}},
    };
    for (const Case &c : cases) {
        features(c.tags, c.scheduling);
        EXPECT_EQ(uuids(), c.rows) << c.tags << " " << c.scheduling;
    }
    features(GuiFeatures::Auto, GuiFeatures::Auto);
    EXPECT_EQ(library->index(0).data().toString(), "Add a fixture");
    EXPECT_EQ(library->index(3).data().toString(), "Add a tag set");
    EXPECT_EQ(library->index(6).data().toString(), "Schedule an event");
    EXPECT_EQ(library->index(0).data(SuggestionLibrary::StateRole).userType(), qMetaTypeId<SuggestionState>());
    EXPECT_FALSE(library->index(0).data(264).isValid());
    // The walkthrough while it is available.
    const QUuid walkthrough(QStringLiteral("{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"));
    // Where the walkthrough is not available the row must answer a null id, so the check holds
    // either way.
    EXPECT_EQ(library->index(0).data(SuggestionLibrary::WalkthroughRole).toUuid(),
              suggestionEngine().walkthroughLibrary()->isAvailable(walkthrough) ? walkthrough : QUuid());
}

TEST_F(Suggestions, ACompletionChangeAnnouncesItsRowStateOnly)
{
    QSignalSpy changed(library, &QAbstractItemModel::dataChanged);
    const QModelIndex third = library->index(3);
    ASSERT_TRUE(library->suggestionAt(3));
    // Seven rows end at index 6, so 7 is one past the last and gives null.
    EXPECT_FALSE(library->suggestionAt(7));
    // Emitted by hand, with nothing really completed, so only the forwarding is tested: both
    // corners of the announced range are row 3.
    emit library->suggestionAt(3)->completeChanged(true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), third);
    EXPECT_EQ(changed[0][1].toModelIndex(), third);
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{SuggestionLibrary::StateRole});
}

TEST_F(Suggestions, LocalIgnoreFlagsLiveInTheSettingsAndSortLast)
{
    const QUuid space{QLatin1String(addSpace)};
    const QString key = SuggestionLibrary::settingsKey(space);
    EXPECT_EQ(key, QStringLiteral("Suggestion/{9b40399f-475f-4274-a120-0d1c12f40739}/Ignored"));
    // A value stored by another instance on the same settings file before the
    // project opened; a suggestion without a value starts not ignored.
    {
        VersionedSettings other{SoftwareVersion()};
        other.setValue(key, true);
    }
    // The list was filled before the other instance wrote the value, so it is emptied and loaded
    // again to read it.
    library->unloadProject();
    EXPECT_EQ(library->rowCount(), 0);
    features(GuiFeatures::Disabled, GuiFeatures::Auto);
    EXPECT_EQ(library->rowCount(), 0) << "no project: a feature switch fills nothing";
    features(GuiFeatures::Auto, GuiFeatures::Auto);
    library->loadProject();
    ASSERT_EQ(library->rowCount(), 7);
    EXPECT_EQ(state(2), SuggestionIgnored);
    EXPECT_TRUE(library->index(2).data(SuggestionLibrary::IgnoredLocallyRole).toBool());
    EXPECT_FALSE(library->index(0).data(SuggestionLibrary::IgnoredLocallyRole).toBool());
    EXPECT_EQ(state(0), SuggestionOpen);

    QSignalSpy changed(library, &QAbstractItemModel::dataChanged);
    library->setIgnoredLocally(QUuid::createUuid(), true);
    EXPECT_EQ(changed.count(), 0) << "no such suggestion";
    library->setIgnoredLocally(QUuid(QLatin1String(addFixture)), true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    // Read through a fresh settings object with false as the fallback, so a true can only come
    // from what was written.
    EXPECT_TRUE(VersionedSettings(SoftwareVersion()).value(SuggestionLibrary::settingsKey(QUuid(QLatin1String(addFixture))), false).toBool());

    // Open rows first in their order, the ignored ones last.
    SuggestionSortModel sorted(library);
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<std::string> order;
    for (int row = 0; row < sorted.rowCount(); ++row)
        order.push_back(sorted.index(row, 0).data(SuggestionLibrary::UuidRole).toUuid().toString().toStdString());
    // addSpace was ignored before addFixture, yet comes after it: ignored rows keep the order of
    // the list, not the order in which they were ignored.
    EXPECT_EQ(order, (std::vector<std::string>{patchFixture, addTag, addScene, tagScene, scheduleEvent, addFixture,
                                               addSpace}));

    library->setIgnoredLocally(space, false);
    // The fallback is true here, so a key that was merely removed would fail the check.
    EXPECT_FALSE(VersionedSettings(SoftwareVersion()).value(key, true).toBool()) << "false is written";
    EXPECT_EQ(state(2), SuggestionOpen);
}

} // namespace
