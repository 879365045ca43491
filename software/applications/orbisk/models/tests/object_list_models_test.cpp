// The object list models and their proxies over a real project: rows follow
// real commits as the engine routes them, renames go through the real undo
// manager, and Qt's model tester watches every model during the edits.

#include "list_models_support.h"

#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/shell/integration_texts.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/display_names.h"
#include "lx_objects/integrations/integration_binding.h"

#include "tarnix_core/archive/database.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;

// Walks column 0 from the top and asks for each row's id, so the result holds both membership and
// order. It takes the abstract base, so the same helper reads a source model or a proxy, and for a
// proxy the ids come out in proxy order.
std::vector<uint> idsOf(const QAbstractItemModel &model)
{
    std::vector<uint> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.push_back(model.index(row, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt());
    return ids;
}

// Same walk as idsOf, but over the display role, for checks where the visible text decides the
// order.
QStringList textsOf(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, 0).data().toString();
    return texts;
}

// Adds one helper to the shared project fixture: a removal that goes through a real commit, so
// routed models hear of it as they would of an edit.
class ObjectListModels : public ListModelProject
{
protected:
    // All ids go in a single commit. The run test depends on this: separate commits would reach
    // the model one by one, and neighbouring rows could not be reported as one removal.
    void remove(Archive::ArrayId array, const std::vector<ObjectId> &ids)
    {
        committed([&] {
            Archive::Database &database = Archive::Database::find(db);
            for (const ObjectId id : ids)
                database.removeObject(array, database.editObject(array, id));
        });
    }
};

TEST_F(ObjectListModels, RowsFollowReloadAdditionsAndRemovalsInRuns)
{
    std::vector<ObjectId> fixtures;
    for (int i = 0; i < 6; ++i)
        fixtures.push_back(addFixture(models[0], QStringLiteral("F%1").arg(i)));
    // The model gets the services at construction but has no rows until reload, which comes after
    // the route is in place.
    LumekItemModels::Fixtures model(&services);
    // In Fatal mode the tester aborts on the first broken model rule, such as a row count that
    // disagrees with the signals. It has to exist before the edits to see them.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The sorted proxy has no order check of its own here. It sits on the model so that its tester
    // also sees every insertion and removal after being mapped through a dynamic sort.
    SpaceChildSortModel sorted;
    sorted.setSourceModel(&model);
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    QAbstractItemModelTester sortedTester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // This handler is the link between commits and rows: the model is changed by the applyChanges
    // call in it. The lambda holds the model by reference, so the model must outlive any commit
    // that is routed to it.
    route<Fixture>([&](const ArrayChanges<Fixture> &changes) { model.applyChanges(changes); });

    model.reload();
    ASSERT_EQ(idsOf(model), std::vector<uint>(fixtures.begin(), fixtures.end()));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("F0"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // The tests below use role numbers directly, so this pins 257 to the name that views look it
    // up by.
    EXPECT_EQ(model.roleNames().value(257), QByteArray("objectId"));
    EXPECT_EQ(model.flags(model.index(0, 0)),
              Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsEditable |
                  Qt::ItemIsDragEnabled);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_FALSE(model.index(0, 0).data(258).value<QColor>().isValid()) << "no space";
    // A fixture placed in no space answers with the largest 32-bit value as its space order.
    // Compared as an unsigned number, that sorts behind any real order.
    EXPECT_EQ(model.index(0, 0).data(259).toUInt(), 0xFFFFFFFFu);

    // Rows 1, 2 and 5 of six: two removals, the second shifted down.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    remove(Fixture::ARRAY_ID, {fixtures[1], fixtures[2], fixtures[5]});
    ASSERT_EQ(removed.count(), 2);
    // Argument 0 of the signal is the parent index; arguments 1 and 2 are the first and last row
    // of the run. Rows 1 and 2 are neighbours, so they share one signal.
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 2);
    // The last fixture stood at row 5. With two rows above it already gone it is at 5 - 2 = 3 when
    // its own removal is announced, so the expected rows are 3 to 3 and not 5 to 5.
    EXPECT_EQ(removed[1][1].toInt(), 3);
    EXPECT_EQ(removed[1][2].toInt(), 3);
    EXPECT_EQ(idsOf(model), (std::vector<uint>{fixtures[0], fixtures[3], fixtures[4]}));

    // One commit's additions in one insertion, at the end whatever their ids.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Declared outside the lambda because the ids are needed after the commit has ended.
    ObjectId a = 0, b = 0;
    committed([&] {
        a = VastelOperations::newFixture(models[0])->objectId();
        b = VastelOperations::newFixture(models[0])->objectId();
    });
    ASSERT_EQ(inserted.count(), 1);
    // Three rows were left, at 0 to 2, so the two new ones take 3 and 4.
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(inserted[0][2].toInt(), 4);
    EXPECT_EQ(idsOf(model), (std::vector<uint>{fixtures[0], fixtures[3], fixtures[4], a, b}));

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    QSignalSpy refreshed(&model, &QAbstractItemModel::dataChanged);
    // With no rows there is no valid first or last index to put into dataChanged, so refreshRole
    // has to stay silent here.
    model.refreshRole(258);
    EXPECT_EQ(refreshed.count(), 0) << "no rows, nothing to repaint";
}

