/*
 * Checks three layers that build on each other: a value shared between panel and controller, a
 * space that holds several such values, and a list model that orders the spaces. A change made
 * with setLocal shows at once and is sent if the space has a comms link; a report arrives through
 * setRemote and is only shown. The model listens to the link and routes reports to their space by
 * id. The recording link lists the calls it gets, which separates sent changes from shown ones.
 */
#include "touch_engine/models/space.h"
#include "touch_engine/models/space_object_model.h"

#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Touch::RemoteValue;

namespace {

// The default colour is opaque and reads back as red 0x10, green 0x20, blue 0x30; scenes stay
// empty unless a test fills them.
Touch::SpaceData spaceData(int number, const QString &name, QRgb colour = 0xff102030)
{
    Touch::SpaceData data;
    data.userNumber = number;
    data.name = name;
    data.colour = colour;
    return data;
}

} // namespace

// Reports from the controller are shown at once while the user is idle, and
// held back while a change of the user's waits for its answer.
TEST(RemoteValue, UserChangesShowAtOnceAndReportsWaitForThem)
{
    TouchTest::gui();
    RemoteValue<double> value(1.0);
    QSignalSpy changed(&value, &Touch::ValueChangeEmitter::valueChanged);
    EXPECT_EQ(value.localValue(), 1.0);
    EXPECT_EQ(value.remoteValue(), 1.0);
    EXPECT_FALSE(value.awaitingConfirmation());

    value.setRemote(1.0);
    EXPECT_EQ(changed.count(), 0) << "the value already shown";
    value.setRemote(0.25);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(value.localValue(), 0.25);
    EXPECT_FALSE(value.isLocalChange());

    value.setLocal(0.75);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(value.isLocalChange());
    EXPECT_TRUE(value.awaitingConfirmation());
    value.setLocal(0.75);
    EXPECT_EQ(changed.count(), 2) << "an equal value is no change";
    value.setRemote(0.5);
    EXPECT_EQ(value.localValue(), 0.75) << "a report while the change is on its way";
    EXPECT_EQ(value.remoteValue(), 0.5);
    EXPECT_EQ(changed.count(), 2);

    // NaN is never equal, not even to itself.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Setting it twice therefore signals twice, which takes the count from 2 to 4.
    value.setLocal(nan);
    value.setLocal(nan);
    EXPECT_EQ(changed.count(), 4);

    RemoteValue<QColor> colour{QColor(Qt::red)};
    QSignalSpy colourChanged(&colour, &Touch::ValueChangeEmitter::valueChanged);
    colour.setRemote(QColor());
    EXPECT_FALSE(colour.localValue().isValid()) << "none replaces a colour once nothing is pending";
    EXPECT_EQ(colourChanged.count(), 1);
}

// Real time: an unconfirmed change falls back a second after the last one,
// a confirmed one stays silent. The margins are wide; nothing here measures
// speed.
TEST(RemoteValue, AnUnconfirmedChangeFallsBackASecondAfterTheLast)
{
    TouchTest::gui();
    RemoteValue<double> value(-1.0);
    QSignalSpy changed(&value, &Touch::ValueChangeEmitter::valueChanged);
    QElapsedTimer clock;
    clock.start();
    value.setLocal(0.5);
    QTest::qWait(600);
    value.setLocal(0.6);
    const qint64 second = clock.elapsed();
    ASSERT_TRUE(changed.wait(5000));
    const qint64 fellBack = clock.elapsed();
    // Had the wait still run from the first change, the fallback would come about 400 ms after the
    // second. The bound of 950 leaves 50 ms below the full second for timer tolerance.
    EXPECT_GE(fellBack - second, 950) << "the second change restarted the wait";
    // The value returns to its starting -1.0, as no report has replaced it. The count of three is
    // two local changes and this fallback.
    EXPECT_EQ(value.localValue(), -1.0);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(value.awaitingConfirmation());

    value.setLocal(0.3);
    // An equal report confirms the change, so only setLocal adds to the count. The 1500 ms reach
    // past the second after which a fallback would show.
    value.setRemote(0.3);
    EXPECT_FALSE(changed.wait(1500)) << "a confirmed change says nothing more";
    EXPECT_EQ(value.localValue(), 0.3);
    EXPECT_EQ(changed.count(), 4);

    // A report that came while the change was pending is taken at the end.
    value.setLocal(0.9);
    // 0.4 does not match the pending 0.9, so it is held until the wait ends; the value then falls
    // back to this latest report, not to the earlier 0.3.
    value.setRemote(0.4);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(value.localValue(), 0.4);
}

