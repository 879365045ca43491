// The timeline panel over a real project and the application's own scene
// editor: the time mapping, the ruler and its gestures, the timing column,
// the element area's gestures (each one undo step through the editors),
// the rows' names and tints, and pictures of each for a look.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/property_models/timeline_element_time_model.h"
#include "orbisk/property_models/timescale_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"
#include "orbisk/widgets/tests/timeline_input_support.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/tests/timeline_panel_fixture.h"
#include "orbisk/widgets/tests/translation_support.h"
#include "orbisk/widgets/timeline/time_position_mapper.h"
#include "orbisk/widgets/timeline/timeline_context_widget.h"
#include "orbisk/widgets/timeline/timeline_element_painter_widget.h"
#include "orbisk/widgets/timeline/timeline_element_time_widget.h"
#include "orbisk/widgets/timeline/timeline_rows_widget.h"
#include "orbisk/widgets/timeline/timeline_widget.h"
#include "orbisk/widgets/timeline/timescale_widget.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/tests/operations_project_support.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/group.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <optional>
#include <QUndoStack>
#include <QWheelEvent>

#include <gtest/gtest.h>

using Archive::ObjectId;
using std::chrono::milliseconds;

namespace {

using namespace timeline_input;
// A neighbour in the same unity batch may have a typeInto of its own in this
// anonymous namespace, which would hide the directive's.
using timeline_input::typeInto;

// Whether the picture could be written is not checked, so a missing output folder costs the
// pictures but fails no test.
void saveShot(QWidget &widget, const char *name)
{
    widget.grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QString::fromLatin1(name)));
}

// ---- Time mapping

TEST(TimePositionMapping, RoundedSixtyFourBitFormulasEmptyRangesAndClosedClamps)
{
    // The two directions are separate checks in one row: time gives pos, and x gives timeAtX. In
    // the first row 5 ms of 1000 over 100 px is 0.5 px, which must come out as 1. In the last row
    // both ranges start below zero, and time 0 is the middle of both.
    const struct
    {
        // Times are 64 bits and pixels 32. The long row needs that, since its range end of
        // 43200000000 does not fit in 32 bits even before it is multiplied by a pixel count.
        qint64 t0, t1;
        qint32 p0, p1;
        qint64 time, pos, x, timeAtX;
    } cases[] = {
        {0, 1000, 0, 100, 5, 1, 1, 10},            // halves round up
        {0, 3, 0, 10, 1, 3, 5, 2},                 // (10 + 1) / 3, (15 + 5) / 10
        {1000, 1000, 10, 20, 5000, 10, 15, 1000},  // an empty time range maps to the start
        {0, 1000, 5, 5, 500, 5, 9, 0},             // an empty pixel range maps to the start
        {0, 43200000000, 0, 1920, 21600000000, 960, 1920, 43200000000}, // no 32-bit overflow
        {-5000, 5000, -100, 100, 0, 0, -100, -5000},
    };
    for (const auto &c : cases) {
        // A new mapper for each row, so that no range is left over from the row before.
        TimePositionMapper m;
        m.setTimeRange(c.t0, c.t1);
        m.setPosRange(c.p0, c.p1);
        EXPECT_EQ(m.timeToPos(c.time), c.pos) << c.t0 << ".." << c.t1 << " t " << c.time;
        EXPECT_EQ(m.posToTime(c.x), c.timeAtX) << c.p0 << ".." << c.p1 << " x " << c.x;
    }
    TimePositionMapper m;
    EXPECT_EQ(m.pixelsPerMs(), 0.0) << "all zero at construction";
    // The setter tells whether the range changed. A new mapper already has 0 to 0, so setting that
    // again counts as no change.
    EXPECT_FALSE(m.setTimeRange(0, 0));
    EXPECT_TRUE(m.setTimeRange(0, 1000));
    EXPECT_FALSE(m.setTimeRange(0, 1000)) << "unchanged";
    EXPECT_TRUE(m.setTimeRange(0, 2000));
    m.setPosRange(0, 100);
    // 100 px over 2000 ms.
    EXPECT_DOUBLE_EQ(m.pixelsPerMs(), 0.05);
    EXPECT_EQ(m.clampPos(-5), 0);
    EXPECT_EQ(m.clampPos(150), 100);
    EXPECT_EQ(m.clampTime(-1), 0);
    EXPECT_EQ(m.clampTime(2001), 2000);
    // Both ends belong to the range: with pixels 0 to 100, 100 is still inside and 101 is the
    // first one outside.
    EXPECT_TRUE(m.containsPos(100) && m.containsPos(0) && !m.containsPos(101));
    EXPECT_TRUE(m.containsTime(2000) && !m.containsTime(-1));
}

TEST(TimescaleRuler, IntervalTableRowChoiceAndLabelTexts)
{
    // Each row is a pair of label step and tick step in milliseconds. The label steps must rise
    // strictly, as the loop below checks, so that a wider need leads to a later row.
    const auto &table = timescaleIntervals();
    ASSERT_EQ(table.size(), 18u);
    EXPECT_EQ(table.front(), TimescaleInterval(100, 100));
    EXPECT_EQ(table.back(), TimescaleInterval(43200000, 10800000));
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].first, table[i].first);
    // 10 s over 1000 px with 80 px labels: a = 800, the row (1000, 200).
    EXPECT_EQ(TimescaleWidget::intervalRow(80, 10000, 1000), 3);
    // The value a is the time that one label's width covers: label width times range over pixel
    // width, here 80 * 1250 / 1000 = 100. It equals the first label step exactly, and an exact fit
    // still takes that row.
    EXPECT_EQ(TimescaleWidget::intervalRow(80, 1250, 1000), 0) << "a = 100 takes the first row";
    EXPECT_EQ(TimescaleWidget::intervalRow(80, 540000000, 1000), 17) << "a = 43200000";
    // The 13 ms more than in the line before add 13 * 80 / 1000 = 1.04 to a. That passes the
    // widest step of 43200000 even when a is cut to whole milliseconds; 12 ms would add only 0.96.
    EXPECT_EQ(TimescaleWidget::intervalRow(80, 540000013, 1000), -1) << "a beyond the widest";
    EXPECT_EQ(TimescaleWidget::intervalRow(80, 10000, 0), -1) << "no width";
    // Zero has an empty label, not "0s".
    EXPECT_EQ(TimescaleWidget::labelText(0), QString());
    EXPECT_EQ(TimescaleWidget::labelText(90000), QStringLiteral("1m 30s"));
    EXPECT_EQ(TimescaleWidget::labelText(2500), QStringLiteral("2.5s"));
    // 3723456 ms is 1 h, 2 min, 3 s and 456 ms. The hundredths are cut, not rounded, so 456 ms
    // shows as 45.
    EXPECT_EQ(TimescaleWidget::cursorText(3723456), QStringLiteral("01:02:03.45"));
}

