/*
 * Checks the QML side of spaces and scenes: the published numbering, the wrappers around single
 * objects, the list models that hand them out and the filters on top. Runtime models hold the
 * data, and wrappers, list models and filters read through to them. A write on a space wrapper
 * goes to the runtime space, from there to a recording comms object, and comes back as a change
 * signal. SpaceTree supplies the sample tree for the space tests, while the scene tests fill their
 * own list.
 */
#include "touch_engine/qml/qml_conversions.h"
#include "touch_engine/qml/qml_scene.h"
#include "touch_engine/qml/qml_scene_filter_model.h"
#include "touch_engine/qml/qml_scene_object_model.h"
#include "touch_engine/qml/qml_space.h"
#include "touch_engine/qml/qml_space_object_model.h"
#include "touch_engine/qml/qml_space_sort_filter_model.h"

#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QMetaEnum>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Named: the test files share translation units.
namespace QmlSpacesScenesTest {

using Touch::V1::QmlSpace;
using Touch::V1::QmlSpaceObjectModel;
using Touch::V1::QmlSpaceSortFilterModel;

Touch::SpaceData spaceData(int number, const QString &name)
{
    Touch::SpaceData data;
    data.userNumber = number;
    data.name = name;
    return data;
}

// A tree of 8 spaces:
//   1 (root, #1, no page)
//     2 (#10, scene recall)       -> 5 (#51, no page) -> 7 (#1, colour override)
//     3 (#2, no page)             -> 6 (#4, no page)
//     4 (#3, intensity master)
//   8 (second root, #9, no page)
struct SpaceTree
{
    // Spaces go in from the leaves up, so each id in a child list (the last argument) is already
    // in the model: 7 before 5, 5 before 2, and 1 after 2, 3 and 4. No id equals its user number,
    // for example space 7 has number 1, so code that mixes the two up gives a different result.
    SpaceTree()
    {
        TouchTest::gui();
        Touch::SpaceObjectModel::registerTypes();
        model.setCommsInterface(comms);
        EXPECT_TRUE(model.addSpace(7, spaceData(1, "Seven"), {{Touch::ColourOverride, 0x7}}, {}));
        EXPECT_TRUE(model.addSpace(5, spaceData(51, "Five"), {}, {7}));
        EXPECT_TRUE(model.addSpace(6, spaceData(4, "Six"), {}, {}));
        // Two entries of one type with different options, 0x2 ahead of 0x1, let a test see which
        // of them counts.
        EXPECT_TRUE(model.addSpace(2, spaceData(10, "Two"),
                                   {{Touch::SceneRecall, 0x2}, {Touch::SceneRecall, 0x1}, {Touch::Tags, 0}}, {5}));
        EXPECT_TRUE(model.addSpace(3, spaceData(2, "Three"), {}, {6}));
        // 0xFFFFFFFC has all bits set but the two low ones, so it must read as no options once the
        // higher bits are masked off.
        EXPECT_TRUE(model.addSpace(4, spaceData(3, "Four"), {{Touch::IntensityMaster, 0xFFFFFFFC}}, {}));
        EXPECT_TRUE(model.addSpace(1, spaceData(100, "One"), {}, {2, 3, 4}));
        EXPECT_TRUE(model.addSpace(8, spaceData(9, "Eight"), {}, {}));
    }
    std::shared_ptr<TouchTest::RecordingComms> comms = std::make_shared<TouchTest::RecordingComms>();
    Touch::SpaceObjectModel model;
};

std::vector<uint> ids(const QAbstractItemModel &model)
{
    std::vector<uint> out;
    // Role 257 is the space id, so the result lists the visible rows in order; an empty model
    // gives an empty vector.
    for (int row = 0; row < model.rowCount(); ++row)
        out.push_back(model.index(row, 0).data(257).toUInt());
    return out;
}

TEST(TouchQmlEnums, ThePublishedNumberingAndTheConversionsToIt)
{
    using namespace Touch::V1;
    const QMetaObject &touch = Touch::V1::staticMetaObject;
    // An unknown enumeration or key gives -1, which none of the values expected below equals, so a
    // renamed entry fails here.
    const auto value = [&](const char *enumeration, const char *key) {
        const QMetaEnum e = touch.enumerator(touch.indexOfEnumerator(enumeration));
        return e.keyToValue(key);
    };
    EXPECT_EQ(value("SceneState", "Active"), 2);
    EXPECT_EQ(value("PageTemplateType", "Schedule"), 7);
    EXPECT_EQ(value("PageTemplateOption", "FirstOption"), 1);
    // Options of different page types share the same bits, so one value can have several names: 1
    // is also FirstOption, and 2 is used for tunable white here and for scene recall in a later
    // test.
    EXPECT_EQ(value("PageTemplateOption", "SceneRecallShowIntensityMaster"), 1);
    EXPECT_EQ(value("PageTemplateOption", "TunableWhiteOverrideAlwaysShowMaster"), 2);
    EXPECT_EQ(value("RecurrenceType", "Yearly"), 5);
    EXPECT_EQ(value("WelcomePageZoneMode", "TagsPanel"), 5);
    EXPECT_TRUE(touch.enumerator(touch.indexOfEnumerator("PageTemplateOptionFlags")).isFlag());
    EXPECT_EQ(int(Touch::SceneState::Active), 1) << "the runtime keeps its own";

    // Runtime page numbers come in two runs. Both ends of each run convert, 0 and 4, then 200 and
    // 203, while 5 and 204, just past them, become Invalid.
    const struct
    {
        quint8 runtime;
        PageTemplateType qml;
    } pages[] = {{0, PageTemplateType::SceneRecall},      {4, PageTemplateType::ColourOverride},
                 {5, PageTemplateType::Invalid},          {200, PageTemplateType::Tags},
                 {201, PageTemplateType::Schedule},       {202, PageTemplateType::Spaces},
                 {203, PageTemplateType::Welcome},        {204, PageTemplateType::Invalid},
                 {255, PageTemplateType::Invalid}};
    for (const auto &row : pages)
        EXPECT_EQ(toQmlPageTemplateType(row.runtime), row.qml) << int(row.runtime);
    EXPECT_EQ(toQmlOrientation(Touch::Landscape), Orientation::Landscape);
    EXPECT_EQ(toQmlOrientation(Touch::Portrait), Orientation::Portrait);
    EXPECT_EQ(toQmlOrientation(Touch::Unspecified), Orientation::Unspecified);
    // 77 matches no orientation. A conversion needs a defined result for a number it does not
    // know, as with the 9 for quality and scene state below.
    EXPECT_EQ(toQmlOrientation(77), Orientation::Unspecified);
    EXPECT_EQ(toQmlGraphicsQuality(Touch::GraphicsQuality::Low), GraphicsQuality::Low);
    EXPECT_EQ(toQmlGraphicsQuality(Touch::GraphicsQuality(9)), GraphicsQuality::Unspecified);
    EXPECT_EQ(toQmlWelcomePageZoneMode(3), WelcomePageZoneMode::Image);
    EXPECT_EQ(toQmlWelcomePageZoneMode(0), WelcomePageZoneMode::Nothing);
    EXPECT_EQ(toQmlWelcomePageZoneMode(6), WelcomePageZoneMode::Nothing);
    EXPECT_EQ(toQmlSceneState(Touch::SceneState::Inactive), SceneState::Inactive);
    EXPECT_EQ(toQmlSceneState(Touch::SceneState::Disabled), SceneState::Disabled);
    EXPECT_EQ(toQmlSceneState(Touch::SceneState(9)), SceneState::Invalid);
    EXPECT_EQ(int(toQmlPageTemplateOptions(0xFFFFFFFF)), 3) << "only the two low bits";
    EXPECT_EQ(int(toQmlPageTemplateOptions(0xFFFFFFFC)), 0);
}

TEST(QmlSpace, AWrapperWithoutASpaceShowsTheDefaultsAndIgnoresWrites)
{
    TouchTest::gui();
    QmlSpace none;
    // 4294967295 is the largest 32-bit unsigned value and stands for no space, in the id, the user
    // number and the parent alike.
    EXPECT_EQ(none.spaceId(), 4294967295u);
    EXPECT_EQ(none.userNumber(), 4294967295u);
    EXPECT_EQ(none.name(), QStringLiteral("Invalid Space"));
    EXPECT_TRUE(none.sceneIds().empty());
    EXPECT_TRUE(none.siblingSpaces().empty());
    EXPECT_FALSE(none.hasParent());
    EXPECT_EQ(none.parentSpace(), 4294967295u);
    EXPECT_FALSE(none.hasAnyPageTemplate());
    EXPECT_EQ(int(none.sceneRecallOptions()), 0);
    QSignalSpy changed(&none, &QmlSpace::intensityMasterChanged);
    none.setIntensityMaster(0.3);
    none.setColourOverride(Qt::red);
    EXPECT_EQ(none.intensityMaster(), 1.0);
    // -1 and an invalid colour mark the overrides as unset, while the master falls back to a
    // usable value of 1.
    EXPECT_EQ(none.intensityOverride(), -1.0);
    EXPECT_FALSE(none.colourOverride().isValid());
    EXPECT_EQ(none.colourTemperatureOverride(), -1.0);
    EXPECT_EQ(changed.count(), 0);
}

TEST(QmlSpace, TreeTemplatesOptionsAndLiveValues)
{
    SpaceTree tree;
    QmlSpace root(tree.model.space(1));
    EXPECT_FALSE(root.hasParent());
    EXPECT_EQ(root.parentSpace(), 4294967295u);
    // A root lists itself as its sole sibling, although space 8 is a root as well.
    EXPECT_EQ(root.siblingSpaces(), std::vector<int>{1});
    // In the order the space keeps them: by user number.
    EXPECT_EQ(root.childSpaces(), (std::vector<int>{3, 4, 2}));
    // Depth first: 3 is followed by its child 6, then comes 4, then 2 with its chain 5 and 7.
    EXPECT_EQ(root.descendantSpaces(), (std::vector<int>{3, 6, 4, 2, 5, 7}));
    EXPECT_FALSE(root.hasAnyPageTemplate());

    QmlSpace two(tree.model.space(2));
    EXPECT_EQ(two.spaceId(), 2u);
    EXPECT_EQ(two.userNumber(), 10u);
    EXPECT_EQ(two.parentSpace(), 1u);
    EXPECT_EQ(two.siblingSpaces(), (std::vector<int>{3, 4, 2}));
    EXPECT_TRUE(two.sceneRecallAvailable());
    EXPECT_FALSE(two.intensityMasterAvailable());
    EXPECT_TRUE(two.hasAnyPageTemplate()) << "a project page does not count, a scene recall does";
    EXPECT_EQ(int(two.sceneRecallOptions()), int(Touch::V1::PageTemplateOption::SceneRecallShowOffScene))
        << "the first entry of the type decides";
    QmlSpace four(tree.model.space(4));
    EXPECT_EQ(int(four.intensityMasterOptions()), 0) << "bits above the two are dropped";
    QmlSpace seven(tree.model.space(7));
    // The space was added with 0x7, and 7 & 3 leaves 3.
    EXPECT_EQ(int(seven.colourOverrideOptions()), 3);
    EXPECT_TRUE(seven.colourOverrideAvailable());

    // Writes go to the space, which sends them and tells every wrapper.
    QSignalSpy master(&two, &QmlSpace::intensityMasterChanged);
    QSignalSpy colour(&two, &QmlSpace::colourOverrideChanged);
    // A fresh space already has a master of 1.0, so this write must neither signal nor send.
    two.setIntensityMaster(1.0);
    EXPECT_EQ(master.count(), 0) << "the value it has";
    EXPECT_TRUE(tree.comms->calls.isEmpty());
    two.setIntensityMaster(0.5);
    ASSERT_EQ(master.count(), 1);
    EXPECT_EQ(master.at(0).at(0).toDouble(), 0.5);
    EXPECT_EQ(two.intensityMaster(), 0.5);
    two.setColourOverride(QColor(Qt::green));
    // The repeated green counts once, and the exact list of calls below shows that it was not sent
    // twice either.
    two.setColourOverride(QColor(Qt::green));
    EXPECT_EQ(colour.count(), 1);
    two.setIntensityOverride(0.25);
    two.setColourTemperatureOverride(3000);
    EXPECT_EQ(tree.comms->calls,
              (QStringList{"setSpaceIntensityMaster 2 0.5", "setSpaceColourOverride 2 #00ff00",
                           "setSpaceIntensityOverride 2 0.25", "setSpaceColourTemperatureOverride 2 3000"}));
    // A report from the controller reaches the wrapper too.
    QSignalSpy temperature(&seven, &QmlSpace::colourTemperatureOverrideChanged);
    // Called on the model directly, in the way a report would arrive, with the space's id 7 and
    // not its user number 1.
    tree.model.spaceColourTemperatureOverrideChanged(7, 4000);
    ASSERT_EQ(temperature.count(), 1);
    EXPECT_EQ(seven.colourTemperatureOverride(), 4000);

    // The model emptied under a wrapper: it falls back to the defaults.
    tree.model.clear();
    EXPECT_EQ(two.name(), QStringLiteral("Invalid Space"));
    // With the space gone there is no result to compare; the call only has to return.
    two.setIntensityMaster(0.1);
}

TEST(QmlSpaceObjectModel, RolesWrappersAndOwnership)
{
    SpaceTree tree;
    QmlSpaceObjectModel spaces(&tree.model);
    // Watches the model for the rest of the test and aborts as soon as a signal or an index breaks
    // the item model contract.
    QAbstractItemModelTester tester(&spaces, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(spaces.count(), 8);
    EXPECT_EQ(spaces.count(), tree.model.rowCount());
    EXPECT_EQ(spaces.objectIdRole(), 257);
    const QHash<int, QByteArray> names = spaces.roleNames();
    EXPECT_EQ(names.value(257), "spaceId");
    EXPECT_EQ(names.value(263), "colour");
    EXPECT_EQ(names.value(268), "colourOverrideAvailable");
    EXPECT_EQ(names.value(Qt::DisplayRole), "display");
    // Role data passes through unchanged, so row 0 of both models must agree.
    EXPECT_EQ(spaces.index(0, 0).data(259), tree.model.index(0, 0).data(259));

    const QVariant first = spaces.getSpaceObject(2);
    ASSERT_TRUE(first.isValid());
    auto *wrapper = first.value<QmlSpace *>();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper, spaces.getSpaceObject(2).value<QmlSpace *>()) << "one object per id";
    EXPECT_EQ(wrapper->name(), QStringLiteral("Two"));
    // Explicit C++ ownership keeps the QML garbage collector from deleting a wrapper that the
    // model will hand out again.
    EXPECT_EQ(QQmlEngine::objectOwnership(wrapper), QQmlEngine::CppOwnership);
    // An id without a space gives an invalid QVariant, which JavaScript sees as undefined.
    EXPECT_FALSE(spaces.getSpaceObject(99).isValid());
    EXPECT_FALSE(spaces.getSpaceObject(4294967295u).isValid());
}

// Counts the filter's passes, to see that an unchanged setting runs none.
struct CountingSpaceFilter : QmlSpaceSortFilterModel
{
    // Mutable because filterAcceptsRow is const. It rises by one per call, so a single run over
    // the list can add several.
    mutable int passes = 0;
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        ++passes;
        return QmlSpaceSortFilterModel::filterAcceptsRow(row, parent);
    }
};

