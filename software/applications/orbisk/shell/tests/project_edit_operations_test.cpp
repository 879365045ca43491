/*
 * Drives project edits through the operations, undo commands and cloud classes, then reads the
 * archive back by object id to see what was stored. The fixture opens a new project in the shared
 * application for each test and closes it afterwards, so object ids are good for one test only.
 * Direct edits run inside commit(), which wraps them in an edit transaction; undo commands are
 * pushed to the undo manager without it. Reads outside a transaction therefore see what the last
 * commit, push, undo or redo left behind. The cloud tests also check the facade's state and
 * signals, and the preference test works on stored settings that outlive the project.
 */
#include "shell_test_support.h"
#include "browser_test_project.h"

#include "orbisk/cloud/cloud_connection_change.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/commands/operations/open_period_operations.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/commands/fixture_commands.h"
#include "orbisk/commands/open_period_commands.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_engine/editor/editor.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/project_cloud_connection.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/bitvector.h"

#include <QAction>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

class ProjectEdits : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs with db still 0.
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
    }
    void TearDown() override
    {
        // The flag is cleared first so that the project, which the test has edited, is closed as
        // an unmodified one.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        // Delivers what closing has queued before the next test opens its own project in the same
        // application.
        QCoreApplication::processEvents();
    }
    // The callable runs while the transaction is open and is committed right after it. An ASSERT
    // inside the callable would leave only the lambda, and the commit would still happen.
    template <class Edit> void commit(Edit &&edit)
    {
        Archive::EditTransaction transaction(db);
        edit();
        transaction.commit();
    }
    // Wraps the newly allocated object in a handle and hands back the id that addObject fills in.
    // Call it inside commit(), as it opens no transaction of its own.
    Archive::ObjectId add(Archive::ArrayId arrayId, Archive::ObjectBase *object)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, handle, db);
        return id;
    }
    // Bound to the application that all tests share, while db belongs to the fixture object, which
    // gtest creates anew for each test.
    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
};