// A ruler 1000 px wide over the first 10 s of a 60 s timeline. In the tick part one pixel is
// therefore 10 ms, which the expected positions below rely on. The overview bar has a scale of its
// own, as it spreads the whole length between two side margins.
class Ruler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setLength(milliseconds(60000));
        model.setRange(milliseconds(0), milliseconds(10000));
        ruler.resize(1000, ruler.minimumSizeHint().height());
        ruler.show();
        QCoreApplication::processEvents();
    }
    // Just inside the top of the overview bar, where the handles and the window between them react
    // to the pointer.
    int barY() const { return int(dpiScaled(TimescaleWidget::BarTop)) + 1; }
    // The overview bar's x of a time.
    static double overview(qint64 t, qint64 length, int width)
    {
        const double margin = dpiScaled(TimescaleWidget::SideMargin);
        return double(t) * (width - 2 * margin) / double(length) + margin;
    }
    // Uses the model's length at the time of the call, so a test that changes the length has to do
    // so before it asks for a handle.
    int handleX(qint64 t) const { return int(std::lround(overview(t, model.length().count(), ruler.width()))); }
    // Close to the lower edge, in the tick part under the overview bar, where a press moves the
    // time cursor.
    int rulerY() const { return ruler.height() - 2; }

    // The ruler keeps pointers to the model and the cursor. They are declared before it so that
    // they are built first and destroyed last.
    TimescaleModel model;
    TimeCursor cursor;
    TimescaleWidget ruler{&model, &cursor};
};

TEST_F(Ruler, ConstructionFontHintAndTicksOfATenSecondWindow)
{
    EXPECT_EQ(ruler.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(ruler.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_TRUE(ruler.hasMouseTracking());
    EXPECT_EQ(ruler.focusPolicy(), Qt::WheelFocus);
    EXPECT_DOUBLE_EQ(ruler.font().pointSizeF(), 7.95);
    EXPECT_EQ(ruler.minimumSizeHint(),
              QSize(int(2 * dpiScaled(7)), int(QFontMetricsF(ruler.font()).height() + 2 * dpiScaled(6) +
                                               dpiScaled(5) + dpiScaled(5))));

    // The label width depends on the font of the machine, so the row is looked up and the expected
    // counts are derived from it. With the row (1000, 200) there would be 10000 / 200 + 1 = 51
    // ticks, 20 px apart, every fifth of them major, and 10000 / 1000 - 1 = 9 labels.
    const int row = TimescaleWidget::intervalRow(qint64(ruler.labelWidth()), 10000, 1000);
    // Stops the test here, since -1 would be turned into a huge index by the cast below.
    ASSERT_GE(row, 0);
    const auto [labelStep, tickStep] = timescaleIntervals()[size_t(row)];
    const std::vector<TimescaleWidget::Tick> ticks = ruler.ticks();
    ASSERT_EQ(qint64(ticks.size()), 10000 / tickStep + 1);
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].x, int(i * tickStep / 10)) << i;
        EXPECT_EQ(ticks[i].major, qint64(i) * tickStep % labelStep == 0) << i;
    }
    // The labels at 0 and at the right edge would cross the widget's edges.
    const std::vector<TimescaleWidget::Label> labels = ruler.labels();
    ASSERT_EQ(qint64(labels.size()), 10000 / labelStep - 1);
    for (const auto &label : labels) {
        EXPECT_GT(label.rect.left(), 0);
        EXPECT_LT(label.rect.right() + 1, ruler.width());
    }
    EXPECT_EQ(labels.front().text, TimescaleWidget::labelText(labelStep));

    // 600000000 ms over 100 px is 6000000 ms a pixel. A label wider than about 7 px then needs
    // more than the widest step of 43200000, so no row fits and the ruler has neither ticks nor
    // labels.
    model.setLength(milliseconds(600000000));
    model.setRange(milliseconds(0), milliseconds(600000000));
    ruler.resize(100, ruler.height());
    EXPECT_TRUE(ruler.ticks().empty()) << "a window too wide for the table";
    EXPECT_TRUE(ruler.labels().empty());
}

TEST_F(Ruler, HoverModesAndTheirOrderWhenBothHandlesAreNear)
{
    hoverAt(&ruler, {handleX(0), barY()});
    EXPECT_EQ(ruler.hoverMode(), TimescaleWidget::StartHandle);
    hoverAt(&ruler, {handleX(10000), barY()});
    EXPECT_EQ(ruler.hoverMode(), TimescaleWidget::EndHandle);
    // With a side margin of 7 px the 10 s window covers the bar from about 7 to 171. So 90 is well
    // inside it, away from both handles, and 500 is past it.
    hoverAt(&ruler, {90, barY()});
    EXPECT_EQ(ruler.hoverMode(), TimescaleWidget::Window);
    hoverAt(&ruler, {500, barY()});
    EXPECT_EQ(ruler.hoverMode(), TimescaleWidget::Ruler) << "the bar beside the window";
    hoverAt(&ruler, {90, rulerY()});
    EXPECT_EQ(ruler.hoverMode(), TimescaleWidget::Ruler);
    // Sent by hand, because the simulated pointer never really leaves the widget.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&ruler, &leave);
    EXPECT_EQ(ruler.hoverMode(), TimescaleWidget::NoHover);

    // A one-second window in ten minutes: both handles under the pointer.
    model.setLength(milliseconds(600000));
    // One second of ten minutes is less than 2 px on the bar, so nearness alone cannot decide at
    // the ends. With the start at 0 the start handle has no room to the left, and at a span of
    // 1000 ms none to the right either, as the drag test below shows. The end handle must win
    // there, and the start handle at the other end, or the window could not be widened.
    const struct
    {
        qint64 start;
        int x;
        int mode;
    } near[] = {
        {0, 1, TimescaleWidget::EndHandle},           // the start is at 0
        {599000, 1, TimescaleWidget::StartHandle},    // the end is at the length
        {300000, 0, TimescaleWidget::StartHandle},    // nearer the start handle
        {300000, 2, TimescaleWidget::EndHandle},      // nearer the end handle
    };
    for (const auto &c : near) {
        model.setRange(milliseconds(c.start), milliseconds(c.start + 1000));
        // x: 0 on the start handle, 2 on the end handle, 1 halfway.
        const double hs = overview(c.start, 600000, ruler.width());
        const double he = overview(c.start + 1000, 600000, ruler.width());
        // Guards the setup: if the handles were far enough apart to be told from each other, the
        // cases would pass without testing the choice between them.
        ASSERT_LT(he - hs, 2 * ((dpiScaled(5) + dpiScaled(6)) / 2 + 1)) << "both handles are near";
        // Rounding outwards keeps the pointer on the outer side of the handle it is meant for. At
        // 300000 with a 7 px margin the handles lie at 500.0 and about 501.6, so the pointer goes
        // to 500 for the start and 502 for the end.
        const int x = c.x == 0 ? int(std::floor(hs)) : c.x == 2 ? int(std::ceil(he)) : int(std::lround((hs + he) / 2));
        hoverAt(&ruler, {x, barY()});
        EXPECT_EQ(ruler.hoverMode(), c.mode) << c.start << " x " << c.x;
    }
}