// A small tree: root 1 has children 10 and 20, and 10 has children 11 and 12. User numbers equal
// ids here, so these tests do not depend on which of the two is used for sorting.
class SpaceTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TouchTest::gui();
        // Built from the leaves up, since a parent takes pointers to children that already exist.
        a1 = new Touch::Space(11, spaceData(11, "A1"), {}, {}, &owner);
        a2 = new Touch::Space(12, spaceData(12, "A2"), {}, {}, &owner);
        a = new Touch::Space(10, spaceData(10, "A"), {}, {a1, a2}, &owner);
        b = new Touch::Space(20, spaceData(20, "B"), {}, {}, &owner);
        Touch::SpaceData rootData = spaceData(1, "Root");
        rootData.scenes = {{9, {2, "Late"}}, {4, {0, "Off"}}};
        root = new Touch::Space(1, rootData,
                                {{Touch::IntensityMaster, 3}, {Touch::IntensityMaster, 1}, {Touch::ColourOverride, 0}},
                                {a, b}, &owner);
    }
    QObject owner;
    Touch::Space *a1, *a2, *a, *b, *root;
};

TEST_F(SpaceTree, LinksListsAndPageQueries)
{
    EXPECT_EQ(root->childIds(), (std::vector<int>{10, 20}));
    EXPECT_EQ(root->descendantIds(), (std::vector<int>{10, 11, 12, 20}));
    // The space itself is among its siblings, and a root has only itself.
    EXPECT_EQ(a1->siblingIds(), (std::vector<int>{11, 12}));
    EXPECT_EQ(root->siblingIds(), (std::vector<int>{1}));
    EXPECT_EQ(a1->depth(), 2u);
    EXPECT_EQ(root->depth(), 0u);
    // The argument counts steps up: 0 is the space itself, 1 its parent, 2 the root.
    EXPECT_EQ(a1->ancestorId(0), 11u);
    EXPECT_EQ(a1->ancestorId(1), 10u);
    EXPECT_EQ(a1->ancestorId(2), 1u);
    EXPECT_EQ(a1->parentSpace(), a);
    EXPECT_EQ(root->parentSpace(), nullptr);
    EXPECT_EQ(root->sceneIds(), (std::vector<int>{4, 9}));
    EXPECT_EQ(root->colour(), QColor(0x10, 0x20, 0x30));

    EXPECT_TRUE(root->hasPageTemplate(Touch::IntensityMaster));
    EXPECT_FALSE(root->hasPageTemplate(Touch::SceneRecall));
    EXPECT_EQ(root->pageTemplateOptions(Touch::IntensityMaster), 3u) << "the first entry of its type";
    // 0 is also the option value ColourOverride was given, so only hasPageTemplate tells a missing
    // page from one whose options are 0.
    EXPECT_EQ(root->pageTemplateOptions(Touch::SceneRecall), 0u);
}

