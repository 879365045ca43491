/*
 * Fills a scene list model in two ways, by one whole reset and by single appended rows, then reads
 * it back by row, by role number and by scene id. A model tester is attached before the first
 * change, so the row signals are checked while the tests run.
 */
#include "touch_engine/models/scene_object_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(SceneObjectModel, SetScenesResetsOnceAndAnswersItsRoles)
{
    Touch::SceneObjectModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // An entry is id, then number and name, then space id, so row 0 answers role 259 with 12 and
    // role 260 with 2.
    model.resetScenes({{4, {12, QStringLiteral("Evening")}, 2}, {9, {1, QStringLiteral("Off")}, 0xFFFFFFFF}});
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowCount(model.index(0)), 0);
    EXPECT_FALSE(model.index(0).data().isValid()) << "the roles are the numbered ones";
    // The numbers a theme reads them by.
    const QModelIndex evening = model.index(0);
    auto *scene = evening.data(257).value<QObject *>();
    ASSERT_NE(scene, nullptr) << "the scene object";
    EXPECT_EQ(scene, model.scene(4));
    const struct
    {
        int role;
        QVariant value;
    } roles[] = {{258, QStringLiteral("Evening")}, {259, 12u}, {260, 2u}};
    // Compares as text, so the loop checks values and not the type held by the variant.
    for (const auto &row : roles)
        EXPECT_EQ(evening.data(row.role).toString(), row.value.toString()) << row.role;
    EXPECT_EQ(model.index(1).data(260).toUInt(), 0xFFFFFFFFu);
    EXPECT_FALSE(model.index(0).data(261).isValid());
    EXPECT_FALSE(model.index(0).data(Qt::DecorationRole).isValid());
    // An empty reset still signals, which makes the second reset counted below.
    model.resetScenes({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
}

// Appended rows keep the first row of a repeated id for lookups and states;
// activating writes its line and reaches the model's signal.
TEST(SceneObjectModel, AddedScenesLookupsStatesAndActivation)
{
    Touch::registerCommsTypes();
    Touch::SceneObjectModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.addScene(7, {3, QStringLiteral("Evening")}, 2);
    model.addScene(7, {4, QStringLiteral("Copy")}, 5);
    model.addScene(8, {0, QStringLiteral("Off")}, 2);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.spaceIdOf(7), 2);
    EXPECT_EQ(model.name(7), QStringLiteral("Evening"));
    EXPECT_EQ(model.spaceIdOf(99), -1);
    EXPECT_TRUE(model.name(99).isEmpty());
    EXPECT_NE(model.qt_metacast("ScenePropertyLookup"), nullptr);

    // Rows 0 and 1 share id 7. Only row 0 takes the state, and the unknown id 99 is ignored.
    model.onSceneStateChanged(7, Touch::SceneState::Modified);
    model.onSceneStateChanged(99, Touch::SceneState::Active);
    EXPECT_EQ(model.scene(7)->state(), Touch::SceneState::Modified);
    EXPECT_EQ(model.index(1).data(257).value<Touch::Scene *>()->state(), Touch::SceneState::Inactive);

    QSignalSpy activated(&model, &Touch::SceneObjectModel::sceneActivated);
    QStringList lines;
    // A message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through this static.
    static QStringList *sink;
    sink = &lines;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { *sink << text; });
    model.scene(7)->activate();
    // The handler is process-wide. It is put back before the assertions, as a failing ASSERT
    // returns early and would leave it writing to a dead list.
    qInstallMessageHandler(previous);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toUInt(), 7u);
    EXPECT_EQ(lines, QStringList{"Scene \"7: Evening\" activated"});

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.scene(7), nullptr);
}