TEST_F(Ruler, DragsScrubbingAndTheWheel)
{
    // The pointer is brought over the handle before the press, so that the hover mode is already
    // set when the gesture begins.
    hoverAt(&ruler, {handleX(0), barY()});
    press(&ruler, {handleX(0), barY()});
    // 900 px on the bar is a time of about 54 s, far past the window's end at 10 s. The start
    // stops at 9000, which shows a minimum span of 1000 ms.
    dragTo(&ruler, {900, barY()});
    EXPECT_EQ(model.start().count(), 9000) << "the start stops the minimum span before the end";
    release(&ruler, {900, barY()});

    // Back to the first window, so that the next gesture does not depend on where the last one
    // ended.
    model.setRange(milliseconds(0), milliseconds(10000));
    hoverAt(&ruler, {90, barY()});
    ASSERT_EQ(ruler.hoverMode(), TimescaleWidget::Window);
    press(&ruler, {90, barY()});
    // The distance from the window's left edge to the point where it was gripped. It has to stay
    // the same during the drag, or the window would jump so that its edge lies under the pointer.
    const double grab = 90 - overview(0, 60000, ruler.width());
    dragTo(&ruler, {500, barY()});
    const double margin = dpiScaled(TimescaleWidget::SideMargin);
    // The reverse of overview(), cut to whole milliseconds. With a margin of 7 px the grip is 83,
    // so the start is (500 - 83 - 7) / 986 * 60000, which gives 24949.
    EXPECT_EQ(model.start().count(), qint64((500 - grab - margin) / (ruler.width() - 2 * margin) * 60000));
    EXPECT_EQ(model.end() - model.start(), milliseconds(10000)) << "the window keeps its span";
    release(&ruler, {500, barY()});

    model.setRange(milliseconds(0), milliseconds(10000));
    hoverAt(&ruler, {500, rulerY()});
    // Setting a time is what makes the cursor visible; the press below does both at once.
    EXPECT_FALSE(cursor.isVisible());
    press(&ruler, {500, rulerY()});
    EXPECT_EQ(cursor.time().count(), 5000);
    EXPECT_TRUE(cursor.isVisible() && cursor.isScrubbing());
    dragTo(&ruler, {250, rulerY()});
    EXPECT_EQ(cursor.time().count(), 2500);
    // 40 px left of the ruler would be -400 ms. The pointer can be there because a drag goes on
    // outside the widget.
    dragTo(&ruler, {-40, rulerY()});
    EXPECT_EQ(cursor.time().count(), 0) << "clamped to the window";
    release(&ruler, {250, rulerY()});
    EXPECT_FALSE(cursor.isScrubbing());

    // Control with the wheel zooms about the pointer's time by 1.1 a notch.
    model.setRange(milliseconds(10000), milliseconds(20000));
    // 120 is one notch of the wheel in Qt. The pointer is over the middle of the window, at 15000
    // ms, and that time has to stay in view. The span becomes about 9091 ms; the tolerance of 2
    // allows for both ends being whole milliseconds.
    EXPECT_TRUE(wheel(&ruler, {500, rulerY()}, 120, Qt::ControlModifier));
    const qint64 narrowed = (model.end() - model.start()).count();
    EXPECT_NEAR(double(narrowed), 10000 / 1.1, 2.0);
    EXPECT_TRUE(model.contains(milliseconds(15000)));
    wheel(&ruler, {500, rulerY()}, -120, Qt::ControlModifier);
    // Measured against the narrowed span as it really came out, not against 10000, so that the
    // rounding of the first zoom does not count twice.
    EXPECT_NEAR(double((model.end() - model.start()).count()), narrowed * 1.1, 2.0);
    // Without Control it moves the window by whole spans a notch.
    model.setRange(milliseconds(10000), milliseconds(20000));
    // A negative turn goes towards the beginning, by the full span of 10000 ms from 10000 to 0.
    // The half notch after it goes forwards by half a span, to 5000.
    wheel(&ruler, {500, rulerY()}, -120, Qt::NoModifier);
    EXPECT_EQ(model.start().count(), 0);
    wheel(&ruler, {500, rulerY()}, 60, Qt::NoModifier);
    EXPECT_EQ(model.start().count(), 5000);
}

TEST_F(Ruler, TheCursorBoxStaysInsideAndAZeroLengthTimelineIsAllWindow)
{
    EXPECT_TRUE(ruler.cursorBox().isNull()) << "a hidden cursor";
    // The box is not centred on the cursor at the edges but pushed inwards: flush left at 0 and
    // flush right at 10000. The window's last millisecond still counts as inside, and 10001 is the
    // first time without a box.
    cursor.setTime(milliseconds(0));
    EXPECT_EQ(ruler.cursorBox().left(), 0);
    cursor.setTime(milliseconds(10000));
    EXPECT_EQ(ruler.cursorBox().left() + ruler.cursorBox().width(), ruler.width());
    cursor.setTime(milliseconds(10001));
    EXPECT_TRUE(ruler.cursorBox().isNull()) << "outside the window";

    // Three zoom levels, the cursor at both edges.
    const struct
    {
        qint64 length, end, cursorAt;
        const char *name;
    } shots[] = {
        {60000, 10000, 0, "timescale_10s_left.png"},
        {600000, 120000, 120000, "timescale_2min_right.png"},
        {7200000, 3600000, 3600000, "timescale_1h_right.png"},
    };
    for (const auto &s : shots) {
        // The length goes first because the second and third windows end beyond the length of the
        // case before them: 120000 against 60000, and 3600000 against 600000.
        model.setLength(milliseconds(s.length));
        model.setRange(milliseconds(0), milliseconds(s.end));
        cursor.setTime(milliseconds(s.cursorAt));
        // The handle's place has moved with the new length, so the pointer is put on it again and
        // the picture is taken with that handle hovered.
        hoverAt(&ruler, {handleX(0), barY()});
        saveShot(ruler, s.name);
        EXPECT_FALSE(ruler.ticks().empty()) << s.name;
    }

    // A model that is given no length. The bar's scale divides by the length, so this case needs
    // an answer of its own: the window fills the bar from margin to margin.
    TimescaleModel empty;
    TimescaleWidget zero(&empty, &cursor);
    zero.resize(1000, zero.minimumSizeHint().height());
    const auto edges = zero.windowEdges();
    EXPECT_DOUBLE_EQ(edges.first, dpiScaled(7));
    EXPECT_DOUBLE_EQ(edges.second, 1000 - dpiScaled(7));
    hoverAt(&zero, {500, barY()});
    EXPECT_EQ(zero.hoverMode(), TimescaleWidget::Window);
    press(&zero, {500, barY()});
    // The window can be gripped, but with no length there is no time to move it to, so the start
    // stays at 0.
    dragTo(&zero, {700, barY()});
    EXPECT_EQ(empty.start().count(), 0);
    // Taking the picture also runs the painting code with a length of zero.
    const QImage picture = zero.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    saveShot(zero, "timescale_zero_length.png");
}

// ---- The timing column against a model of its own: refusals, flags, types.