// Follows a rename along its whole path: setData pushes a command, the command commits, the routed
// change reaches applyChanges, and the row reports new data. Undo comes back the same way, so the
// row text is read again after it.
TEST_F(ObjectListModels, RenameIsOneUndoableCommandAndTheRowFollowsTheCommit)
{
    const ObjectId fixture = addFixture(models[0], QStringLiteral("Wash"));
    LumekItemModels::Fixtures model(&services);
    model.reload();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    route<Fixture>([&](const ArrayChanges<Fixture> &changes) { model.applyChanges(changes); });
    // Kept across all the edits below. That works because a rename changes data and neither moves
    // nor resets rows; a reload would make this index stale.
    const QModelIndex row = model.index(0, 0);

    // Three refusals: the same name, a role other than edit, and an invalid index. Each returns
    // false and must leave the stack at zero, or the user would get undo steps that do nothing.
    EXPECT_FALSE(model.setData(row, QStringLiteral("Wash"), Qt::EditRole)) << "unchanged";
    EXPECT_FALSE(model.setData(row, QStringLiteral("Spot"), Qt::DisplayRole)) << "only the edit role";
    EXPECT_FALSE(model.setData(QModelIndex(), QStringLiteral("Spot"), Qt::EditRole));
    EXPECT_EQ(undo.projectStack()->count(), 0);

    // Set up after the refused calls, so the count of 1 below belongs to the successful rename
    // alone.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model.setData(row, QStringLiteral("Spot"), Qt::EditRole));
    ASSERT_EQ(undo.projectStack()->count(), 1);
    EXPECT_EQ(undo.projectStack()->text(0), QStringLiteral("Set fixture name"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(row.data().toString(), QStringLiteral("Spot"));
    EXPECT_EQ(row.data(Qt::EditRole).toString(), QStringLiteral("Spot"));

    // An empty name shows the default display name; the own name is empty.
    ASSERT_TRUE(model.setData(row, QString(), Qt::EditRole));
    EXPECT_EQ(row.data(Qt::EditRole).toString(), QString());
    EXPECT_EQ(row.data().toString(), DisplayNames::fixtureName(qint32(fixture)));

    // Two renames succeeded, so two steps are needed: the first undo takes the empty name back to
    // Spot, the second takes Spot back to Wash.
    undo.projectStack()->undo();
    undo.projectStack()->undo();
    EXPECT_EQ(row.data().toString(), QStringLiteral("Wash"));
    EXPECT_EQ(Archive::getObject<Fixture>(fixture, db)->name(), QStringLiteral("Wash"));
}

// No route is set up in this test, so the rows are not fed the commits. The checks therefore look
// at the undo stack and, for the station, at the archive instead of the row text.
TEST_F(ObjectListModels, EveryRenamableListUsesItsOwnUndoText)
{
    const ObjectId scene = addScene(spaces[0], Scene::Static, 3, QStringLiteral("Evening"));
    const ObjectId station = addStation(spaces[0], QStringLiteral("Lobby"));
    LumekItemModels::Stations stations(&services);
    SceneModel scenes(&services);
    SpaceModel spaceModel(&services);
    stations.reload();
    scenes.reload();
    spaceModel.reload();
    // Asserts that the new station and scene are the sole rows, which makes index(0, 0) in the
    // loop below the intended object.
    ASSERT_EQ(idsOf(stations), std::vector<uint>{station});
    ASSERT_EQ(idsOf(scenes), std::vector<uint>{scene});
    struct Case
    {
        // The base class pointer lets one loop drive all three lists through the same setData
        // call.
        LumekObjectListModel *model;
        const char *undoText;
    };
    for (const Case &c : {Case{&stations, "Set station name"}, Case{&scenes, "Set scene name"},
                          Case{&spaceModel, "Set space name"}}) {
        SCOPED_TRACE(c.undoText);
        // The stack counts from zero, so the old count is also the index of the command pushed
        // next: with one command present, the new one is text(1).
        const int before = undo.projectStack()->count();
        ASSERT_TRUE(c.model->setData(c.model->index(0, 0), QStringLiteral("Renamed"), Qt::EditRole));
        ASSERT_EQ(undo.projectStack()->count(), before + 1);
        EXPECT_EQ(undo.projectStack()->text(before), QString::fromLatin1(c.undoText));
    }
    EXPECT_EQ(Archive::getObject<Station>(station, db)->name(), QStringLiteral("Renamed"));
}

// Checks what a scene row answers per role, then that a signal from the services repaints just the
// affected row and role.
TEST_F(ObjectListModels, SceneRolesAndTheOffScene)
{
    const ObjectId off = addScene(spaces[0], Scene::Off, 0);
    const ObjectId evening = addScene(spaces[0], Scene::Static, 7, QStringLiteral("Evening"));
    // The services' answers are filled in before the model is built, so its first reads already
    // find them.
    services.states[evening] = 1;
    services.colours[spaces[0]] = QColor(Qt::red);
    services.orders[spaces[0]] = 4;
    SceneModel model(&services);
    model.reload();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Rows are looked up by id, so the test does not depend on the order in which reload lists the
    // scenes.
    const QModelIndex offRow = model.index(model.rowOf(off), 0);
    const QModelIndex eveningRow = model.index(model.rowOf(evening), 0);

    EXPECT_EQ(offRow.data().toString(), QStringLiteral("Off"));
    // Role 260 is 1 for the Off scene and 0 for others. As a sort key between the space order and
    // the scene number, it moves Off behind the other scenes of its space.
    EXPECT_EQ(offRow.data(260), QVariant(int(1)));
    EXPECT_EQ(eveningRow.data(260), QVariant(int(0)));
    EXPECT_FALSE(model.flags(offRow) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(eveningRow) & Qt::ItemIsEditable);
    EXPECT_EQ(eveningRow.data(261).toUInt(), 7u);
    EXPECT_EQ(eveningRow.data(258).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(eveningRow.data(259).toUInt(), 4u);
    const QVariant state = eveningRow.data(262);
    // The state is handed out as its own registered type of one byte and not as an int. Code that
    // reads the role must ask the variant for that type.
    EXPECT_STREQ(state.typeName(), "PlaybackAPI::SceneState");
    EXPECT_EQ(QMetaType::sizeOf(state.userType()), 1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    emit services.sceneStateChanged(evening, 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), eveningRow);
    // The third argument names the changed roles. Listing 262 alone lets a view skip the name,
    // colour and icon when a scene merely starts or stops.
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{262});
    emit services.sceneStateChanged(149, 1);
    EXPECT_EQ(changed.count(), 1) << "a scene without a row signals nothing";

    // The services' fields are set before the signal goes out, so a slot that asks the services
    // while handling it finds the new item.
    services.mouseArray = Scene::ARRAY_ID;
    services.mouseObject = evening;
    emit services.itemUnderMouseChanged(Scene::ARRAY_ID, evening);
    // One more signal, from 1 to 2: the row now under the mouse is repainted for role 263, and the
    // Off row gets none.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][2].value<QVector<int>>(), QVector<int>{263});
    EXPECT_TRUE(eveningRow.data(263).toBool());
    EXPECT_FALSE(offRow.data(263).toBool());
}

TEST_F(ObjectListModels, SpaceIconsAreRebuiltOnlyForColourAndThemeChanges)
{
    SpaceModel model(&services);
    model.reload();
    route<Space>([&](const ArrayChanges<Space> &changes) { model.applyChanges(changes); });
    const ObjectId space = spaces[1];
    const QModelIndex row = model.index(model.rowOf(space), 0);
    // QIcon's cache key identifies the icon's content, so equal keys show that the same icon was
    // handed out and a different key shows a rebuild.
    const qint64 first = row.data(Qt::DecorationRole).value<QIcon>().cacheKey();
    EXPECT_EQ(row.data(Qt::DecorationRole).value<QIcon>().cacheKey(), first) << "cached";

    committed([&] { Archive::editObject<Space>(space, db)->setName(QStringLiteral("Hall")); });
    EXPECT_EQ(row.data().toString(), QStringLiteral("Hall"));
    EXPECT_EQ(row.data(Qt::DecorationRole).value<QIcon>().cacheKey(), first) << "a rename keeps the icon";

    // Unlike the name, the colour is drawn into the icon, so this commit must drop the cached one.
    // Keeping it would leave the old colour on screen.
    committed([&] { Archive::editObject<Space>(space, db)->colour = 0xFF00FF00; });
    const qint64 second = row.data(Qt::DecorationRole).value<QIcon>().cacheKey();
    EXPECT_NE(second, first);
    // The colour stays the same here, so a new key on the next read can come from nothing but the
    // emptied cache.
    model.clearIconCache();
    EXPECT_EQ(model.cachedIconCount(), 0u);
    EXPECT_NE(row.data(Qt::DecorationRole).value<QIcon>().cacheKey(), second);
}

// Covers the text for each combination of problem bits, then the signal, which reports a change of
// hasProblems and not each change of a binding.
TEST_F(ObjectListModels, BindingProblemsAndTheirSignal)
{
    struct Case
    {
        int flags;
        const char *text;
    };
    // The flags are bits and their texts are joined in bit order: 3 is 1 + 2 and 12 is 4 + 8. For
    // 5, which is 1 + 4, the missing end is named alone, as the property problem is left out when
    // an end is missing.
    for (const Case &c : {Case{1, "No input."}, Case{2, "No output."}, Case{3, "No input. No output."},
                          Case{4, "Missing properties."}, Case{8, "Invalid properties."},
                          Case{12, "Missing properties. Invalid properties."}, Case{5, "No input."},
                          Case{0, ""}})
        EXPECT_EQ(integrationBindingErrorText(c.flags), QString::fromLatin1(c.text)) << c.flags;

    // The model gets its end names from this function. Fixed answers make the row text
    // predictable: a binding whose two keys are invalid must read "none - none".
    LumekItemModels::IntegrationBindings model([](const IntegrationPropertyKey &key) {
        return key.isValid() ? QStringLiteral("end") : QStringLiteral("none");
    });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // This model takes the untyped change signal, so it is routed by array id and not through the
    // typed route used for the other lists.
    routeSignal(IntegrationBinding::ARRAY_ID, [&](const Archive::ArrayChangeSignal &signal) { model.applyChanges(signal); });
    QSignalSpy errors(&model, &LumekItemModels::IntegrationBindings::bindingErrorsChanged);
    model.reload();
    EXPECT_FALSE(model.hasProblems());
    EXPECT_EQ(errors.count(), 0);

    // A binding with neither end has problems 1 and 2.
    ObjectId binding = 0;
    committed([&] { binding = addObject(IntegrationBinding::ARRAY_ID, new IntegrationBinding); });
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("none - none"));
    EXPECT_TRUE(model.hasProblems());
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(model.index(0, 0).data(258), QVariant(false));
    EXPECT_EQ(model.index(0, 0).data(259).toString(), QStringLiteral("No input. No output."));

    // Another problem change that keeps hasProblems signals nothing; the
    // last problem going away signals once.
    committed([&] { addObject(IntegrationBinding::ARRAY_ID, new IntegrationBinding); });
    EXPECT_EQ(errors.count(), 1);
    // Both faulty bindings go in one commit. hasProblems turns from true to false once, so the
    // count rises from 1 to 2.
    committed([&] {
        Archive::Database &database = Archive::Database::find(db);
        for (Archive::ObjectIterator<Archive::ObjectBase> it(Archive::objects(IntegrationBinding::ARRAY_ID, db));
             it.next();)
            database.removeObject(IntegrationBinding::ARRAY_ID, database.editObject(IntegrationBinding::ARRAY_ID,
                                                                                     it->objectId()));
    });
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasProblems());
    EXPECT_EQ(errors.count(), 2);
    // Nothing is left and no problem is present, so clearing changes no state and must not signal.
    model.clear();
    EXPECT_EQ(errors.count(), 2);
    (void)binding;
}