TEST_F(ProjectEdits, DeletingAnOpenPeriodRemovesItsEventEverywhereAndSparesAForeignSecondTag)
{
    struct Case
    {
        const char *name;
        int secondTag; // 0 a complex schedule tag, 1 missing, 2 a tag of another class
    };
    // The three rows run in one project. Each adds its own events, tag and set, so the objects of
    // an earlier row do not get in the way.
    for (const Case &row : {Case{"complex", 0}, Case{"missing", 1}, Case{"other class", 2}}) {
        SCOPED_TRACE(row.name);
        // tagId starts as 0xFFFFFFFF and keeps that value in the "missing" row, where no tag is
        // added.
        quint32 setId = 0, eventId = 0, otherEvent = 0, tagId = 0xFFFFFFFF;
        commit([&] {
            eventId = add(Lumek::SchedulingEvent::ARRAY_ID, new Lumek::SchedulingEvent);
            otherEvent = add(Lumek::SchedulingEvent::ARRAY_ID, new Lumek::SchedulingEvent);
            if (row.secondTag == 0) {
                auto *tag = new ComplexScheduleTag;
                // The event is listed twice, around another one, so removing only the first match
                // would show: {eventId, otherEvent, eventId} must end as {otherEvent}.
                tag->scheduledEventIds = {eventId, otherEvent, eventId};
                tagId = add(Tag::ARRAY_ID, tag);
            } else if (row.secondTag == 2) {
                auto *tag = new DaysOfWeekTag;
                tag->scheduledEventId = eventId;
                tagId = add(Tag::ARRAY_ID, tag);
            }
            auto *set = new OpeningTimesTagSet;
            // The tag under test has to sit in the second slot; the first holds a different id
            // that this test never looks up.
            set->tagIds = {0xFFFFFFFE, tagId};
            setId = add(TagSet::ARRAY_ID, set);
        });
        commit([&] {
            // The last value, 12345, is an event id that addOpenPeriod must ignore: the stored
            // period is expected to hold 0xFFFFFFFF instead.
            LumekOperations::addOpenPeriod(OpenPeriod{0, QTime(9, 0), 0, QTime(17, 0), 12345}, setId);
            LumekOperations::addOpenPeriod(OpenPeriod{1, QTime(9, 0), 1, QTime(17, 0), 0}, setId);
        });
        {
            const Archive::ObjectPtr<OpeningTimesTagSet> set = Archive::getObject<OpeningTimesTagSet>(setId, db);
            ASSERT_EQ(set->openPeriods.size(), 2u);
            EXPECT_EQ(set->openPeriods[0].scheduledEventId, 0xFFFFFFFFu) << "adding never assigns an event";
            EXPECT_EQ(set->openPeriods[0].closeTime, QTime(17, 0));
        }
        commit([&] {
            // Adding leaves the event unassigned, so it is written straight into the second
            // period, the one for day 1. Deleting by event id must then leave the period for day
            // 0.
            Archive::editObject<OpeningTimesTagSet>(setId, db)->openPeriods[1].scheduledEventId = eventId;
        });
        // The period is found by its event id, not by its position in the set.
        commit([&] { LumekOperations::deleteOpenPeriod(eventId, setId); });

        const Archive::ObjectPtr<OpeningTimesTagSet> set = Archive::getObject<OpeningTimesTagSet>(setId, db);
        ASSERT_EQ(set->openPeriods.size(), 1u);
        EXPECT_EQ(set->openPeriods[0].openDay, 0);
        EXPECT_FALSE(Archive::getLatestObject(Lumek::SchedulingEvent::ARRAY_ID, eventId, db).isValid());
        EXPECT_TRUE(Archive::getLatestObject(Lumek::SchedulingEvent::ARRAY_ID, otherEvent, db).isValid());
        if (row.secondTag == 0) {
            const Archive::ObjectPtr<ComplexScheduleTag> tag = Archive::getObject<ComplexScheduleTag>(tagId, db);
            EXPECT_EQ(tag->scheduledEventIds, std::vector<quint32>{otherEvent}) << "both mentions go";
        } else if (row.secondTag == 2) {
            // Read through the base class and then cast, so the check also proves that the stored
            // tag still has its old class.
            const Archive::ObjectPtr<Tag> tag = Archive::getObject<Tag>(tagId, db);
            const auto *days = dynamic_cast<const DaysOfWeekTag *>(tag.get());
            ASSERT_NE(days, nullptr) << "another class is left alone";
            EXPECT_EQ(days->scheduledEventId, 0xFFFFFFFFu) << "but forgets the event that is gone";
        }
    }
}

// The user's way: an added period with its event, deleted through the undo
// manager, comes back whole on undo and goes again on redo.
TEST_F(ProjectEdits, ADeletedOpenPeriodComesBackOnUndo)
{
    quint32 setId = 0, eventId = 0, tagId = 0;
    commit([&] {
        eventId = add(Lumek::SchedulingEvent::ARRAY_ID, new Lumek::SchedulingEvent);
        auto *tag = new ComplexScheduleTag;
        tag->scheduledEventIds = {eventId};
        tagId = add(Tag::ARRAY_ID, tag);
        auto *set = new OpeningTimesTagSet;
        set->tagIds = {0xFFFFFFFE, tagId};
        setId = add(TagSet::ARRAY_ID, set);
    });
    commit([&] {
        // Both steps share one transaction: the period just added is already at index 0 when
        // editObject fetches the set.
        LumekOperations::addOpenPeriod(OpenPeriod{2, QTime(8, 0), 2, QTime(12, 0), 0}, setId);
        Archive::editObject<OpeningTimesTagSet>(setId, db)->openPeriods[0].scheduledEventId = eventId;
    });
    // These lambdas look the objects up again on each call, so the same checks work after the
    // push, the undo and the redo.
    auto periods = [&] { return Archive::getObject<OpeningTimesTagSet>(setId, db)->openPeriods.size(); };
    auto eventKept = [&] { return Archive::getLatestObject(Lumek::SchedulingEvent::ARRAY_ID, eventId, db).isValid(); };
    auto tagEvents = [&] { return Archive::getObject<ComplexScheduleTag>(tagId, db)->scheduledEventIds; };
    ASSERT_EQ(periods(), 1u);

    QUndoStack *stack = app.engine()->undoManager()->projectStack();
    // The command takes the events as a bit set indexed by id. The size is one more than the id so
    // that its bit fits: id 5 needs 6 bits, 0 to 5.
    bitvector deleted(eventId + 1);
    deleted.set(eventId);
    // Pushing also executes the command, so the deletion is visible in the checks right below.
    ASSERT_TRUE(app.engine()->undoManager()->push(std::make_unique<DeleteOpenPeriodCommand>(deleted, qint32(setId))));
    EXPECT_EQ(periods(), 0u);
    EXPECT_FALSE(eventKept());
    EXPECT_TRUE(tagEvents().empty());

    stack->undo();
    ASSERT_EQ(periods(), 1u);
    const OpenPeriod back = Archive::getObject<OpeningTimesTagSet>(setId, db)->openPeriods[0];
    // Compares the days, times and event id in one go; the event id shows that undo restores the
    // link and not just the hours.
    EXPECT_EQ(std::make_tuple(int(back.openDay), back.openTime, int(back.closeDay), back.closeTime, back.scheduledEventId),
              std::make_tuple(2, QTime(8, 0), 2, QTime(12, 0), eventId));
    EXPECT_TRUE(eventKept());
    EXPECT_EQ(tagEvents(), std::vector<quint32>{eventId});

    stack->redo();
    EXPECT_EQ(periods(), 0u);
    EXPECT_FALSE(eventKept());
}