class TimingModel : public AbstractPropertyModel
{
public:
    // The ids are the column's rows from the top: 0 to 4 are times from 1000 to 5000 ms, 5 is the
    // skew type and 6 the direction. The values all differ, so a field that shows another row's
    // value is noticed.
    TimingModel()
    {
        for (int id = 0; id < 5; ++id)
            values[size_t(id)] = QVariant(1000 * (id + 1));
        values[5] = QVariant::fromValue(SkewType(2));
        values[6] = QVariant::fromValue(SkewDirection(4));
        flagWords.fill(Flags(Enabled) | Visible);
    }
    QVariant value(int32_t id) const override { return id >= 0 && id < 7 ? values[size_t(id)] : QVariant(); }
    // Each attempt is recorded before it is decided on, so a test can count refused edits as well.
    // A refusal returns false and leaves the value alone. A plain success stores the value and
    // sends the signal.
    bool setValue(int32_t id, const QVariant &value) override
    {
        sent.emplace_back(id, value);
        if (refuse || id < 0 || id >= 7)
            return false;
        // Success without a signal: the column is not told that the model holds something else, so
        // it has to read the value back by itself after the edit.
        if (keepsQuietly) {
            values[size_t(id)] = *keepsQuietly;
            return true;
        }
        values[size_t(id)] = value;
        emitValueChanged(id);
        return true;
    }
    Flags flags(int32_t id) const override { return id >= 0 && id < 7 ? flagWords[size_t(id)] : Flags(); }
    // Lists 9 too, an id with neither value nor flags here and without a row in the column, which
    // has to cope with it.
    std::vector<int32_t> properties() const override { return {0, 1, 2, 3, 4, 5, 6, 9}; }
    // There is no range check, so the id must be 0 to 6; the same holds for setShown().
    void setFlags(int id, Flags flags)
    {
        flagWords[size_t(id)] = flags;
        emitFlagsChanged(id);
    }
    // Changes a value as if from elsewhere, past setValue(). It is not recorded in sent, so
    // anything found there afterwards was written by the column.
    void setShown(int id, const QVariant &value)
    {
        values[size_t(id)] = value;
        emitValueChanged(id);
    }

    std::array<QVariant, 7> values;
    std::array<Flags, 7> flagWords;
    // The attempts in order, as id and value; the tests clear it before the step they want to
    // count.
    std::vector<std::pair<int, QVariant>> sent;
    bool refuse = false;
    // Takes an edit but holds this instead, without a signal.
    std::optional<QVariant> keepsQuietly;
};

// A time the model takes but holds otherwise, as when each selected element
// is stopped by its neighbours and their values still differ: the column
// shows what the model holds, not what was typed.
TEST(TimelineTimingColumn, ATakenTimeShowsWhatTheModelHolds)
{
    // Declared before the column, which holds a pointer to it, and so destroyed after it.
    TimingModel model;
    TimelineElementTimeWidget column(nullptr);
    column.setModel(&model);
    column.show();
    QCoreApplication::processEvents();
    struct Case
    {
        QVariant held;
        QString shown;
    };
    // An invalid value stands for "no common time" and must leave the field empty. 1500 ms must
    // show as 1.50 although 9 s was typed.
    const Case cases[] = {{QVariant(), QString()}, {QVariant(1500), QStringLiteral("1.50")}};
    for (const Case &c : cases) {
        // Assigning an invalid variant still fills the optional, so the first case does take the
        // quiet path in setValue(); an empty optional would store the typed time instead.
        model.keepsQuietly = c.held;
        model.sent.clear();
        typeInto(column.timeEdit(4), QStringLiteral("9s"));
        // One typed time is one write, even though the text is entered key by key and the field is
        // then filled again.
        ASSERT_EQ(model.sent.size(), 1u);
        EXPECT_EQ(column.timeEdit(4)->text(), c.shown) << c.held.toInt();
    }
}

TEST(TimelineTimingColumn, RowsCombosEditsRefusalsAndFlags)
{
    TimingModel model;
    TimelineElementTimeWidget column(nullptr);
    column.setModel(&model);
    column.resize(300, 300);
    column.show();
    QCoreApplication::processEvents();
    // Filling the fields and the combo boxes from the model must not look like an edit by the
    // user, or just showing an element would change it.
    EXPECT_TRUE(model.sent.empty()) << "showing values writes nothing back";
    const QStringList labels = {QStringLiteral("Start"),  QStringLiteral("End"),       QStringLiteral("Length"),
                                QStringLiteral("Fade"),   QStringLiteral("Release"),   QStringLiteral("Skew type"),
                                QStringLiteral("Skew direction")};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(column.label(row)->text(), labels[row]);
    ASSERT_EQ(column.skewTypeCombo()->count(), 7);
    ASSERT_EQ(column.skewDirectionCombo()->count(), 5);
    EXPECT_EQ(column.skewTypeCombo()->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(column.skewTypeCombo()->itemText(6), QStringLiteral("Multispeed"));
    EXPECT_EQ(column.skewDirectionCombo()->itemText(0), QStringLiteral("Forwards"));
    EXPECT_EQ(column.skewDirectionCombo()->itemText(4), QStringLiteral("Shuffled"));
    // The items carry the enum value itself and not a plain number, so that what a choice sends to
    // the model has the same type as what the model holds.
    EXPECT_EQ(column.skewTypeCombo()->itemData(3).userType(), qMetaTypeId<SkewType>());
    EXPECT_EQ(column.skewTypeCombo()->currentIndex(), 2);
    EXPECT_EQ(column.skewDirectionCombo()->currentIndex(), 4);
    EXPECT_EQ(column.timeEdit(3)->time(), 4000);

    // The text is turned into milliseconds on the way: "5s" reaches the model as 5000, under the
    // id of the first row.
    typeInto(column.timeEdit(0), QStringLiteral("5s"));
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].first, 0);
    EXPECT_EQ(model.sent[0].second.toInt(), 5000);
    column.timeEdit(1)->setFocus();
    // Cleared after the focus has moved, so that anything the field just left may send is not
    // counted here.
    model.sent.clear();
    column.timeEdit(1)->selectAll();
    QTest::keyClick(column.timeEdit(1), Qt::Key_Delete);
    // Emitted by hand, since deleting the text does not in itself finish the edit.
    emit column.timeEdit(1)->editingFinished();
    EXPECT_TRUE(model.sent.empty()) << "an empty edit sends nothing";
    EXPECT_EQ(column.timeEdit(1)->time(), 2000) << "and shows the model's value again";

    model.refuse = true;
    column.timeEdit(3)->setFocus();
    model.sent.clear();
    typeInto(column.timeEdit(3), QStringLiteral("9s"));
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(column.timeEdit(3)->time(), 4000) << "a refused time shows the model's again";
    // The choice goes to the model first and is refused there, so the box has to return to entry 2
    // by itself. The refused attempt is still the last one recorded.
    column.skewTypeCombo()->setCurrentIndex(5);
    EXPECT_EQ(model.sent.back().first, 5);
    EXPECT_EQ(model.sent.back().second.value<SkewType>(), SkewType(5));
    EXPECT_EQ(column.skewTypeCombo()->currentIndex(), 2) << "refused: the model's type again";
    // From here on the model takes edits again and the record is empty. The checks for an empty
    // record further down depend on both.
    model.refuse = false;
    model.sent.clear();

    // Values of the wrong type or out of range select nothing and crash nothing.
    model.setShown(5, QVariant::fromValue(SkewType(9)));
    // There are seven types, 0 to 6, so 9 has no entry. Index -1 leaves the box without a choice
    // instead of showing a wrong one.
    EXPECT_EQ(column.skewTypeCombo()->currentIndex(), -1);
    model.setShown(6, QVariant(QStringLiteral("sideways")));
    EXPECT_EQ(column.skewDirectionCombo()->currentIndex(), -1);
    model.setShown(2, QVariant());
    EXPECT_TRUE(column.timeEdit(2)->text().isEmpty()) << "no common length";
    // An id without a row: the signal must be passed over. The check after it covers all the
    // changes since the record was cleared, none of which may be written back.
    model.emitValueChanged(9);
    EXPECT_TRUE(model.sent.empty());

    // One time field and one combo box, each still enabled but no longer visible. The label has to
    // go together with its editor, or it would name an empty row.
    for (int id : {1, 5}) {
        model.setFlags(id, AbstractPropertyModel::Enabled);
        EXPECT_TRUE(column.label(id)->isHidden() && column.editor(id)->isHidden()) << id;
    }
    EXPECT_FALSE(column.label(0)->isHidden() || column.editor(0)->isHidden());
    saveShot(column, "timeline_time_column_hidden_rows.png");
    model.setFlags(1, AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    EXPECT_FALSE(column.label(1)->isHidden());

    // A language change renames the items; values, selection and the model stay.
    model.setShown(5, QVariant::fromValue(SkewType(3)));
    // Declared before the translator, so the folder outlives it.
    QTemporaryDir folder;
    // Just two texts are translated, one in each context: "Wave" is the combo entry at index 3 and
    // "Fade" the label of row 3.
    const QByteArray ts = "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE TS><TS version=\"2.1\" language=\"de\">"
                          "<context><name>Skew Type</name><message><source>Wave</source>"
                          "<translation>Welle</translation></message></context>"
                          "<context><name>TimelineElementTimeWidget</name><message><source>Fade</source>"
                          "<translation>Blende</translation></message></context></TS>";
    std::unique_ptr<QTranslator> translator = orbisk_test::compiledTranslation(folder, ts);
    ASSERT_TRUE(translator);
    QCoreApplication::installTranslator(translator.get());
    // The widgets learn of the new language through events, which have to be handled before the
    // texts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(column.label(3)->text(), QStringLiteral("Blende"));
    EXPECT_EQ(column.skewTypeCombo()->itemText(3), QStringLiteral("Welle"));
    // Renaming must leave the choice in place. Clearing and refilling the box would lose the index
    // or send an edit, and the last check of the test looks for the latter.
    EXPECT_EQ(column.skewTypeCombo()->currentIndex(), 3);
    EXPECT_EQ(column.skewTypeCombo()->itemData(3).value<SkewType>(), SkewType(3));
    // Taken out before the translator is destroyed, and so that later tests find the English texts
    // again.
    QCoreApplication::removeTranslator(translator.get());
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.sent.empty()) << "retranslating sends no edit";
}

