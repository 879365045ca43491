/*
 * Checks the layout of the schedule views: ItemCache sorts items into columns, regions and lanes,
 * and EditPreview works out the rectangles shown while an event is created, moved or resized. The
 * regions of a column follow each other from 0 to its extent, and a lane count of 0 marks free
 * time. Positions are grid points, in most cases day column and minute of the day. Items and
 * previews only point at their EventInstance, so the tests keep those alive themselves.
 */
#include "scheduling/views/edit_preview.h"
#include "scheduling/views/view_item_cache.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <deque>

using namespace Scheduling;
using namespace Scheduling::Views;

namespace {

// A day column of minutes, with instances that outlive the cache's items.
class ItemCacheTest : public ::testing::Test
{
protected:
    // Seven day columns, each 1440 minutes long.
    void SetUp() override { cache.configure(Qt::Vertical, 7, QSize(7, 1440)); }

    Item *add(int column, QTime from, QTime to, Archive::ObjectId id = 1)
    {
        // Column 0 is 3 June 2024. Both times lie on the same day, so to must not be earlier than
        // from.
        const QDateTime start(QDate(2024, 6, 3).addDays(column), from, Qt::UTC);
        instances.emplace_back(start, start.secsTo(QDateTime(start.date(), to, Qt::UTC)), id);
        auto item = std::make_unique<Item>(QPoint(column, minuteOfDay(from)),
                                           minuteOfDay(to) - minuteOfDay(from), &instances.back());
        item->state.eventId = id;
        Item *raw = item.get();
        // The cache takes ownership and drops an item it refuses. The raw pointer is only valid if
        // the count went up, so null is returned otherwise.
        const size_t before = cache.getItems().size();
        cache.addItem(std::move(item));
        return cache.getItems().size() > before ? raw : nullptr;
    }

    std::vector<std::tuple<int, int, int>> regions(int column) const
    {
        std::vector<std::tuple<int, int, int>> out;
        for (const OverlapRegion &r : cache.regionsOf(column))
            out.emplace_back(r.start, r.end, r.laneCount);
        return out;
    }

    // A deque keeps its elements in place when it grows at the end; a vector could move them and
    // leave the items with dangling pointers.
    std::deque<EventInstance> instances;
    ItemCache cache;
};

using R = std::tuple<int, int, int>;

} // namespace

TEST_F(ItemCacheTest, OverlappingItemsShareLanes)
{
    Item *a = add(0, QTime(9, 0), QTime(10, 0), 1);
    Item *b = add(0, QTime(9, 30), QTime(11, 0), 2);
    ASSERT_TRUE(a && b);
    // 540 is 9:00 and 660 is 11:00. The region reaches from the earliest start to the latest end
    // of the items that overlap, with free time on both sides.
    EXPECT_EQ(regions(0), (std::vector<R>{{0, 540, 0}, {540, 660, 2}, {660, 1440, 0}}));
    EXPECT_EQ(a->state.lane, 0);
    EXPECT_EQ(b->state.lane, 1);

    Item *c = add(0, QTime(10, 0), QTime(10, 30), 3);
    ASSERT_TRUE(c);
    // c starts at 10:00, just when a ends, so it reuses lane 0 and the region needs no third lane.
    EXPECT_EQ(c->state.lane, 0);
    EXPECT_EQ(regions(0), (std::vector<R>{{0, 540, 0}, {540, 660, 2}, {660, 1440, 0}}));

    EXPECT_EQ(cache.laneCountAt(QPoint(0, 615)), 2);
    EXPECT_EQ(cache.itemsAt(QPoint(0, 615)), (std::vector<Item *>{c, b}));
    // itemsAt is indexed by lane: at 10:50 lane 0 is empty and shows as null. itemsUnder leaves
    // out empty lanes and does not follow the lane order.
    EXPECT_EQ(cache.itemsAt(QPoint(0, 650)), (std::vector<Item *>{nullptr, b}));
    EXPECT_EQ(cache.itemsUnder(QPoint(0, 615)), (std::vector<Item *>{b, c}));
    EXPECT_EQ(cache.laneCountAt(QPoint(0, 100)), 0);
    EXPECT_TRUE(cache.itemsAt(QPoint(0, 100)).empty());
    // A column outside the grid answers 0 instead of failing.
    EXPECT_EQ(cache.laneCountAt(QPoint(9, 600)), 0);
    EXPECT_EQ(cache.maxLaneCounts(), (std::vector<int>{2, 0, 0, 0, 0, 0, 0}));
    // The limit is exclusive: two lanes are crowded for a limit of 1 but not for 2. The result has
    // an entry for each column, even an empty one.
    const auto crowded = cache.crowdedRegions(1);
    ASSERT_EQ(crowded.size(), 7u);
    EXPECT_EQ(crowded[0], (std::vector<std::pair<int, int>>{{540, 660}}));
    EXPECT_TRUE(cache.crowdedRegions(2)[0].empty());
    EXPECT_EQ(cache.itemsOfInstance(c->instance), std::vector<Item *>{c});
}