// The panel's change is sent once and shown; the controller's report of it
// says nothing more; before there is a link, changes are only shown.
TEST_F(SpaceTree, UserChangesAreSentAndReportsOnlyShown)
{
    QSignalSpy shown(root, &Touch::Space::intensityOverrideChanged);
    root->intensityOverride().setLocal(0.25);
    EXPECT_EQ(shown.count(), 1) << "no link yet: shown only";

    auto comms = std::make_shared<TouchTest::RecordingComms>();
    root->setCommsInterface(comms);
    root->intensityOverride().setLocal(0.5);
    // The 0.25 set before the link existed is not sent afterwards.
    EXPECT_EQ(comms->calls, QStringList{"setSpaceIntensityOverride 1 0.5"});
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.last().at(0).toDouble(), 0.5);
    root->intensityOverride().setRemote(0.5);
    EXPECT_EQ(shown.count(), 2);

    // Each value has its own operation; controller reports go nowhere.
    comms->calls.clear();
    root->intensityMaster().setLocal(0.4);
    root->colourOverride().setLocal(QColor(Qt::blue));
    root->colourTemperatureOverride().setLocal(0.7);
    root->intensityMaster().setRemote(0.4);
    b->setCommsInterface(comms);
    b->colourOverride().setRemote(QColor(Qt::green));
    EXPECT_EQ(comms->calls, (QStringList{"setSpaceIntensityMaster 1 0.4", "setSpaceColourOverride 1 #0000ff",
                                         "setSpaceColourTemperatureOverride 1 0.7"}));
    EXPECT_EQ(b->colourOverride().localValue(), QColor(Qt::green));
}

// The tester watches the model's signals and indexes while rows change and aborts on a violation,
// so a wrong insert or remove notice stops even a test that does not look at it.
class SpaceModel : public ::testing::Test
{
protected:
    void SetUp() override { TouchTest::gui(); }
    Touch::SpaceObjectModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Rows follow the user numbers, whatever order the spaces came in; a repeated
// id or number is refused without a trace.
TEST_F(SpaceModel, RowsByUserNumberAndDuplicatesRefused)
{
    EXPECT_EQ(model.highestId(), -1);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Ids and user numbers run in opposite orders: ids 4, 9 and 12 carry numbers 12, 7 and 3.
    // Three goes in above Twelve at row 0, and Seven then lands between them at row 1.
    EXPECT_TRUE(model.addSpace(4, spaceData(12, "Twelve"), {}, {}));
    EXPECT_TRUE(model.addSpace(12, spaceData(3, "Three"), {}, {}));
    EXPECT_TRUE(model.addSpace(9, spaceData(7, "Seven"), {{Touch::SceneRecall, 0}, {Touch::ColourOverride, 2}}, {}));
    ASSERT_EQ(inserted.count(), 3);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 0) << "the row it takes";
    EXPECT_EQ(inserted.at(2).at(1).toInt(), 1);
    ASSERT_EQ(model.rowCount(), 3);
    QStringList names;
    for (int row = 0; row < 3; ++row)
        names << model.index(row).data(259).toString();
    EXPECT_EQ(names, (QStringList{"Three", "Seven", "Twelve"}));
    EXPECT_EQ(model.highestId(), 12);

    // A parent whose number is already taken must not take the children.
    EXPECT_FALSE(model.addSpace(30, spaceData(3, "Same number"), {}, {4, 9}));
    EXPECT_FALSE(model.addSpace(12, spaceData(40, "Same id"), {}, {4}));
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(model.rowCount(), 3);
    // Space 4 was named as a child in both refused calls and still has no parent, so a refusal has
    // to come before any child is linked.
    EXPECT_EQ(model.space(4)->parentSpace(), nullptr);
    EXPECT_EQ(model.name(12), "Three");

    // The roles are written as plain numbers, so shifting the model's role values fails here: 257
    // is the id, 258 the user number, 263 the colour.
    const QModelIndex seven = model.index(1);
    EXPECT_EQ(seven.data(Qt::DisplayRole).toString(), "Seven");
    EXPECT_EQ(seven.data(257).toInt(), 9);
    EXPECT_EQ(seven.data(258).toInt(), 7);
    EXPECT_EQ(seven.data(263).value<QColor>(), QColor(0x10, 0x20, 0x30));
    // Roles 264 to 268 are flags for page templates; this space was given SceneRecall and
    // ColourOverride, so two are true.
    const bool pages[] = {true, false, false, false, true};
    for (int role = 264; role <= 268; ++role)
        EXPECT_EQ(seven.data(role).toBool(), pages[role - 264]) << role;
    EXPECT_FALSE(seven.data(269).isValid());
    EXPECT_FALSE(model.index(5).data(257).isValid());
}