// ---- Many rows: only the rows in view are cached.

// ---- The panel over the application's scene editor and a real project.

using timeline_panel::TimelinePanel;

TEST_F(TimelinePanel, LayoutRowsTintsAndTheHiddenScrollBar)
{
    ASSERT_EQ(rows()->rowCount(), 7);
    EXPECT_EQ(panel->rowHeight(), int(dpiScaled(31)));
    EXPECT_EQ(panel->splitter()->orientation(), Qt::Horizontal);
    EXPECT_FALSE(panel->splitter()->childrenCollapsible());
    EXPECT_EQ(panel->elementTimeWidget()->width(), int(dpiScaled(300)));
    // Both steps are one row, so each step of the scroll bar moves the list by a whole row.
    EXPECT_EQ(panel->scrollBar()->singleStep(), panel->rowHeight());
    EXPECT_EQ(panel->scrollBar()->pageStep(), panel->rowHeight());
    EXPECT_EQ(panel->scrollBar()->maximum(), 0) << "seven rows fit";
    EXPECT_TRUE(panel->scrollBar()->isHidden());
    EXPECT_TRUE(area->hasMouseTracking());
    EXPECT_EQ(area->focusPolicy(), Qt::WheelFocus);

    TimelineRowsWidget *names = panel->rowsWidget();
    EXPECT_EQ(names->rowText(rowOf(b)), QStringLiteral("Balcony"));
    // This name is too long for the column. It is shortened with an ellipsis, and because its
    // beginning is kept and the end is not simply cut off, names that differ at the end can still
    // be told apart.
    const QString shortened = names->rowText(rowOf(c));
    EXPECT_TRUE(shortened.contains(QChar(0x2026))) << shortened.toStdString();
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("A "))) << "shortened in the middle";
    EXPECT_LE(names->fontMetrics().horizontalAdvance(shortened), names->width() - 8);

    // B's row is red at a quarter over the window colour; C, without a
    // colour of its own, takes the alternate base colour.
    const QImage picture = names->grab().toImage();
    const QColor window = names->palette().color(QPalette::Window);
    const QColor base = names->palette().color(QPalette::AlternateBase);
    // Read close to the left edge at the height of the row. With a window red and green of 240,
    // say, the tint gives 240 * 0.75 + 63.75 = 243.75 for red and 180 for green. The tolerance of
    // 3 covers rounding in the blend.
    const QColor tinted = picture.pixelColor(2, y(rowOf(b)));
    EXPECT_NEAR(tinted.red(), window.red() * 0.75 + 255 * 0.25, 3);
    EXPECT_NEAR(tinted.green(), window.green() * 0.75, 3);
    const QColor plain = picture.pixelColor(2, y(rowOf(c)));
    EXPECT_NEAR(plain.red(), window.red() * 0.75 + base.red() * 0.25, 3);
    EXPECT_NEAR(plain.blue(), window.blue() * 0.75 + base.blue() * 0.25, 3);
    saveShot(*panel, "timeline_rows_tinted.png");

    // 60 px is less than two rows of 31, so most of the seven rows no longer fit and the scroll
    // bar has to appear.
    panel->resize(1400, 60);
    QCoreApplication::processEvents();
    EXPECT_GT(panel->scrollBar()->maximum(), 0);
    EXPECT_FALSE(panel->scrollBar()->isHidden());
    EXPECT_TRUE(!wheel(area, {10, 10}, -120, Qt::NoModifier)) << "the element area leaves a plain wheel to the panel";
    // Sent to the panel directly, as it is the panel that scrolls the rows.
    wheel(panel.get(), {10, 10}, -120, Qt::NoModifier);
    EXPECT_GT(panel->scrollBar()->value(), 0);
    // The names and the elements are two widgets that share one scroll value. If either lagged
    // behind, the names would stand beside the wrong elements.
    EXPECT_EQ(area->scrollOffset(), panel->scrollBar()->value());
    EXPECT_EQ(names->scrollOffset(), panel->scrollBar()->value());
}