TEST_F(ItemCacheTest, LaneOrderAndMerging)
{
    // Equal starts: the longer item takes lane 0, whatever the adding order.
    Item *shortItem = add(1, QTime(8, 0), QTime(9, 0), 5);
    Item *longItem = add(1, QTime(8, 0), QTime(12, 0), 6);
    // shortItem was alone in lane 0 until this item came, so a lane can change with a later add
    // and is settled only after the last one.
    EXPECT_EQ(longItem->state.lane, 0);
    EXPECT_EQ(shortItem->state.lane, 1);

    // Back to back: separate regions, each of one lane.
    Item *x = add(2, QTime(9, 0), QTime(10, 0));
    Item *y = add(2, QTime(10, 0), QTime(11, 0));
    EXPECT_EQ(x->state.lane, 0);
    EXPECT_EQ(y->state.lane, 0);
    // The free split left between them is empty and holds no point.
    EXPECT_EQ(regions(2), (std::vector<R>{{0, 540, 0}, {540, 600, 1}, {600, 600, 0}, {600, 660, 1}, {660, 1440, 0}}));
    // A region includes its start and excludes its end, so minute 600 belongs to the second item.
    EXPECT_EQ(cache.laneCountAt(QPoint(2, 600)), 1);

    // Reaching from free time into an occupied region merges both.
    add(3, QTime(10, 0), QTime(11, 0), 1);
    add(3, QTime(9, 0), QTime(10, 30), 2);
    // The new item ends at 630, inside the region from 600 to 660, so the merged region keeps the
    // later end.
    EXPECT_EQ(regions(3), (std::vector<R>{{0, 540, 0}, {540, 660, 2}, {660, 1440, 0}}));

    // Spanning two occupied regions merges them and the time between.
    add(4, QTime(8, 0), QTime(9, 0), 1);
    add(4, QTime(12, 0), QTime(13, 0), 2);
    add(4, QTime(8, 30), QTime(12, 30), 3);
    // The item from 510 to 750 touches both regions, 480 to 540 and 720 to 780. Two lanes are
    // enough, since the first two items do not overlap each other.
    EXPECT_EQ(regions(4), (std::vector<R>{{0, 480, 0}, {480, 780, 2}, {780, 1440, 0}}));

    // An item may end exactly at the end of the day.
    cache.addItem(std::make_unique<Item>(QPoint(5, 1380), 60, &instances.front()));
    // 1380 plus 60 is exactly 1440, and a free region of no length stays behind the item.
    EXPECT_EQ(regions(5), (std::vector<R>{{0, 1380, 0}, {1380, 1440, 1}, {1440, 1440, 0}}));
}

TEST_F(ItemCacheTest, RejectsItemsOutsideTheGrid)
{
    EventInstance instance(QDateTime(QDate(2024, 6, 3), QTime(9, 0), Qt::UTC), 3600, 1);
    struct Case
    {
        QPoint position;
        int span;
        const EventInstance *instance;
    };
    // Each row breaks one condition. The cache is shared by the rows, so an item wrongly accepted
    // would make the following rows fail as well.
    const Case cases[] = {
        {{0, 1440}, 0, &instance},  // start at the extent
        {{0, -1}, 10, &instance},   // before the day
        {{0, 600}, -5, &instance},  // end before start
        {{0, 1430}, 20, &instance}, // past the extent
        {{7, 600}, 10, &instance},  // column past the last
        {{-1, 600}, 10, &instance},
        {{0, 600}, 10, nullptr},
    };
    for (const Case &c : cases) {
        cache.addItem(std::make_unique<Item>(c.position, c.span, c.instance));
        EXPECT_TRUE(cache.isEmpty()) << c.position.x() << "," << c.position.y() << " span " << c.span;
    }
    // Refused items must not split or mark any region on the way.
    EXPECT_EQ(regions(0), (std::vector<R>{{0, 1440, 0}}));

    // No columns at all after configuring with none.
    cache.configure(Qt::Vertical, 0, QSize(0, 1440));
    cache.addItem(std::make_unique<Item>(QPoint(0, 600), 10, &instance));
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_TRUE(cache.maxLaneCounts().empty());

    // New columns wait for a reset before they take items.
    cache.configure(Qt::Vertical, 1, QSize(1, 1440));
    // Only the count changes here. The regions of the new column are made by resetRegions, and
    // without them column 1 cannot place an item.
    cache.setColumnCount(2);
    cache.addItem(std::make_unique<Item>(QPoint(1, 600), 10, &instance));
    EXPECT_TRUE(cache.isEmpty());
    cache.resetRegions();
    cache.addItem(std::make_unique<Item>(QPoint(1, 600), 10, &instance));
    EXPECT_FALSE(cache.isEmpty());
    cache.clear();
    EXPECT_TRUE(cache.isEmpty());
}