TEST(QmlSpaceSortFilterModel, TreeOrderParentsDescendantsAndTemplatelessModes)
{
    SpaceTree tree;
    QmlSpaceObjectModel spaces(&tree.model);
    CountingSpaceFilter filter;
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&filter, &QmlSpaceSortFilterModel::modelChanged);
    filter.setSourceModel(&spaces);
    EXPECT_EQ(filter.count(), 0) << "no parent chosen";
    EXPECT_EQ(filter.templatelessPageFilterMode(), QmlSpaceSortFilterModel::ShowTemplatelessSpaces);
    EXPECT_TRUE(filter.includeAllDescendants());

    filter.setParentSpaceId(1);
    // Pre-order: siblings by user number (3 "Three" #2, 4 "Four" #3, 2 "Two" #10),
    // each followed by its own descendants.
    EXPECT_EQ(ids(filter), (std::vector<uint>{3, 6, 4, 2, 5, 7}));
    EXPECT_EQ(filter.count(), 6);
    EXPECT_GE(changed.count(), 1);

    // Each row sets all four properties, since the one filter keeps its state from the row before.
    // The field all chooses between descendants at any depth and direct children. Pages sit on 2,
    // 4 and 7, so hiding the rest below 1 leaves {4, 2, 7}; the third mode adds 5, whose child 7
    // has a page. Hiding also applies to the parent itself, so 1 stays out even with includeParent
    // set.
    const struct
    {
        uint parent;
        bool includeParent;
        bool all;
        QmlSpaceSortFilterModel::TemplatelessPageFilter mode;
        std::vector<uint> shown;
    } cases[] = {
        {1, true, true, QmlSpaceSortFilterModel::ShowTemplatelessSpaces, {1, 3, 6, 4, 2, 5, 7}},
        {1, false, false, QmlSpaceSortFilterModel::ShowTemplatelessSpaces, {3, 4, 2}},
        {1, true, false, QmlSpaceSortFilterModel::ShowTemplatelessSpaces, {1, 3, 4, 2}},
        {1, false, true, QmlSpaceSortFilterModel::HideTemplatelessSpaces, {4, 2, 7}},
        // 3 and 6 have no page below them; 5 has 7 below it.
        {1, false, true, QmlSpaceSortFilterModel::ShowTemplatelessParentsOfChildrenWithTemplatePage, {4, 2, 5, 7}},
        {1, true, true, QmlSpaceSortFilterModel::ShowTemplatelessParentsOfChildrenWithTemplatePage, {1, 4, 2, 5, 7}},
        {1, true, true, QmlSpaceSortFilterModel::HideTemplatelessSpaces, {4, 2, 7}},
        {2, true, true, QmlSpaceSortFilterModel::ShowTemplatelessSpaces, {2, 5, 7}},
        {8, true, true, QmlSpaceSortFilterModel::ShowTemplatelessSpaces, {8}},
        {8, false, true, QmlSpaceSortFilterModel::ShowTemplatelessSpaces, {}},
        {99, true, true, QmlSpaceSortFilterModel::ShowTemplatelessSpaces, {}},
    };
    for (const auto &row : cases) {
        filter.setParentSpaceId(row.parent);
        filter.setIncludeParent(row.includeParent);
        filter.setIncludeAllDescendants(row.all);
        filter.setTemplatelessPageFilterMode(row.mode);
        EXPECT_EQ(ids(filter), row.shown) << row.parent << " " << row.includeParent << " " << row.all << " "
                                          << int(row.mode);
        EXPECT_EQ(filter.count(), int(row.shown.size()));
    }

    // Moves the filter from the last row's parent, 99, back to 1 before the counts are taken, so
    // that the same calls repeated below change nothing.
    filter.setParentSpaceId(1);
    filter.setIncludeParent(true);
    const int passes = filter.passes;
    const int signalled = changed.count();
    filter.setParentSpaceId(1);
    filter.setIncludeParent(true);
    EXPECT_EQ(filter.passes, passes) << "an unchanged value filters nothing again";
    EXPECT_EQ(changed.count(), signalled);

    // Not the space list: nothing is shown.
    filter.setSourceModel(&tree.model);
    // The runtime model holds the same spaces and parent 1 is still chosen, but it is not the QML
    // list model that the filter works with.
    EXPECT_EQ(filter.count(), 0);
}