TEST_F(TimelinePanel, ClicksSelectOnReleaseAndAnEmptyClickClearsAndMovesTheCursor)
{
    TimeCursor *cursor = engine()->timeCursor();
    // Compared again at the end: selecting must not add to the undo stack.
    const int before = steps()->index();
    // The second element runs from 30000 to 40000 ms and the first, in another row, from 10000 to
    // 20000. The times used below are chosen inside or beside these two.
    hoverAt(area, at(35000, a));
    ASSERT_TRUE(area->hover().has_value());
    EXPECT_EQ(area->cursor().shape(), Qt::PointingHandCursor);
    press(area, at(35000, a));
    // A press may still become a drag, so what it does to the selection is not decided until the
    // button is released.
    EXPECT_FALSE(elements()->isSelected(second)) << "deferred to the release";
    release(area, at(35000, a));
    EXPECT_TRUE(elements()->isSelected(second));
    EXPECT_EQ(cursor->time().count(), 30000) << "the cursor at the selection's start";

    hoverAt(area, at(15000, b));
    press(area, at(15000, b), Qt::ControlModifier);
    release(area, at(15000, b), Qt::ControlModifier);
    EXPECT_TRUE(elements()->isSelected(first) && elements()->isSelected(second)) << "Control adds";
    EXPECT_EQ(cursor->time().count(), 10000);
    // The same click as before on an element that is now selected: Control toggles, it does not
    // just add.
    press(area, at(15000, b), Qt::ControlModifier);
    release(area, at(15000, b), Qt::ControlModifier);
    EXPECT_FALSE(elements()->isSelected(first)) << "Control-click removes a selected element";
    // Selects the first element again, so that the plain click below has something to drop.
    elements()->select(first, 1);
    hoverAt(area, at(35000, a));
    press(area, at(35000, a));
    release(area, at(35000, a));
    EXPECT_TRUE(elements()->isSelected(second) && !elements()->isSelected(first)) << "a plain click: alone";

    // An empty part of a row, with no element hovered: at once.
    hoverAt(area, at(50000, a));
    EXPECT_FALSE(area->hover().has_value());
    press(area, at(50000, a));
    EXPECT_TRUE(elements()->selection().none());
    // The pointer stands on whole pixels, and a pixel covers many milliseconds at this scale, so
    // the time can be met only roughly.
    EXPECT_NEAR(double(cursor->time().count()), 50000, 100);
    release(area, at(50000, a));
    // With an edge hovered nearby: on release.
    elements()->select(second, 5);
    // 3 px past the end of the second element the edge can still be gripped. A press here might
    // begin a trim, so clearing the selection has to wait for the release, unlike in the empty
    // part above.
    hoverAt(area, {x(40000) + 3, y(rowOf(a))});
    ASSERT_TRUE(area->hover().has_value());
    EXPECT_EQ(area->cursor().shape(), Qt::SplitHCursor);
    press(area, {x(40000) + 3, y(rowOf(a))});
    EXPECT_TRUE(elements()->isSelected(second));
    release(area, {x(40000) + 3, y(rowOf(a))});
    EXPECT_TRUE(elements()->selection().none());
    // The waiting change was used up by the release, so a later one cannot apply it again.
    EXPECT_FALSE(area->hasPendingSelection());
    EXPECT_EQ(steps()->index(), before) << "selection is no undo step";

    const int below = rows()->rowCount() * panel->rowHeight() + 5;
    hoverAt(area, {10, below});
    EXPECT_EQ(area->rowAt(below), -1) << "below the last row";
    press(area, {10, below});
    EXPECT_FALSE(area->isPressArmed()) << "no row: nothing happens";
}

