// The visible window of a timeline: every setter keeps the window inside the
// length and at least the minimum span wide, and signals once per change.

#include "orbisk/property_models/timescale_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

using std::chrono::milliseconds;

// One row of the table: a window to start from, one change, and the window and number of signals
// expected after it.
struct ScaleCase
{
    const char *name;
    qint64 first, last; // the window before, over a 60000 ms timeline
    std::function<void(TimescaleModel &)> change;
    qint64 start, end;
    int emitted;
};

TEST(TimescaleModel, SettersKeepTheWindowAndSignalOncePerChange)
{
    // One zoom step scales the width by 1.1 around the anchor: 20000 to 30000 around 25000 becomes
    // 19500 to 30500. Zooming in divides, giving 20454.5 and 29545.5, both cut to whole
    // milliseconds. An anchor outside counts as the nearer edge, so 0 keeps the start at 20000.
    // Scrolling keeps the width: 59000 with a width of 4000 ends up as 56000 to 60000. A reversed
    // range is not swapped: 30000 to 20000 becomes the minimum span from 20000. A longer length
    // signals although the window stays.
    const ScaleCase cases[] = {
        {"range past the end", 0, 60000, [](TimescaleModel &m) { m.setRange(milliseconds(50000), milliseconds(70000)); },
         50000, 60000, 1},
        {"range narrower than the span", 0, 60000,
         [](TimescaleModel &m) { m.setRange(milliseconds(59500), milliseconds(59800)); }, 59000, 60000, 1},
        {"range with first after last", 0, 60000,
         [](TimescaleModel &m) { m.setRange(milliseconds(30000), milliseconds(20000)); }, 20000, 21000, 1},
        {"unchanged range", 1000, 5000, [](TimescaleModel &m) { m.setRange(milliseconds(1000), milliseconds(5000)); },
         1000, 5000, 0},
        {"start before 0", 1000, 5000, [](TimescaleModel &m) { m.setStart(milliseconds(-7)); }, 0, 5000, 1},
        {"start into the span", 1000, 5000, [](TimescaleModel &m) { m.setStart(milliseconds(4900)); }, 4000, 5000, 1},
        {"end below the span", 1000, 5000, [](TimescaleModel &m) { m.setEnd(milliseconds(1200)); }, 1000, 2000, 1},
        {"end past the length", 1000, 5000, [](TimescaleModel &m) { m.setEnd(milliseconds(99999)); }, 1000, 60000, 1},
        {"scroll past the end", 1000, 5000, [](TimescaleModel &m) { m.scrollTo(milliseconds(59000)); }, 56000, 60000,
         1},
        {"scroll before 0", 1000, 5000, [](TimescaleModel &m) { m.scrollTo(milliseconds(-100)); }, 0, 4000, 1},
        {"zoom out around the middle", 20000, 30000, [](TimescaleModel &m) { m.zoom(milliseconds(25000), 1); }, 19500,
         30500, 1},
        {"zoom in around the middle", 20000, 30000, [](TimescaleModel &m) { m.zoom(milliseconds(25000), -1); }, 20454,
         29545, 1},
        {"zoom anchor outside the window", 20000, 30000, [](TimescaleModel &m) { m.zoom(milliseconds(0), 1); }, 20000,
         31000, 1},
        {"zoom in at the minimum span", 20000, 21000, [](TimescaleModel &m) { m.zoom(milliseconds(20500), -1); }, 20000,
         21000, 0},
        {"zoom out at the minimum span", 20000, 21000, [](TimescaleModel &m) { m.zoom(milliseconds(20500), 1); }, 19950,
         21050, 1},
        {"zoom out past both ends", 0, 60000, [](TimescaleModel &m) { m.zoom(milliseconds(30000), 1); }, 0, 60000, 0},
        {"zoom 1000 steps out", 20000, 30000, [](TimescaleModel &m) { m.zoom(milliseconds(25000), 1000); }, 0, 60000, 1},
        {"zoom 1000 steps out at an edge", 20000, 30000, [](TimescaleModel &m) { m.zoom(milliseconds(20000), 1000); },
         20000, 60000, 1},
        {"zoom 1000 steps in", 20000, 30000, [](TimescaleModel &m) { m.zoom(milliseconds(25000), -1000); }, 25000,
         26000, 1},
        {"length 0", 1000, 5000, [](TimescaleModel &m) { m.setLength(milliseconds(0)); }, 0, 0, 1},
        {"negative length", 1000, 5000, [](TimescaleModel &m) { m.setLength(milliseconds(-5)); }, 0, 0, 1},
        {"same length", 1000, 5000, [](TimescaleModel &m) { m.setLength(milliseconds(60000)); }, 1000, 5000, 0},
        {"longer length", 1000, 5000, [](TimescaleModel &m) { m.setLength(milliseconds(90000)); }, 1000, 5000, 1},
    };
    for (const ScaleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row, so no window or length carries over; 1000 ms is the minimum
        // span.
        TimescaleModel model(milliseconds(1000));
        // The length comes before the range, because the range is fitted into it.
        model.setLength(milliseconds(60000));
        model.setRange(milliseconds(c.first), milliseconds(c.last));
        // Confirms that the starting window was taken unchanged; otherwise the expected results
        // would not apply.
        ASSERT_EQ(model.start().count(), c.first);
        ASSERT_EQ(model.end().count(), c.last);
        // Made after the preparation, whose own signals must not count.
        QSignalSpy changed(&model, &TimescaleModel::scaleChanged);
        c.change(model);
        EXPECT_EQ(model.start().count(), c.start);
        EXPECT_EQ(model.end().count(), c.end);
        // Stops here on a wrong count, so reading the first signal below is sure to find one.
        ASSERT_EQ(changed.count(), c.emitted);
        if (c.emitted == 1) {
            // The signal carries the new start and end, which must match what the getters return.
            EXPECT_EQ(changed.at(0).at(0).value<milliseconds>().count(), c.start);
            EXPECT_EQ(changed.at(0).at(1).value<milliseconds>().count(), c.end);
        }
    }
}

TEST(TimescaleModel, ContainsAndATimelineShorterThanTheSpan)
{
    TimescaleModel model(milliseconds(1000));
    EXPECT_TRUE(model.contains(milliseconds(0)));
    model.setLength(milliseconds(400));
    model.setRange(milliseconds(0), milliseconds(400));
    // The lower bounds win when the window cannot fit.
    EXPECT_EQ(model.start().count(), 0);
    // The minimum span beats the length: from 0 the end goes to 1000, past the 400 ms timeline.
    EXPECT_EQ(model.end().count(), 1000);
    // Both ends belong to the window, so 1000 is inside and 1001 is not.
    EXPECT_TRUE(model.contains(milliseconds(1000)));
    EXPECT_FALSE(model.contains(milliseconds(1001)));
    EXPECT_FALSE(model.contains(milliseconds(-1)));
}

} // namespace
