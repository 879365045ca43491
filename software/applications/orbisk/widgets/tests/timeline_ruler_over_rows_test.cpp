// The ruler above the timeline rows of an opened scene: its marks and
// labels for the visible window, worked out from the interval table, as
// painted; and the rows following it when it zooms.

#include "orbisk/widgets/tests/timeline_input_support.h"
#include "orbisk/widgets/tests/timeline_panel_fixture.h"

#include "orbisk/property_models/timescale_model.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"
#include "orbisk/widgets/timeline/time_position_mapper.h"
#include "orbisk/widgets/timeline/timescale_widget.h"

#include "tarnix_widgets/dpi.h"

#include <QDir>
#include <QImage>

#include <cmath>
#include <map>

namespace {

using timeline_panel::TimelinePanel;
using std::chrono::milliseconds;

struct Mark
{
    int x;
    bool major;
    bool operator==(const Mark &o) const { return x == o.x && major == o.major; }
};

std::string text(const std::vector<Mark> &marks)
{
    std::string out;
    for (const Mark &m : marks)
        out += std::to_string(m.x) + (m.major ? "L " : " ");
    return out;
}

class RulerOverRows : public TimelinePanel
{
protected:
    TimescaleWidget &ruler() const { return *panel->ruler(); }
    TimescaleModel &window() const { return *editor->timescale(); }

    // The marks of a window as the interval table gives them: the first
    // label interval of at least (label width x span / width) ms, a tick at
    // every multiple of its tick interval, the multiples of the label
    // interval long.
    std::vector<Mark> expectedMarks(qint64 labelStep, qint64 tickStep) const
    {
        const qint64 start = window().start().count(), end = window().end().count();
        const qint64 span = end - start;
        const int w = ruler().width();
        std::vector<Mark> out;
        for (qint64 g = (start + tickStep - 1) / tickStep * tickStep; g <= end; g += tickStep)
            out.push_back({int((double(g - start) * w + double(span / 2)) / double(span)), g % labelStep == 0});
        return out;
    }
    // The marks as painted: columns of the ruler's bottom row in its text
    // colour, and whether they reach up the major tick's length.
    std::vector<Mark> paintedMarks() const
    {
        const QImage picture = ruler().grab().toImage();
        const QColor ink = ruler().palette().color(QPalette::Text);
        const int h = picture.height();
        const int major = int(dpiScaled(TimescaleWidget::MajorTick));
        std::vector<Mark> out;
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, h - 1) == ink)
                out.push_back({x, picture.pixelColor(x, h - major) == ink});
        return out;
    }
};