TEST_F(ProjectEdits, CloudConnectionChangeRunsOnlyWhenItChangesSomething)
{
    auto connection = std::make_shared<CloudConnection>();
    // The bytes c3 a4 are one letter in UTF-8. The properties keep the domain as a QString, so
    // decoding it as Latin-1 would yield two characters and fail the comparison below.
    connection->setOriginDomain(QByteArray("p\xc3\xa4rk.example"));
    connection->setApiHost(QStringLiteral("api.example"));
    connection->setSite(QStringLiteral("site-1"), QStringLiteral("Harbour"));
    // A null connection stands for removing the site, which changes nothing while none is stored.
    EXPECT_FALSE(CloudConnectionChange(nullptr, db).isEffective()) << "no site to remove";
    EXPECT_TRUE(CloudConnectionChange(connection, db).isEffective());
    commit([&] { CloudConnectionChange(connection, db).apply(); });
    {
        const Archive::ObjectPtr<ProjectProperties> properties =
            Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db);
        EXPECT_EQ(properties->cloudOriginDomain, QString::fromUtf8("p\xc3\xa4rk.example"));
        EXPECT_EQ(properties->cloudSiteId, QStringLiteral("site-1"));
        EXPECT_EQ(properties->cloudSiteName, QStringLiteral("Harbour"));
    }
    // The same site again, also through a copy: a non-ASCII domain survives the round trip.
    EXPECT_FALSE(CloudConnectionChange(connection, db).isEffective());
    // The clone is a different object with equal contents, so this holds only if the comparison
    // goes by value and not by pointer.
    EXPECT_FALSE(CloudConnectionChange(std::shared_ptr<CloudConnection>(connection->clone()), db).isEffective());
    auto otherSite = std::shared_ptr<CloudConnection>(connection->clone());
    // Only the id differs, the name is still "Harbour": a new id alone is enough to count as a
    // change.
    otherSite->setSiteId(QStringLiteral("site-2"));
    EXPECT_TRUE(CloudConnectionChange(otherSite, db).isEffective());

    // The same null change as at the start is now effective, because a site is stored.
    EXPECT_TRUE(CloudConnectionChange(nullptr, db).isEffective());
    commit([&] { CloudConnectionChange(nullptr, db).apply(); });
    EXPECT_TRUE(Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db)->cloudSiteId.isEmpty());
    EXPECT_FALSE(CloudConnectionChange(nullptr, db).isEffective()) << "the held connection is gone as well";
}

} // namespace