TEST(ItemCache, HorizontalCacheSwapsAxes)
{
    ItemCache cache;
    // A cache that was never configured is vertical.
    EXPECT_EQ(cache.crossOrientation(), Qt::Horizontal);
    cache.configure(Qt::Horizontal, 6, QSize(7, 6));
    EXPECT_EQ(cache.crossOrientation(), Qt::Vertical);
    EventInstance i1(QDateTime(QDate(2024, 6, 3), QTime(9, 0), Qt::UTC), 86400 * 2, 1);
    EventInstance i2(QDateTime(QDate(2024, 6, 4), QTime(9, 0), Qt::UTC), 3600, 2);
    // Here x is the day and y the row. The item covers days 1 to 3 of row 2, so it shares day 2
    // with the second item, while row 3 stays free.
    cache.addItem(std::make_unique<Item>(QPoint(1, 2), 3, &i1));
    cache.addItem(std::make_unique<Item>(QPoint(2, 2), 1, &i2));
    EXPECT_EQ(cache.laneCountAt(QPoint(2, 2)), 2);
    EXPECT_EQ(cache.laneCountAt(QPoint(2, 3)), 0);
    EXPECT_EQ(cache.getItems()[0]->rect(Qt::Horizontal), QRect(1, 2, 3, 1));
    EXPECT_EQ(cache.getItems()[0]->rect(Qt::Vertical), QRect(1, 2, 1, 3));
}

TEST(Item, PartKindsAndInstanceData)
{
    Item item;
    EXPECT_EQ(item.duration(), 0);
    EXPECT_TRUE(item.startDateTime().isNull());
    // The index is the part kind: 0 and 1 both start and end here, 2 only starts, 3 does neither
    // and 4 only ends.
    const bool starts[] = {true, true, true, false, false};
    const bool ends[] = {true, true, false, false, true};
    for (int kind = 0; kind <= 4; ++kind) {
        item.state.partKind = kind;
        EXPECT_EQ(item.startsHere(), starts[kind]) << kind;
        EXPECT_EQ(item.endsHere(), ends[kind]) << kind;
    }
    EXPECT_EQ(minuteOfDay(QTime(13, 45)), 825);
    // An invalid time gives -1, which keeps it apart from midnight at 0.
    EXPECT_EQ(minuteOfDay(QTime()), -1);
}

namespace {

std::vector<QRect> spans(EditPreview &p, QPoint a, QPoint b)
{
    p.beginNew(a, b);
    return p.getRects();
}

} // namespace

TEST(EditPreview, SpanRectsWrapAcrossDays)
{
    EditPreview p;
    p.setGridSize(QSize(7, 1440));
    // 23:00 to 01:00 leaves 1440 - 1380 = 60 minutes in the first column and 60 in the next. An
    // end at minute 0 still adds a rectangle of no height to its column.
    EXPECT_EQ(spans(p, {2, 1380}, {3, 60}), (std::vector<QRect>{{2, 1380, 1, 60}, {3, 0, 1, 60}}));
    EXPECT_EQ(spans(p, {2, 1380}, {4, 0}),
              (std::vector<QRect>{{2, 1380, 1, 60}, {3, 0, 1, 1440}, {4, 0, 1, 0}}));
    // The points may come in either order, as when dragging upwards; they are put in order first.
    EXPECT_EQ(spans(p, {4, 0}, {2, 1380}).size(), 3u);
    EXPECT_EQ(spans(p, {1, 600}, {1, 540}), std::vector<QRect>{QRect(1, 540, 1, 60)});
    // Equal points still make a visible span of one minute, so the end becomes 601.
    EXPECT_EQ(spans(p, {1, 600}, {1, 600}), std::vector<QRect>{QRect(1, 600, 1, 1)});
    EXPECT_EQ(p.startPoint(), QPoint(1, 600));
    EXPECT_EQ(p.endPoint(), QPoint(1, 601));

    p.setOrientation(Qt::Horizontal);
    p.setGridSize(QSize(7, 6));
    // The end cell itself is left out: days 5 and 6 of row 0, then days 0 and 1 of row 1.
    EXPECT_EQ(spans(p, {5, 0}, {2, 1}), (std::vector<QRect>{{5, 0, 2, 1}, {0, 1, 2, 1}}));
    EXPECT_EQ(p.endPoint(), QPoint(2, 1));

    p.reset();
    EXPECT_FALSE(p.isActive());
    EXPECT_EQ(p.startPoint(), QPoint());
    EXPECT_EQ(p.endPoint(), QPoint());
}