TEST_F(ObjectListModels, SortKeysPutNoOrderLastAndTheOffSceneAfterItsSpace)
{
    // The second space gets the lower order, so its scene has to come first although it was added
    // later.
    services.orders[spaces[0]] = 1;
    services.orders[spaces[1]] = 0;
    const ObjectId off0 = addScene(spaces[0], Scene::Off, 0);
    const ObjectId b0 = addScene(spaces[0], Scene::Static, 2, QStringLiteral("B"));
    const ObjectId a0 = addScene(spaces[0], Scene::Static, 1, QStringLiteral("A"));
    const ObjectId s1 = addScene(spaces[1], Scene::Static, 9, QStringLiteral("Z"));
    const ObjectId loose = addScene(Archive::INVALID_OBJECT, Scene::Static, 0, QStringLiteral("Loose"));
    SceneModel model(&services);
    model.reload();
    SpaceChildSortModel sorted;
    // The three roles are compared in turn: space order, Off flag, scene number. The scene number
    // decides within a space, once the flag is equal.
    sorted.setRoles(259, 260, 261);
    sorted.setSourceModel(&model);
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // As keys: s1 is (0, 0, 9), a0 (1, 0, 1), b0 (1, 0, 2) and off0 (1, 1, 0). Off has the lowest
    // number, and it is the flag that keeps it behind the others. The loose scene has no space
    // order and ends up last.
    EXPECT_EQ(idsOf(sorted), (std::vector<uint>{s1, a0, b0, off0, loose}));

    // Equal keys fall back to the display text.
    SpaceChildSortModel byText;
    // A role of -1 leaves that key out, and the third repeats the first, so the three scenes of
    // the first space tie completely. mid(1, 3) cuts out those three, past s1 at the front and the
    // loose scene at the end.
    byText.setRoles(259, -1, 259);
    byText.setSourceModel(&model);
    byText.sort(0);
    EXPECT_EQ(textsOf(byText).mid(1, 3), (QStringList{"A", "B", "Off"}));

    SceneFilterModel filter;
    filter.setSourceModel(&model);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Counts layout changes, removals and insertions together: the test cares whether the filter
    // did anything, not which signal it chose.
    int signalled = 0;
    QObject::connect(&filter, &QAbstractItemModel::layoutChanged, [&] { ++signalled; });
    QObject::connect(&filter, &QAbstractItemModel::rowsRemoved, [&] { ++signalled; });
    QObject::connect(&filter, &QAbstractItemModel::rowsInserted, [&] { ++signalled; });
    filter.setFilterObject(-1);
    EXPECT_EQ(signalled, 0) << "an empty filter stays untouched";
    EXPECT_EQ(filter.rowCount(), 5);
    buildIndex();
    filter.setFilterObject(qint32(spaces[1]));
    EXPECT_EQ(idsOf(filter), std::vector<uint>{s1});
    filter.setFilterObject(qint32(spaces[0]));
    filter.setShowOffScene(false);
    // This filter does not sort, so the rows keep the source order, in which b0 was added before
    // a0.
    EXPECT_EQ(idsOf(filter), (std::vector<uint>{b0, a0})) << "the Off scene goes even though its id is in the filter";
    EXPECT_TRUE(filter.indexOf(a0).isValid());
    EXPECT_FALSE(filter.indexOf(s1).isValid());
    // Both settings are lifted again to show that they leave nothing behind: all five scenes
    // return.
    filter.setShowOffScene(true);
    filter.setFilterObject(-1);
    EXPECT_EQ(filter.rowCount(), 5);
    EXPECT_GT(signalled, 0);
}