TEST_F(RulerOverRows, MarksAndLabelsOfTheWholeTimelineAndOfAZoomedWindow)
{
    ASSERT_EQ(window().length().count(), 60000);
    ASSERT_EQ(window().start().count(), 0);
    ASSERT_EQ(window().end().count(), 60000);
    // The ruler stands over the element area: the same width from the same x.
    EXPECT_EQ(ruler().width(), area->width());
    EXPECT_EQ(ruler().mapTo(panel.get(), QPoint()).x(), area->mapTo(panel.get(), QPoint()).x());

    // The cursor's line is drawn over the tick at its time, in the button
    // colour; the marks are read without it.
    TimeCursor *cursor = engine()->timeCursor();
    cursor->setTime(milliseconds(0));
    cursor->setVisible(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(ruler().grab().toImage().pixelColor(0, ruler().height() - 1), ruler().palette().color(QPalette::Button));
    cursor->setVisible(false);

    const struct
    {
        const char *name;
        qint64 start, end;
    } windows[] = {
        {"the whole minute", 0, 60000},
        {"ten seconds from 12.3 s", 12300, 22300},
        {"one and a half seconds", 30000, 31500},
    };
    const qint64 w = ruler().width();
    const qint64 labelWidth = qint64(ruler().labelWidth());
    const std::array<std::pair<qint64, qint64>, 18> table = {{
        {100, 100},         {200, 100},         {500, 100},         {1000, 200},       {2000, 1000},
        {5000, 1000},       {10000, 2000},      {30000, 5000},      {60000, 10000},    {120000, 60000},
        {300000, 60000},    {600000, 120000},   {1800000, 300000},  {3600000, 600000}, {7200000, 3600000},
        {10800000, 3600000}, {21600000, 7200000}, {43200000, 10800000},
    }};
    for (const auto &c : windows) {
        SCOPED_TRACE(c.name);
        window().setRange(milliseconds(c.start), milliseconds(c.end));
        QCoreApplication::processEvents();
        const qint64 least = labelWidth * (c.end - c.start) / w;
        size_t row = 0;
        while (row < table.size() && table[row].first < least)
            ++row;
        ASSERT_LT(row, table.size());
        const auto [labelStep, tickStep] = table[row];
        const std::vector<Mark> expected = expectedMarks(labelStep, tickStep);
        // Painted marks: a tick at the right edge lies outside the picture.
        std::vector<Mark> inside;
        for (const Mark &m : expected)
            if (m.x >= 0 && m.x < w)
                inside.push_back(m);
        EXPECT_EQ(paintedMarks().size(), inside.size());
        EXPECT_TRUE(paintedMarks() == inside) << "label every " << labelStep << " ms, tick every " << tickStep
                                              << "\n painted " << text(paintedMarks()) << "\n expected " << text(inside);

        // Each label is its tick's time in tenths of a second, centred on
        // the tick and only where it fits inside the ruler.
        std::map<int, qint64> majors; // x -> time
        for (qint64 g = (c.start + tickStep - 1) / tickStep * tickStep; g <= c.end; g += tickStep)
            if (g % labelStep == 0)
                majors[int((double(g - c.start) * w + double((c.end - c.start) / 2)) / double(c.end - c.start))] = g;
        const auto labels = ruler().labels();
        EXPECT_GE(labels.size() + 2, majors.size()) << "only labels at the edges may be left out";
        for (const auto &label : labels) {
            const int centre = label.rect.left() + label.rect.width() / 2;
            const auto tick = majors.find(centre);
            ASSERT_NE(tick, majors.end()) << label.text.toStdString() << " centred on no major tick";
            EXPECT_GT(label.rect.left(), 0);
            EXPECT_LT(label.rect.right() + 1, w);
            const qint64 tenths = (tick->second + 50) / 100;
            const qint64 minutes = tenths / 600, seconds = tenths % 600 / 10, tenth = tenths % 10;
            QString text;
            if (minutes)
                text = QString::number(minutes) + QStringLiteral("m");
            if (seconds || tenth)
                text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QString::number(seconds) +
                        (tenth ? QStringLiteral(".") + QString::number(tenth) : QString()) + QStringLiteral("s");
            EXPECT_EQ(label.text, text) << "at " << tick->second;
        }
        const QString shot = QStringLiteral("timeline_ruler_%1_%2.png").arg(c.start).arg(c.end);
        panel->grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(shot));
    }
}

// Control and the wheel over the ruler narrow the window by 1.1 about the
// time under the pointer; the rows' elements move with the marks.
TEST_F(RulerOverRows, ZoomingOnTheRulerTakesTheRowsAlong)
{
    const qint64 w = ruler().width();
    const int x = int(w / 2) + 37;
    const qint64 anchor = qint64(60000 * (double(x) / double(w)));
    ASSERT_TRUE(timeline_input::wheel(&ruler(), {x, ruler().height() - 2}, 120, Qt::ControlModifier));
    QCoreApplication::processEvents();
    const qint64 start = qint64(double(anchor) - double(anchor) / 1.1);
    const qint64 end = qint64(double(anchor) + double(60000 - anchor) / 1.1);
    EXPECT_NEAR(double(window().start().count()), double(start), 1.0);
    EXPECT_NEAR(double(window().end().count()), double(end), 1.0);

    // The element area maps every time where the ruler marks it.
    for (const qint64 t : std::initializer_list<qint64>{window().start().count(), 30000, 40000, window().end().count()}) {
        const double rulerX = (double(t - window().start().count()) * double(w) +
                               double((window().end() - window().start()).count() / 2)) /
                              double((window().end() - window().start()).count());
        EXPECT_LE(std::abs(area->mapper().timeToPos(t) - int(rulerX)), 1) << t;
    }
    // A second notch back gives the window back within a millisecond or two.
    ASSERT_TRUE(timeline_input::wheel(&ruler(), {x, ruler().height() - 2}, -120, Qt::ControlModifier));
    EXPECT_NEAR(double(window().start().count()), 0.0, 2.0);
    EXPECT_NEAR(double(window().end().count()), 60000.0, 2.0);
}