TEST(EditPreview, MovingAndResizingAnItem)
{
    // The first day of the week comes from the default locale. With British weeks starting on
    // Monday, 3 June is column 0 and the event on 5 June lies in column 2. The locale is put back
    // before anything can fail.
    FullWeekDateMapper week;
    QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    week.setDate(QDate(2024, 6, 3));
    QLocale::setDefault(saved);
    const ViewCoordinateMapper mapper(&week, ViewCoordinateMapper::ColumnView);

    // Four hours from 22:00 cross midnight, so the event is shown as two items of 120 minutes. The
    // second is reached through the parts of the first, and the edit ends at minute 120 of column
    // 3.
    EventInstance instance(QDateTime(QDate(2024, 6, 5), QTime(22, 0), Qt::UTC), 4 * 3600, 1);
    Item first(QPoint(2, 1320), 120, &instance);
    Item second(QPoint(3, 0), 120, &instance);
    first.parts = {&second};

    EditPreview p;
    p.setGridSize(QSize(7, 1440));
    p.setCoordinateMapper(&mapper);
    p.beginEdit(&first);
    EXPECT_EQ(p.getStart(), QPoint(2, 1320));
    EXPECT_EQ(p.getEnd(), QPoint(3, 120));
    // Beginning an edit only records the span; the preview becomes active once something has
    // moved.
    EXPECT_FALSE(p.isActive());
    EXPECT_EQ(p.getRects().size(), 2u);

    p.moveBy(QPoint(0, 180)); // 01:00 to 05:00 on the next day
    EXPECT_TRUE(p.isActive());
    EXPECT_FALSE(first.state.enabled);
    EXPECT_FALSE(second.state.enabled);
    // 1320 + 180 = 1500, which is minute 60 of the next column, where all 240 minutes fit into one
    // rectangle. Both original items are disabled while the preview is active.
    EXPECT_EQ(p.getRects(), std::vector<QRect>{QRect(3, 60, 1, 240)});

    p.moveBy(QPoint(0, 0));
    // Offsets count from the start of the edit, not from the last move, so zero means no change
    // and enables the items again. The rectangles keep the last moved span.
    EXPECT_FALSE(p.isActive());
    EXPECT_TRUE(first.state.enabled);
    EXPECT_EQ(p.getRects(), std::vector<QRect>{QRect(3, 60, 1, 240)});

    // Past the last day the start stays on it; the end may lie beyond the grid.
    p.moveBy(QPoint(5, 0));
    // Column 2 + 5 = 7 is held at 6, the last day, with its minute kept; the end goes to 3 + 5 =
    // 8.
    EXPECT_EQ(p.startPoint(), QPoint(6, 1320));
    EXPECT_EQ(p.endPoint(), QPoint(8, 120));

    // Pulling the end above the start keeps one minute of span.
    p.beginEdit(&first);
    p.moveEndTo(QPoint(2, 1000));
    EXPECT_EQ(p.getRects(), std::vector<QRect>{QRect(2, 1320, 1, 1)});
    EXPECT_TRUE(p.isActive());
    // Back at its original end the preview is inactive, but unlike a move by zero this leaves the
    // items disabled until the next beginEdit or reset.
    p.moveEndTo(p.getEnd());
    EXPECT_FALSE(p.isActive());
    EXPECT_FALSE(first.state.enabled);

    // Pushing the start past the end keeps one minute too.
    p.beginEdit(&first);
    EXPECT_TRUE(first.state.enabled);
    p.moveStartTo(QPoint(3, 500));
    // The start is held one minute before the original end, at 120 - 1 = 119.
    EXPECT_EQ(p.getRects(), std::vector<QRect>{QRect(3, 119, 1, 1)});
    // The end was not changed by the previous call, so the start can be moved again freely.
    p.moveStartTo(QPoint(1, 600));
    EXPECT_EQ(p.startPoint(), QPoint(1, 600));
    EXPECT_EQ(p.endPoint(), QPoint(3, 120));

    p.reset();
    // Reset must enable every part of the edited event, not only the item the edit began with.
    EXPECT_TRUE(first.state.enabled && second.state.enabled);
    EXPECT_EQ(p.editedItem(), nullptr);
}