TEST_F(ObjectListModels, FixtureAndSpaceFiltersAndTheAllRow)
{
    std::vector<ObjectId> fixtures;
    for (int i = 0; i < 3; ++i)
        fixtures.push_back(addFixture(models[0]));
    LumekItemModels::Fixtures model(&services);
    model.reload();
    FixtureFilterModel filter;
    filter.setSourceModel(&model);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Two kinds of empty differ here. A set of size zero means no filter and shows all three
    // fixtures; a set of 2000 clear bits is a filter that matches none.
    bitvector ids(2000);
    filter.setFixtureFilter(bitvector());
    EXPECT_EQ(filter.rowCount(), 3) << "no bit count, no filtering";
    filter.setFixtureFilter(ids);
    EXPECT_EQ(filter.rowCount(), 0);
    // The false is not the value of the bit: after this call the filter shows exactly this
    // fixture, so the bit is set.
    ids.setBit(fixtures[1], false);
    filter.setFixtureFilter(ids);
    EXPECT_EQ(idsOf(filter), std::vector<uint>{fixtures[1]});

    SpaceModel spaceModel(&services);
    spaceModel.reload();
    route<Space>([&](const ArrayChanges<Space> &changes) { spaceModel.applyChanges(changes); });
    // The filter keeps working through this pointer, so the cache is declared first and is
    // destroyed after it.
    SpaceTransformCache cache(db);
    SpaceFilterModel spaceFilter(&cache);
    spaceFilter.setSourceModel(&spaceModel);
    QAbstractItemModelTester spaceTester(&spaceFilter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(spaceFilter.rowCount(), 0) << "no space until the first set call";
    spaceFilter.setPoints({}, 40);
    EXPECT_EQ(spaceFilter.rowCount(), 0) << "an id past the 30 spaces is ignored";
    spaceFilter.setPoints({}, qint32(spaces[1]));
    EXPECT_EQ(idsOf(spaceFilter), std::vector<uint>{spaces[1]});

    SpaceOrAllModel all(&spaceModel);
    QAbstractItemModelTester allTester(&all, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int spaceRows = spaceModel.rowCount();
    ASSERT_EQ(all.rowCount(), spaceRows + 1);
    const QModelIndex allRow = all.index(spaceRows, 0);
    EXPECT_EQ(allRow.data().toString(), QStringLiteral("All"));
    EXPECT_EQ(allRow.data(257).toUInt(), 0xFFFFFFFFu);
    // 33 is 32 + 1, Qt's enabled and selectable flags. The editable flag, 2, is absent, so the
    // extra row can be chosen but not renamed.
    EXPECT_EQ(int(all.flags(allRow)), 33);
    // The extra row has no counterpart in the source. Code that maps a chosen row back must expect
    // an invalid index and treat it as the choice of all.
    EXPECT_FALSE(all.mapToSource(allRow).isValid());
    EXPECT_EQ(all.index(0, 0).data().toString(), spaceModel.index(0, 0).data().toString());

    // Source rows come and go with the extra row staying last.
    const ObjectId added = addSpace(30);
    ASSERT_EQ(all.rowCount(), spaceRows + 2);
    // The new space takes the position where the extra row stood, which moves down by one.
    EXPECT_EQ(all.index(spaceRows, 0).data(257).toUInt(), added);
    EXPECT_EQ(all.index(spaceRows + 1, 0).data().toString(), QStringLiteral("All"));
    committed([&] {
        Archive::Database &database = Archive::Database::find(db);
        database.removeObject(Space::ARRAY_ID, database.editObject(Space::ARRAY_ID, added));
    });
    EXPECT_EQ(all.rowCount(), spaceRows + 1);
    spaceModel.clear();
    EXPECT_EQ(all.rowCount(), 1);
}

// The sort keeps each row's keys between comparisons: every kind of change
// of the source must still reorder the rows as their new keys say.
TEST(SpaceChildSortKeys, OrderFollowsEveryChangeOfTheSource)
{
    QStandardItemModel source;
    // Role 259 is the first key and role 260 the next, matching what the proxy compares before
    // setRoles is called in a later step.
    auto row = [](const char *name, uint primary, uint tertiary) {
        auto *item = new QStandardItem(QString::fromLatin1(name));
        item->setData(primary, 259);
        item->setData(tertiary, 260);
        return item;
    };
    // Finds an item by its exact text and gives null if there is none. The steps use the result
    // unchecked, so each must name an item that exists at that point, such as Z after the rename
    // of w.
    auto find = [&](const char *name) { return source.findItems(QString::fromLatin1(name)).value(0); };
    for (QStandardItem *item : {row("a", 3, 0), row("b", 1, 0), row("c", 2, 0)})
        source.appendRow(item);
    SpaceChildSortModel sorted;
    sorted.setSourceModel(&source);
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto order = [&] {
        QStringList names;
        for (int r = 0; r < sorted.rowCount(); ++r)
            names << sorted.index(r, 0).data().toString();
        return names.join(QString()).toStdString();
    };
    // First keys b 1, c 2 and a 3.
    ASSERT_EQ(order(), "bca");

    struct Step
    {
        const char *what;
        std::function<void()> change;
        const char *expected;
    };
    // The steps build on one another and cannot be reordered. The first gives a the key 0, so abc;
    // then d with (1, 5) falls behind b with (1, 0), so abdc. Removing b and inserting e in front
    // shift the source rows, so keys kept under old row numbers would now belong to the wrong
    // items.
    const Step steps[] = {
        {"a key changes", [&] { find("a")->setData(0u, 259); }, "abc"},
        {"the second key breaks a tie", [&] { source.appendRow(row("d", 1, 5)); }, "abdc"},
        {"a row before others goes", [&] { source.removeRow(find("b")->row()); }, "adc"},
        {"a row comes in at the front", [&] { source.insertRow(0, row("e", 2, 1)); }, "adce"},
        {"the source reorders itself, then a key changes",
         [&] {
             // The source now runs e, d, c, a. With c at (1, 0) and d at (1, 5), acde comes out if
             // the kept keys moved along with their rows.
             source.sort(0, Qt::DescendingOrder);
             find("c")->setData(1u, 259);
         },
         "acde"},
        {"a row is taken out and put back elsewhere",
         [&] {
             // takeRow hands the items to the caller without deleting them, and appendRow gives
             // them back, so it is the same item that returns at another row.
             const QList<QStandardItem *> taken = source.takeRow(find("a")->row());
             source.appendRow(taken);
             find("a")->setData(9u, 259);
         },
         "cdea"},
        {"the keys change roles", [&] { sorted.setRoles(260, -1, 259); }, "caed"},
        {"the source is emptied and filled anew",
         [&] {
             // clear deletes the items and resets the model, so no kept key may survive it. The
             // roles set in the previous step still hold: y has 1 and x has 2 in role 260, so y
             // leads.
             source.clear();
             for (QStandardItem *item : {row("x", 0, 2), row("y", 0, 1)})
                 source.appendRow(item);
         },
         "yx"},
        {"equal keys leave it to the texts", [&] { source.appendRow(row("w", 0, 1)); }, "wyx"},
        {"a text changes where the keys tie", [&] { find("w")->setText(QStringLiteral("Z")); }, "Zyx"},
        {"the texts compare without case", [&] { sorted.setSortCaseSensitivity(Qt::CaseInsensitive); },
         "yZx"},
        {"another role breaks the ties",
         [&] {
             // y and Z tie on the keys, so role 300 decides with a before b. x needs no value
             // there, as its key of 2 already puts it last.
             find("y")->setData(QStringLiteral("b"), 300);
             find("Z")->setData(QStringLiteral("a"), 300);
             sorted.setSortRole(300);
         },
         "Zyx"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(order(), step.expected);
    }
}

} // namespace