namespace {

TEST_F(ProjectEdits, CloudFacadeFollowsTheProjectsConnection)
{
    LumekCloudFacade &facade = *app.engine()->cloudFacade();
    EXPECT_EQ(facade.action()->text(), QStringLiteral("Configure remote site..."));
    EXPECT_EQ(facade.action()->toolTip(),
              actionToolTip(QStringLiteral("Configure remote site..."), facade.action()->shortcut(),
                            QStringLiteral("Manage connection to Tirnel Cloud or other remote portals")));
    // These expectations rely on the new project from SetUp having no site yet.
    EXPECT_EQ(facade.state(), LumekCloudFacade::NotConfigured);
    EXPECT_EQ(facade.siteName(QString()), QStringLiteral("Remote Site"));

    // A site stored in the properties, its domain outside ASCII.
    auto stored = std::make_shared<CloudConnection>();
    stored->setOriginDomain(QByteArray("p\xc3\xa4rk.example"));
    stored->setApiHost(QStringLiteral("api.example"));
    stored->setSite(QStringLiteral("site-1"), QStringLiteral("Harbour"));
    commit([&] { CloudConnectionChange(stored, db).apply(); });
    // Created after the site is stored, so the spy records only what loading the project emits.
    QSignalSpy changed(&facade, &LumekCloudFacade::connectedToSiteChanged);
    commit([&] {
        const Archive::ObjectPtr<Archive::ObjectBase> record =
            Archive::editObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, db);
        // Empties the record's connection and leaves the site in the properties alone, so
        // loadProject has to rebuild the connection from those. The cast to a reference throws if
        // the record has another type.
        dynamic_cast<ProjectCloudConnection &>(*record).connection.reset();
        facade.loadProject(db);
    });
    ASSERT_NE(facade.connection(), nullptr);
    EXPECT_EQ(facade.connection()->originDomain(), QByteArray("p\xc3\xa4rk.example"));
    EXPECT_EQ(facade.connection()->siteId(), QStringLiteral("site-1"));
    EXPECT_EQ(facade.state(), LumekCloudFacade::NotAuthenticated) << "a site without a login";
    EXPECT_EQ(facade.deviceDiscovery(), nullptr);
    // Loading may emit more than once, so only the last value counts; the ASSERT keeps last() from
    // being called on an empty list.
    ASSERT_GE(changed.count(), 1);
    EXPECT_FALSE(changed.last().at(0).toBool());
    EXPECT_FALSE(CloudConnectionChange(std::shared_ptr<CloudConnection>(facade.connection()->clone()), db).isEffective())
        << "the record shares the facade's connection";
    // The name is the connection's only for its own site.
    EXPECT_EQ(facade.siteName(QStringLiteral("site-2")), QStringLiteral("Remote Site"));

    // Drops the signals from loading, so the count of exactly one below belongs to unloadProject.
    changed.clear();
    facade.unloadProject();
    EXPECT_EQ(facade.connection(), nullptr);
    ASSERT_EQ(changed.count(), 1) << "false even when it was false";
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    // Loads the project again so that the facade is not left unloaded when TearDown closes it.
    commit([&] { facade.loadProject(db); });
}