TEST_F(TimelinePanel, DragsMoveAndTrimAsOneUndoStepAndEscapeCancels)
{
    const int before = steps()->index();
    hoverAt(area, at(35000, a));
    press(area, at(35000, a));
    // The first move goes far enough to start the drag, and the next one goes to the target. This
    // way the state right after the start can be checked on its own.
    dragTo(area, {x(35000) + far(), y(rowOf(a))});
    EXPECT_TRUE(elements()->isDragActive());
    EXPECT_TRUE(elements()->isSelected(second)) << "the drag selects it alone";
    EXPECT_FALSE(area->hasPendingSelection()) << "dropped when the drag starts";
    dragTo(area, at(38000, a));
    const QImage ghost = area->grab().toImage();
    saveShot(*panel, "timeline_drag_ghost.png");
    release(area, at(38000, a));
    EXPECT_FALSE(elements()->isDragActive());
    // Gripped at 35000 and let go at 38000, the element moves by 3000 ms. The start is met only to
    // the nearest pixel, but the length must be exactly 10000, as a move shifts both ends by the
    // same amount.
    EXPECT_NEAR(double(startOf(second)), 33000, 200);
    EXPECT_EQ(endOf(second) - startOf(second), 10000);
    EXPECT_EQ(steps()->index(), before + 1) << "one move, one step";
    // Also puts the undo position back, so that the counts below start from the same number again.
    steps()->undo();
    EXPECT_EQ(startOf(second), 30000);
    EXPECT_EQ(steps()->index(), before);

    // The end edge of the first element.
    hoverAt(area, {x(20000) - 2, y(rowOf(b))});
    // 2 px inside the end, still near enough to take hold of the edge and not of the whole
    // element. Part 2 is the end edge.
    ASSERT_TRUE(area->hover().has_value());
    EXPECT_EQ(area->hover()->part, 2);
    press(area, {x(20000) - 2, y(rowOf(b))});
    dragTo(area, {x(20000) + far(), y(rowOf(b))});
    dragTo(area, at(25000, b));
    release(area, at(25000, b));
    // A trim at the end leaves the start exactly where it was.
    EXPECT_EQ(startOf(first), 10000);
    EXPECT_NEAR(double(endOf(first)), 25000, 200);
    EXPECT_EQ(steps()->index(), before + 1);

    // Escape during a drag puts everything back and leaves no step.
    hoverAt(area, at(15000, b));
    press(area, at(15000, b));
    dragTo(area, {x(15000) + far(), y(rowOf(b))});
    dragTo(area, at(17000, b));
    // Sent straight to the element area, so the test does not depend on which widget has the
    // focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(area, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_FALSE(elements()->isDragActive());
    // The button is still down when Escape cancels, so a release follows. It must not carry out
    // the drag after all: the step count stays at the one trim.
    release(area, at(17000, b));
    EXPECT_EQ(startOf(first), 10000);
    EXPECT_EQ(steps()->index(), before + 1);
    // A key event counts as accepted unless a handler ignores it, so the area has to refuse this
    // one actively. Only then can a widget around it use the key.
    QKeyEvent idle(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(area, &idle);
    EXPECT_FALSE(idle.isAccepted()) << "Escape with nothing to cancel is left alone";
}

TEST_F(TimelinePanel, ThePainterDrawsOutPlacesAndAbandonsElements)
{
    const int before = steps()->index();
    // Reports Control as held instead of asking the real keyboard, so the result does not depend
    // on the machine. After each release below the painter is expected to wait for the next
    // element.
    painter->setModifierSource([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
    painter->addAction()->setChecked(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(painter->mode(), TimelineElementPainter::Waiting);
    // Only the number of elements is compared, as the ids of new ones are not known beforehand.
    const quint32 elementsBefore = quint32(rows()->allElementIds().count());

    // Drawn out to the right over an empty stretch: one new element.
    hoverAt(area, at(42000, a));
    // Hovering is enough to set the target row; no button is down yet.
    EXPECT_EQ(painter->row(), LumekTimelineRowModel::spaceRowKey(a));
    press(area, at(42000, a));
    dragTo(area, {x(42000) + far(), y(rowOf(a))});
    EXPECT_EQ(painter->mode(), TimelineElementPainter::Dragging);
    dragTo(area, at(50000, a));
    // The stretch from 42000 to 50000 begins after the second element's end at 40000, so nothing
    // is in the way.
    EXPECT_TRUE(painter->isValid());
    saveShot(*panel, "timeline_new_element_preview.png");
    release(area, at(50000, a));
    EXPECT_EQ(quint32(rows()->allElementIds().count()), elementsBefore + 1);
    EXPECT_EQ(steps()->index(), before + 1);
    EXPECT_EQ(painter->mode(), TimelineElementPainter::Waiting);

    // Dragged to the left: no drawing, the release places the default length.
    hoverAt(area, at(1000, b));
    press(area, at(1000, b));
    dragTo(area, {x(1000) - far(), y(rowOf(b))});
    // The pointer has gone as far as in the drag above, but to the left, so the painter stays in
    // its waiting mode and the release counts as a click.
    EXPECT_EQ(painter->mode(), TimelineElementPainter::Waiting);
    release(area, {x(1000) - far(), y(rowOf(b))});
    EXPECT_EQ(quint32(rows()->allElementIds().count()), elementsBefore + 2);
    EXPECT_EQ(steps()->index(), before + 2);

    // Escape while drawing: abandoned; the release returns to armed.
    hoverAt(area, at(52000, a));
    press(area, at(52000, a));
    dragTo(area, {x(52000) + far(), y(rowOf(a))});
    ASSERT_EQ(painter->mode(), TimelineElementPainter::Dragging);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(area, &escape);
    EXPECT_TRUE(escape.isAccepted());
    // A mode of its own, since the button is still down. If the painter went straight back to
    // waiting, the release at 58000 would be taken for a click and place an element.
    EXPECT_EQ(painter->mode(), TimelineElementPainter::DragCancelled);
    release(area, at(58000, a));
    EXPECT_EQ(painter->mode(), TimelineElementPainter::Waiting);
    EXPECT_EQ(quint32(rows()->allElementIds().count()), elementsBefore + 2);
    EXPECT_EQ(steps()->index(), before + 2);

    // Leaving hides the cursor while the painter is armed.
    QEvent leave(QEvent::Leave);
    // Sent by hand, as no real pointer leaves the area.
    QApplication::sendEvent(area, &leave);
    EXPECT_FALSE(engine()->timeCursor()->isVisible());
}

TEST_F(TimelinePanel, ThePreviewIsOnTheTargetRowWhateverTheScroll)
{
    // 80 px shows fewer than three rows of 31, so there is something to scroll. The checks below
    // make sure that the list really is scrolled, without which the test would prove nothing.
    panel->resize(1400, 80);
    QCoreApplication::processEvents();
    ASSERT_GT(panel->scrollBar()->maximum(), 0);
    panel->scrollBar()->setValue(panel->scrollBar()->maximum());
    QCoreApplication::processEvents();
    const int scroll = panel->scrollBar()->value();
    ASSERT_GT(scroll, 0);
    ASSERT_EQ(area->scrollOffset(), scroll);
    painter->setModifierSource([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
    painter->addAction()->setChecked(true);
    QCoreApplication::processEvents();
    const int row = rowOf(a);
    hoverAt(area, at(42000, a));
    press(area, at(42000, a));
    dragTo(area, {x(42000) + far(), y(row)});
    dragTo(area, at(50000, a));
    ASSERT_EQ(painter->mode(), TimelineElementPainter::Dragging);
    // Taken while the preview is shown, and again after Escape with the pointer in the same place.
    // The pixels that differ between the two pictures are then those of the preview.
    const QImage drawing = area->grab().toImage();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(area, &escape);
    const QImage abandoned = area->grab().toImage();
    // Ends the gesture; both pictures have already been taken.
    release(area, at(50000, a));

    // The limits start the wrong way round. If the pictures are the same, bottom stays at -1 and
    // the check after the loop fails, where an empty band might otherwise pass.
    int top = drawing.height(), bottom = -1;
    for (int py = 0; py < drawing.height(); ++py)
        for (int px = 0; px < drawing.width(); ++px)
            if (drawing.pixel(px, py) != abandoned.pixel(px, py)) {
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    ASSERT_GE(bottom, 0) << "the preview shows";
    // Row tops in the area are the row number times the height, less the scroll. Row 5 of 31 px
    // scrolled by 137 would lie from 18 to 49. A preview that left out the scroll, or took it off
    // twice, would fall outside that band.
    const int h = panel->rowHeight();
    EXPECT_GE(top, row * h - scroll);
    EXPECT_LE(bottom, row * h - scroll + h);
}

TEST_F(TimelinePanel, ZoomFadedIconAndTheTimingColumnEditsTheSelection)
{
    // Control with the wheel narrows the window about the pointer's time.
    EXPECT_TRUE(wheel(area, at(30000, a), 120, Qt::ControlModifier));
    // 60000 / 1.1 is about 54545 ms, with the same tolerance as for the ruler.
    EXPECT_NEAR(double((editor->timescale()->end() - editor->timescale()->start()).count()), 60000 / 1.1, 2);
    EXPECT_TRUE(editor->timescale()->contains(milliseconds(30000)));

    // An element begun before the window: drawn from the left edge.
    editor->timescale()->setRange(milliseconds(15000), milliseconds(45000));
    elements()->select(second, 5);
    QCoreApplication::processEvents();
    saveShot(*panel, "timeline_selection_and_tint.png");
    const QImage picture = area->grab().toImage();
    // The window from 15000 to 45000 has 30000 in its middle, which is where the second element
    // starts. 40 px further right is inside its fill and clear of its edge.
    EXPECT_EQ(picture.pixelColor(area->width() / 2 + 40, y(rowOf(a))), area->palette().color(QPalette::Highlight))
        << "the selected element's fill";

    // The column edits the selected element through one undo step.
    TimelineElementTimeWidget *column = panel->elementTimeWidget();
    const int before = steps()->index();
    // Row 3 is the fade: "1.5s" has to reach the element itself as 1500 ms, through the column's
    // model and the undo stack.
    typeInto(column->timeEdit(3), QStringLiteral("1.5s"));
    EXPECT_EQ(rows()->elementFade(second), 1500);
    EXPECT_EQ(steps()->index(), before + 1);
    column->skewTypeCombo()->setCurrentIndex(3);
    EXPECT_EQ(rows()->elementContent(second).skewType, 3);
    EXPECT_EQ(steps()->index(), before + 2);
    // Takes back the skew type alone, the later of the two steps.
    steps()->undo();
    EXPECT_EQ(rows()->elementContent(second).skewType, 0);
}

TEST_F(TimelinePanel, ThePainterPageCarriesResetAndRandomise)
{
    TimelineElementPainterWidget page(engine());
    // Stops the test before the entries are read by index. The comparison is by pointer: the page
    // has to offer the painter's own actions, not copies that would have a state of their own.
    ASSERT_EQ(page.trailingActions.size(), 2);
    EXPECT_EQ(page.trailingActions[0], painter->parameters()->resetAction());
    EXPECT_EQ(page.trailingActions[1], painter->parameters()->randomiseAction());
    EXPECT_TRUE(page.leadingActions.isEmpty());
    EXPECT_TRUE(page.actions().contains(painter->parameters()->resetAction()));
}

// Rows of other kinds of target than spaces, named as the row model gives them.
class TargetRows : public TimelineRowModel
{
public:
    // Filled by the test before the timeline is set, so that the rows are there when the model
    // asks for its keys.
    std::vector<quint64> keys;

protected:
    std::vector<quint64> rowKeys() override { return keys; }
};

TEST_F(TimelinePanel, FixtureGroupAndSpaceRowsAreNamed)
{
    ObjectId fixtureId = 0, groupId = 0;
    // The objects are created inside the commit, and their ids are carried out of it to build the
    // row keys below.
    committed([&] {
        auto *fixture = new Fixture;
        fixture->setUserObjectId(UserObjectId(21, QStringLiteral("Left wash")));
        fixtureId = add(Fixture::ARRAY_ID, fixture);
        auto *group = new Group;
        group->id = UserObjectId(4, QStringLiteral("Stairs"));
        groupId = add(Group::ARRAY_ID, group);
    });
    TargetRows targets;
    // The first argument tells the kinds apart: 1 goes with the fixture and 3 with the group. The
    // two ids may be equal, so without it the keys could be mistaken for each other.
    targets.keys = {FixOrGroupKey(1, quint16(fixtureId)).value, FixOrGroupKey(3, quint16(groupId)).value,
                    LumekTimelineRowModel::spaceRowKey(b)};
    targets.setTimeline(timelineId);
    TimelineRowsWidget names(&targets, 31);
    names.resize(300, 124);
    names.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(names.rowText(0), QStringLiteral("21: Left wash"));
    // Compared with the shared naming function, so that a change of its format does not break this
    // test. The next check makes sure that the group's own name is in it.
    EXPECT_EQ(names.rowText(1), DisplayNames::groupName(qint32(groupId), true));
    EXPECT_TRUE(names.rowText(1).contains(QStringLiteral("Stairs")));
    EXPECT_EQ(names.rowText(2), QStringLiteral("Balcony"));
    saveShot(names, "timeline_rows_of_targets.png");
}

// Makes as many rows as asked for, without any objects behind them. The row number goes into the
// key as 16 bits, so the keys stay distinct up to 65536 rows.
class ManyRows : public TimelineRowModel
{
public:
    explicit ManyRows(int count) : m_count(count) {}

protected:
    std::vector<quint64> rowKeys() override
    {
        std::vector<quint64> keys;
        for (int i = 0; i < m_count; ++i)
            keys.push_back(FixOrGroupKey(23, quint16(i)).value);
        return keys;
    }

private:
    int m_count;
};

TEST_F(TimelinePanel, ThousandsOfRowsCacheOneScreenfulRebuiltOnScroll)
{
    // This local model hides the fixture's rows() for the rest of the test.
    ManyRows rows(5000);
    rows.setTimeline(timelineId);
    ASSERT_EQ(rows.rowCount(), 5000);
    TimelineRowsWidget names(&rows, 31);
    // 310 px shows ten rows of 31. The cache may hold up to twelve, which leaves room for rows cut
    // off at the top and bottom: at most 373 px, where all 5000 rows would take 155000.
    names.resize(200, 310);
    EXPECT_EQ(names.minimumSizeHint(), QSize(int(dpiScaled(100)), 124));
    EXPECT_EQ(names.firstCachedRow(), 0);
    EXPECT_LE(names.pixmap().height(), 12 * 31 + 1) << "one screenful, not 5000 rows";
    // 10 px into row 4000. That row is still partly in view, so it has to be the first one cached.
    names.setScrollOffset(31 * 4000 + 10);
    EXPECT_EQ(names.firstCachedRow(), 4000);
    EXPECT_LE(names.pixmap().height(), 12 * 31 + 1);
    names.setScrollOffset(31 * 4998);
    // Rows 4998 and 4999 are all that is left, so the cache is 63 px high and not filled up to a
    // screenful.
    EXPECT_EQ(names.pixmap().height(), 2 * 31 + 1) << "the last two rows";
}

} // namespace

// Scrolled to the last rows, the editor goes over to a scene with a single
// row: the rows start from the top again in both columns, named and drawn.
TEST_F(TimelinePanel, AnotherSceneWithFewerRowsIsShownFromTheTop)
{
    // Seven rows of 31 px need 217 px, so at 120 there is a distance to scroll.
    panel->resize(1400, 120);
    QCoreApplication::processEvents();
    QScrollBar *bar = panel->scrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    ASSERT_GT(area->scrollOffset(), 0);

    // Made outside the editor: what is made while it edits goes with a discard.
    {
        AppTestSupport::ModalScript script(2000);
        // Set up before the action is triggered, because the question it brings up is modal and
        // holds the test until it is answered.
        script.click(QStringLiteral("Discard"));
        editor->cancelAction()->trigger();
        // Leaving the editor goes on in queued calls, which have to run before the current scene
        // is read.
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    ObjectId small = 0;
    committed([&] {
        auto *timeline = new Timeline;
        timeline->setLength(30000);
        timeline->allocateRowId();
        small = add(Timeline::ARRAY_ID, timeline);
    });
    // The new scene takes its one row from the space given here, the same "Balcony" as in the
    // first scene, so the name and the red tint are known.
    const ObjectId other = scene(b, small);
    committed([&] { UsageTracker::registerUsageTypes(db); });
    editor->editScene(other);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->currentScene(), other);
    ASSERT_EQ(rows()->rowCount(), 1);

    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_TRUE(bar->isHidden());
    // The old offset was greater than 0. If it were kept, the single row would lie above the
    // visible part and both columns would look empty.
    EXPECT_EQ(area->scrollOffset(), 0);
    TimelineRowsWidget *names = panel->rowsWidget();
    EXPECT_EQ(names->scrollOffset(), 0);
    EXPECT_EQ(names->rowText(0), QStringLiteral("Balcony"));
    const QImage picture = names->grab().toImage();
    // The middle of the topmost row, worked out without any scroll. The names are drawn from a
    // cache, so a picture left over from the old offset would show up here as a wrong colour even
    // with the offset already at 0.
    const QColor tinted = picture.pixelColor(2, panel->rowHeight() / 2);
    const QColor window = names->palette().color(QPalette::Window);
    EXPECT_NEAR(tinted.red(), window.red() * 0.75 + 255 * 0.25, 3) << "the balcony's row is drawn at the top";
    saveShot(*panel, "timeline_rows_after_a_scene_change.png");
}