// Children are sorted by user number; the lists read as arrays; the four
// reports reach their space and nothing else.
TEST_F(SpaceModel, ChildrenListsAndReportsRouted)
{
    Touch::SpaceData leaf = spaceData(5, "Leaf");
    leaf.scenes = {{30, {1, "On"}}, {21, {0, "Off"}}};
    // Children go in before their parent, which looks them up by id when it is added; an id with
    // no space, such as 99, is skipped.
    ASSERT_TRUE(model.addSpace(7, leaf, {}, {}));
    ASSERT_TRUE(model.addSpace(3, spaceData(2, "Low"), {}, {}));
    ASSERT_TRUE(model.addSpace(1, spaceData(1, "Root"), {}, {7, 3, 99}));
    Touch::Space *root = model.space(1);
    EXPECT_EQ(root->childIds(), (std::vector<int>{3, 7})) << "by user number; 99 is not there";
    const QModelIndex rootRow = model.index(0);
    EXPECT_EQ(rootRow.data(260).value<std::vector<int>>(), (std::vector<int>{3, 7}));
    EXPECT_EQ(rootRow.data(261).toList(), (QVariantList{3, 7})) << "as QML reads it";
    EXPECT_EQ(model.index(2).data(262).value<std::vector<int>>(), (std::vector<int>{21, 30}));

    auto comms = std::make_shared<TouchTest::RecordingComms>();
    // From here the model routes the link's reports to the spaces it already has, but it does not
    // hand them the link. Only spaces added later can send through it.
    model.setCommsInterface(comms);
    Touch::Space *leafSpace = model.space(7);
    QSignalSpy colour(leafSpace, &Touch::Space::colourOverrideChanged);
    emit comms->spaceColourOverrideChanged(7, QColor(Qt::red));
    emit comms->spaceColourOverrideChanged(7, QColor());
    EXPECT_FALSE(leafSpace->colourOverride().localValue().isValid()) << "none clears it";
    EXPECT_EQ(colour.count(), 2);
    emit comms->spaceIntensityMasterChanged(7, 0.3);
    emit comms->spaceIntensityOverrideChanged(7, 0.2);
    emit comms->spaceColourTemperatureOverrideChanged(7, 0.1);
    // No space has id 99, so this report is dropped and root keeps its starting 1.0.
    emit comms->spaceIntensityMasterChanged(99, 0.9);
    EXPECT_EQ(leafSpace->intensityMaster().localValue(), 0.3);
    EXPECT_EQ(leafSpace->intensityOverride().localValue(), 0.2);
    EXPECT_EQ(leafSpace->colourTemperatureOverride().localValue(), 0.1);
    EXPECT_EQ(root->intensityMaster().localValue(), 1.0);
    EXPECT_TRUE(comms->calls.isEmpty()) << "reports are not sent back";

    // Spaces added before the link keep none: they send nothing.
    leafSpace->intensityMaster().setLocal(0.8);
    EXPECT_TRUE(comms->calls.isEmpty());
    ASSERT_TRUE(model.addSpace(40, spaceData(40, "Late"), {}, {}));
    model.space(40)->intensityMaster().setLocal(0.8);
    EXPECT_EQ(comms->calls, QStringList{"setSpaceIntensityMaster 40 0.8"});

    // A replaced link is no longer heard.
    model.setCommsInterface(nullptr);
    emit comms->spaceIntensityMasterChanged(3, 0.1);
    EXPECT_EQ(model.space(3)->intensityMaster().localValue(), 1.0);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.highestId(), -1);
    EXPECT_FALSE(model.colour(7).isValid());
}

TEST_F(SpaceModel, AnswersItsLookupIdentifier)
{
    EXPECT_NE(qobject_cast<Touch::SpacePropertyLookup *>(&model), nullptr);
    // qt_metacast goes by the identifier string, which here carries no namespace.
    EXPECT_NE(model.qt_metacast("SpacePropertyLookup"), nullptr);
    // Qt must know the type under exactly this name, or code that finds types by name gets no
    // match.
    EXPECT_EQ(QMetaType::type("std::vector<int>"), qMetaTypeId<std::vector<int>>());
}
