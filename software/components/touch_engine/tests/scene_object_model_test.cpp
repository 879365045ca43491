#include "touch_engine/models/scene_object_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(SceneObjectModel, SetScenesResetsOnceAndAnswersItsRoles)
{
    Touch::SceneObjectModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setScenes({{4, 12, QStringLiteral("Evening"), 2}, {9, 1, QStringLiteral("Off"), 0xFFFFFFFF}});
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowCount(model.index(0)), 0);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("Evening"));
    EXPECT_EQ(model.index(0).data(Touch::SceneObjectModel::SceneIdRole).toUInt(), 4u);
    EXPECT_EQ(model.index(1).data(Touch::SceneObjectModel::SpaceRole).toUInt(), 0xFFFFFFFFu);
    EXPECT_FALSE(model.index(0).data(Qt::DecorationRole).isValid());
    model.setScenes({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
}