TEST(QmlScene, AQmlMadeSceneAndAWrappedOne)
{
    TouchTest::gui();
    Touch::registerCommsTypes();
    Touch::V1::QmlScene none;
    EXPECT_EQ(none.name(), QStringLiteral("Invalid Scene"));
    EXPECT_EQ(none.number(), -1);
    EXPECT_EQ(none.state(), Touch::V1::SceneState::Disabled);
    none.activate();

    Touch::SceneObjectModel scenes;
    // The entry reads scene id 7, number 3 with its name, and space id 2.
    scenes.resetScenes({{7, {3, QStringLiteral("Evening")}, 2}});
    Touch::V1::QmlScene evening(scenes.scene(7));
    EXPECT_EQ(evening.name(), QStringLiteral("Evening"));
    EXPECT_EQ(evening.number(), 3);
    EXPECT_EQ(evening.state(), Touch::V1::SceneState::Inactive);
    QSignalSpy state(&evening, &Touch::V1::QmlScene::stateChanged);
    // Activation leaves through the scene model, so the spy sits there and not on the wrapper.
    QSignalSpy activated(&scenes, &Touch::SceneObjectModel::sceneActivated);
    // Active is 1 in the runtime and 2 in the published numbering, so the wrapper's signal has to
    // carry the converted value.
    scenes.onSceneStateChanged(7, Touch::SceneState::Active);
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state.at(0).at(0).value<Touch::V1::SceneState>(), Touch::V1::SceneState::Active);
    EXPECT_EQ(evening.state(), Touch::V1::SceneState::Active);
    evening.activate();
    EXPECT_EQ(activated.count(), 1);
}

