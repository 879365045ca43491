#include "touch_engine/models/scene_object_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(SceneObjectModel, SetScenesResetsOnceAndAnswersItsRoles)
{
    Touch::SceneObjectModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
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
    for (const auto &row : roles)
        EXPECT_EQ(evening.data(row.role).toString(), row.value.toString()) << row.role;
    EXPECT_EQ(model.index(1).data(260).toUInt(), 0xFFFFFFFFu);
    EXPECT_FALSE(model.index(0).data(261).isValid());
    EXPECT_FALSE(model.index(0).data(Qt::DecorationRole).isValid());
    model.resetScenes({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
}
