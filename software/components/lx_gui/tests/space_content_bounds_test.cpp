// The content rectangle of a space on a real project: direct child outlines
// shifted by their positions, instance, scene and station positions, and
// the canvas size that never shrinks below it.

#include "operations_project_support.h"

#include "lx_gui/operations/space_content_bounds.h"
#include "lx_gui/operations/space_operations.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/scene.h"
#include "lx_objects/station.h"

#include <gtest/gtest.h>

namespace {

using namespace VastelOperations;
using Archive::ObjectId;
using OperationsTestSupport::ProjectOperationsDatabase;

class ContentBounds : public ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        buildStandardProject();
        committed([&] { room = createSpace(QPointF(1000, 1000), square(50), spaces[0]); });
    }
    template <class T> ObjectId placeAt(ObjectId spaceId, const QPointF &at)
    {
        auto *made = new T;
        made->location.spaceId = spaceId;
        made->location.position = at;
        ObjectId id = 0;
        committed([&] { id = addObject(T::ARRAY_ID, made); });
        // Objects added by hand reach the usage index when it is built.
        buildIndex();
        return id;
    }
    ObjectId childSpace(ObjectId parent, const QPointF &at, qreal size)
    {
        ObjectId id = 0;
        committed([&] { id = createSpace(at, square(size), parent); });
        return id;
    }
    static QVector<QPointF> square(qreal size) { return QPolygonF(QRectF(0, 0, size, size)); }

    ObjectId room = Archive::INVALID_OBJECT;
};

} // namespace

TEST_F(ContentBounds, AnEmptySpaceLeavesTheCanvasAsItWas)
{
    const SpaceContentBounds bounds(room, db);
    EXPECT_FALSE(bounds.hasContent());
    EXPECT_TRUE(bounds.rect().isNull());
    EXPECT_EQ(canvasSizeForContent(QSize(30, 40), room, db), QSize(30, 40));
}

TEST_F(ContentBounds, OnePointIsARectangleOfNoSize)
{
    placeAt<FixtureInstance>(room, QPointF(120, 80));
    const SpaceContentBounds bounds(room, db);
    ASSERT_TRUE(bounds.hasContent());
    EXPECT_EQ(bounds.rect().topLeft(), QPointF(120, 80));
    EXPECT_EQ(bounds.rect().size(), QSizeF(0, 0));
    EXPECT_EQ(canvasSizeForContent(QSize(100, 50), room, db), QSize(120, 80));
    EXPECT_EQ(canvasSizeForContent(QSize(500, 50), room, db), QSize(500, 80)) << "never smaller";
}

TEST_F(ContentBounds, ChildOutlinesCountShiftedAndGrandchildrenDoNot)
{
    const ObjectId child = childSpace(room, QPointF(200, 300), 20);
    childSpace(child, QPointF(5000, 5000), 1000);
    placeAt<Scene>(room, QPointF(10.2, 5));
    placeAt<Station>(room, QPointF(150, 320.4));
    // Content of the grandchild's parent lies elsewhere: not in the room.
    placeAt<FixtureInstance>(child, QPointF(9000, 9000));
    const SpaceContentBounds bounds(room, db);
    EXPECT_EQ(bounds.rect(), QRectF(QPointF(10.2, 5), QPointF(220, 320.4)));
    EXPECT_EQ(canvasSizeForContent(QSize(0, 0), room, db), QSize(220, 321));

    // Ids without an object are passed over.
    SpaceContentBounds extended(room, db);
    bitvector missing(4000);
    missing.setBit(3999, false);
    extended.addFixtureInstances(missing);
    extended.addChildSpaces(bitvector(30, 29));
    EXPECT_EQ(extended.rect(), bounds.rect());
}