TEST(QmlSceneObjectModel, WrappersFollowEveryChangeAndTheFilterOrdersBySceneNumber)
{
    TouchTest::gui();
    Touch::registerCommsTypes();
    Touch::SceneObjectModel scenes;
    // Scenes 10, 11 and 12 belong to space 2, and 13 and 14 to space 5. Number 0 is a space's off
    // scene. The numbers are out of order so that sorting shows.
    scenes.resetScenes({{10, {0, QStringLiteral("Off")}, 2},
                        {11, {3, QStringLiteral("Three")}, 2},
                        {12, {1, QStringLiteral("One")}, 2},
                        {13, {0, QStringLiteral("Other off")}, 5},
                        {14, {2, QStringLiteral("Elsewhere")}, 5}});
    Touch::V1::QmlSceneObjectModel model(&scenes);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.roleNames().value(257), "scene");
    EXPECT_EQ(model.roleNames().value(259), "number");
    // Role 260, the space id, can be read through data() but is not offered to QML under a name.
    EXPECT_FALSE(model.roleNames().contains(260));
    auto *first = model.index(1, 0).data(257).value<Touch::V1::QmlScene *>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), QStringLiteral("Three"));
    EXPECT_EQ(QQmlEngine::objectOwnership(first), QQmlEngine::CppOwnership);
    EXPECT_EQ(model.index(1, 0).data(260).toUInt(), 2u) << "the space id comes from the source";
    // Space 2 has its number 0 scene, id 10, in row 0; space 9 has no scenes, so its lookup gives
    // an invalid value.
    EXPECT_EQ(model.getOffScene(2).value<Touch::V1::QmlScene *>(), model.sceneAt(0));
    EXPECT_EQ(model.getOffScene(2), model.getOffScene(2));
    EXPECT_FALSE(model.getOffScene(9).isValid());

    Touch::V1::QmlSceneFilterModel filter;
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&filter, &Touch::V1::QmlSceneFilterModel::modelChanged);
    filter.setSourceModel(&model);
    EXPECT_EQ(filter.count(), 0) << "no space chosen";
    const auto numbers = [&] {
        std::vector<int> out;
        for (int row = 0; row < filter.rowCount(); ++row)
            out.push_back(filter.index(row, 0).data(259).toInt());
        return out;
    };
    filter.setSpaceId(2);
    // Ascending by number, except that the off scene, number 0, comes last.
    EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 0}));
    filter.setOffVisible(false);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(filter.count(), 2);
    EXPECT_GE(changed.count(), 2);

    // A structural change is one reset; the objects are made anew.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The new scene takes the last row of the list, 5, but lands between 1 and 3 in the filter,
    // which keeps its space and its hidden off scene across the reset. The pointer in first is not
    // used from here on, since its wrapper was replaced.
    scenes.addScene(15, {2, QStringLiteral("Two")}, 2);
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.sceneAt(5)->name(), QStringLiteral("Two"));
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
    scenes.resetScenes({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(filter.count(), 0);
    EXPECT_FALSE(model.getOffScene(2).isValid());
}

} // namespace QmlSpacesScenesTest