// Whether an upload goes on to the controller is the user's own setting: on
// unless stored off, and what the facade sets a restarted program reads.
TEST_F(ProjectEdits, TheTransferAfterUploadPreferenceIsTheUsersStoredOne)
{
    LumekCloudFacade &facade = *app.engine()->cloudFacade();
    const QString key = QStringLiteral("Preference/Cloud/TransferProjectAfterUpload");
    VersionedSettings &settings = VersionedSettings::instance();
    // An invalid QVariant means that nothing was stored; the end of the test uses this to choose
    // between writing back and removing.
    const QVariant before = settings.value(key, QVariant(), false);
    // The rows run in order on the same key. "stored off" follows "set on", so its false has to
    // replace a stored true.
    const struct
    {
        const char *what;
        std::function<void()> store;
        bool transfer;
    } cases[] = {
        {"nothing stored", [&] { settings.remove(key, false); }, true},
        {"set off", [&] { facade.setTransferProjectAfterUpload(false); }, false},
        {"set on", [&] { facade.setTransferProjectAfterUpload(true); }, true},
        {"stored off", [&] { settings.setValue(key, false); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.store();
        // Built after the value is stored, so it reads the settings afresh as a newly started
        // program would.
        LumekPreferences restarted;
        EXPECT_EQ(restarted.value(LumekPreferences::TransferProjectAfterUpload).toBool(), c.transfer);
        // The row's name decides whether this check runs: "set off" and "set on" match the prefix,
        // "stored off" and "nothing stored" do not. Keep that in mind when renaming rows.
        if (QLatin1String(c.what).startsWith(QLatin1String("set "))) {
            EXPECT_EQ(facade.transferProjectAfterUpload(), c.transfer) << "the running program reads its own value";
        }
    }
    // Must come before the restore: the setter stores its value too and would otherwise overwrite
    // the one put back. The loop uses only EXPECT, so a failed row still reaches this cleanup.
    facade.setTransferProjectAfterUpload(true);
    if (before.isValid())
        settings.setValue(key, before);
    else
        settings.remove(key, false);
}

} // namespace

// The fixture page's Delete takes the selected fixtures out of the selection
// with their elements, which the live editor reads: no selected element
// names a fixture that is gone. Undo brings the fixtures back unselected.
TEST_F(ProjectEdits, DeletingSelectedFixturesLeavesNoneOfTheirElementsSelected)
{
    std::vector<Archive::ObjectId> fixtures;
    commit([&] { fixtures = ShellTest::addBrowserFixtures(db); });
    QCoreApplication::processEvents();
    LumekAppEngine *engine = app.engine();
    LumekSelectionManager *selection = engine->selectionManager();
    // Gives a fixture's elements as a bit set indexed by element id. The size of 4000 is used for
    // the selections below as well, so the sets can be combined bit by bit.
    const auto elementsOf = [&](Archive::ObjectId fixture) {
        bitvector elements(4000);
        for (quint32 element : Archive::getObject<Fixture>(fixture, db)->elementIds())
            elements.setBit(element, true);
        return elements;
    };
    // Collected before the deletion, since the element ids can no longer be read from a fixture
    // that is gone.
    const bitvector gone = elementsOf(fixtures[1]) | elementsOf(fixtures[3]);
    const bitvector kept = elementsOf(fixtures[0]);
    // With no elements in this set, the later checks that none of them is selected would pass
    // without proving anything.
    ASSERT_TRUE(gone.any());
    // Replace drops whatever was selected before; the two Add calls extend it to three fixtures.
    selection->selectFixture(fixtures[1], SelectionManager::Replace);
    selection->selectFixture(fixtures[3], SelectionManager::Add);
    selection->selectFixture(fixtures[0], SelectionManager::Add);
    // Only the two of the hall go: the third stays selected with its elements.
    bitvector two(2000);
    // The command takes fixture ids as bits, so this set is indexed by fixture and not by element
    // like the ones above.
    two.setBit(fixtures[1], true);
    two.setBit(fixtures[3], true);
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<DeleteFixturesCommand>(two, engine)));
    QCoreApplication::processEvents();
    bitvector selected = selection->selection(FixtureElement::ARRAY_ID);
    selected.resize(4000, false);
    EXPECT_FALSE((selected & gone).any()) << "elements of deleted fixtures stay selected";
    // Equal counts mean that no kept element was lost: with 3 kept elements, one dropped from the
    // selection would give 2 against 3.
    EXPECT_EQ((selected & kept).count(), kept.count()) << "the remaining fixture keeps its elements";
    // The editor may not exist, in which case only the selection manager is checked.
    if (const Editor *editor = Editor::instance()) {
        bitvector edited = editor->dmxSelection();
        edited.resize(4000, false);
        EXPECT_FALSE((edited & gone).any()) << "the live editor edits elements that are gone";
    }
    // Undo must bring both fixtures back under their old ids, as the lookups below use the ids
    // from before the deletion.
    engine->undoManager()->projectStack()->undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Archive::getObject<Fixture>(fixtures[1], db));
    EXPECT_TRUE(Archive::getObject<Fixture>(fixtures[3], db));
}