// The overview bar of the whole timeline with the window on it, as
// painted: the bar in the alternate base colour, the window in the text
// colour (the button colour under the pointer), each handle's ring in the
// text colour (the button colour for the handle under the pointer) round
// the window colour.
TEST_F(RulerOverRows, TheOverviewBarWindowAndHandlesTakeThePalettesColours)
{
    window().setRange(milliseconds(20000), milliseconds(40000));
    QCoreApplication::processEvents();
    const QPalette &palette = ruler().palette();
    const double margin = dpiScaled(TimescaleWidget::SideMargin), top = dpiScaled(TimescaleWidget::BarTop),
                 bar = dpiScaled(TimescaleWidget::BarHeight);
    const double span = ruler().width() - 2 * margin;
    const double hs = 20000 * span / 60000 + margin, he = 40000 * span / 60000 + margin;
    const double radius = (top + bar) / 2, centre = top + bar / 2;
    const int y = int(centre);
    const auto pixel = [&](int x) { return ruler().grab().toImage().pixelColor(x, y); };
    const auto at = [&](double x) { return pixel(int(x)); };
    // The ring is 2 wide about the circle: the pixel whose middle lies on
    // the circle left of the handle is wholly inside it.
    const auto ring = [&](double handle) { return pixel(int(std::lround(handle - radius - 0.5))); };
    const QColor text = palette.color(QPalette::Text), button = palette.color(QPalette::Button);
    ASSERT_NE(text, button);

    EXPECT_EQ(at((margin + hs - radius) / 2), palette.color(QPalette::AlternateBase)) << "the bar before the window";
    EXPECT_EQ(at((he + radius + ruler().width() - margin) / 2), palette.color(QPalette::AlternateBase))
        << "the bar after it";
    EXPECT_EQ(at((hs + he) / 2), text) << "the window";
    EXPECT_EQ(at(hs), palette.color(QPalette::Window)) << "inside the start handle";
    EXPECT_EQ(at(he), palette.color(QPalette::Window)) << "inside the end handle";
    EXPECT_EQ(ring(hs), text);
    EXPECT_EQ(ring(he), text);

    timeline_input::hoverAt(&ruler(), QPoint(int((hs + he) / 2), y));
    QCoreApplication::processEvents();
    EXPECT_EQ(at((hs + he) / 2), button) << "the window under the pointer";
    EXPECT_EQ(ring(hs), text);

    timeline_input::hoverAt(&ruler(), QPoint(int(hs), y));
    QCoreApplication::processEvents();
    EXPECT_EQ(at((hs + he) / 2), text) << "the window once the pointer is on a handle";
    EXPECT_EQ(ring(hs), button) << "the start handle under the pointer";
    EXPECT_EQ(ring(he), text);
    timeline_input::hoverAt(&ruler(), QPoint(int(he), y));
    QCoreApplication::processEvents();
    EXPECT_EQ(ring(hs), text);
    EXPECT_EQ(ring(he), button) << "the end handle under the pointer";
    ruler().grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("timeline_ruler_overview.png")));
}

} // namespace
