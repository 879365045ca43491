/*
 * Tests the month calendar from its grid arithmetic up to the complete widget. CalendarLayout maps
 * a month to seven columns and six rows of dates, CalendarPage adds styles, regions, hovering and
 * painting, and CalendarWidget joins a page to a navigation bar and a view. The selection is
 * shared state: choosing a date moves the page to its month, while stepping through months leaves
 * the chosen date alone. The locale is set before a layout is built, because the first day of the
 * week decides which cell a date falls in.
 */
#include "recording_renderer.h"
#include "../locale_guard.h"

#include "scheduling/gui/calendar_widget.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTextStream>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace Scheduling;

namespace {

const QLocale british(QLocale::English, QLocale::UnitedKingdom); // on Monday

// QPoint has no less-than operator, so the map brings its own order: by row, then by column. The
// lambda captures nothing and therefore converts to the plain function pointer in the type.
std::map<QPoint, int, bool (*)(const QPoint &, const QPoint &)> makeCellMap()
{
    return std::map<QPoint, int, bool (*)(const QPoint &, const QPoint &)>(
        [](const QPoint &a, const QPoint &b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
}

// The style of each cell's label.
auto labelStyles(CalendarPage &page)
{
    auto styles = makeCellMap();
    for (const ViewLabel &label : page.content().labels)
        styles[label.position] = label.style;
    return styles;
}

} // namespace

TEST(CalendarLayout, MonthsStepAndSignal)
{
    LocaleGuard locale(english);
    CalendarLayout layout;
    EXPECT_EQ(layout.month(), Tarnix::NoMonth);
    layout.showNextMonth(); // nothing shown yet: nowhere to step from
    EXPECT_EQ(layout.month(), Tarnix::NoMonth);

    // The spies start after the step that led nowhere, so the counts below begin at zero.
    QSignalSpy visible(&layout, &CalendarLayout::visibleMonthChanged);
    QSignalSpy changed(&layout, &CalendarLayout::layoutChanged);
    layout.showMonthOf(QDate(2025, 12, 9));
    EXPECT_EQ(layout.gridSize(), QSize(7, 6));
    // Still December, so the visible month has not changed and no second signal may follow.
    layout.showMonthOf(QDate(2025, 12, 31));
    EXPECT_EQ(visible.count(), 1);
    layout.showNextMonth();
    ASSERT_EQ(visible.count(), 2);
    EXPECT_EQ(visible[1][0].value<Tarnix::Month>(), Tarnix::January);
    EXPECT_EQ(visible[1][1].toInt(), 2026);
    EXPECT_EQ(changed.count(), 2);
    layout.showPreviousMonth();
    EXPECT_EQ(layout.month(), Tarnix::December);
    EXPECT_EQ(layout.year(), 2025);
    layout.showMonthOf(QDate(2026, 1, 1));
    layout.showPreviousMonth();
    EXPECT_EQ(layout.year(), 2025);

    // December 2025 begins on a Monday: one leading day (30 November).
    layout.showMonthOf(QDate(2025, 12, 1));
    EXPECT_EQ(layout.leadingDayCount(), 1);
    // With one leading day, 31 December has index 31 in the grid, counted from zero: row 31 / 7 =
    // 4, column 31 % 7 = 3.
    EXPECT_EQ(layout.lastDayColumn(), 3);
    EXPECT_EQ(layout.lastDayRow(), 4);
    EXPECT_EQ(layout.dateAt(QPoint(0, 0)), QDate(2025, 11, 30));
    // The last cell has index 41, and 41 days after 30 November is 10 January.
    EXPECT_EQ(layout.dateAt(QPoint(6, 5)), QDate(2026, 1, 10));
    EXPECT_FALSE(layout.dateAt(QPoint(7, 0)).isValid());
    EXPECT_FALSE(layout.dateAt(QPoint(0, 6)).isValid());
    EXPECT_EQ(layout.cellOf(QDate(2025, 12, 25)), QPoint(4, 3));
    EXPECT_EQ(layout.cellOf(QDate()), QPoint(-1, -1));
    EXPECT_EQ(layout.dayNumbersOfRow(0), (std::array<int, 7>{30, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(layout.dayNumbersOfRow(4), (std::array<int, 7>{28, 29, 30, 31, 1, 2, 3}));
    // Row 6 lies below the grid and gives seven zeros, which cannot be mistaken for day numbers.
    EXPECT_EQ(layout.dayNumbersOfRow(6), (std::array<int, 7>{}));
    EXPECT_EQ(monthOf(QDate()), Tarnix::NoMonth);
}

TEST(CalendarLayout, DayNumbersMatchPythonCalendar)
{
    // Six rows from the padded weeks: the oracle's first date opens row 0.
    QFile file(QStringLiteral(TIRNEL_TEST_DATA_DIR "/month_grids.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    // The first line is skipped. Each further one holds the first day of the week (7 stands for
    // Sunday), year, month, and the first and last date of the padded month.
    in.readLine();
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(',');
        LocaleGuard locale(f[0].toInt() == 7 ? english : british);
        CalendarLayout layout;
        layout.showMonthOf(QDate(f[1].toInt(), f[2].toInt(), 1));
        const QDate first = QDate::fromString(f[3], Qt::ISODate);
        const QDate last = QDate::fromString(f[4], Qt::ISODate);
        ASSERT_EQ(layout.dateAt(QPoint(0, 0)), first) << f.join(',').toStdString();
        EXPECT_EQ(layout.leadingDayCount(), first.daysTo(QDate(f[1].toInt(), f[2].toInt(), 1)));
        // The padded month ends on the last cell of lastDayRow.
        EXPECT_EQ(layout.dateAt(QPoint(6, layout.lastDayRow())), last) << f.join(',').toStdString();
    }
}

TEST(CalendarPage, StylesAndRegionsOfAMonth)
{
    LocaleGuard locale(english);
    CalendarSelection selection;
    selection.setSelectedDate(QDate(2025, 12, 17));
    CalendarPage page(&selection);
    page.layout().showMonthOf(selection.selectedDate()); // the page opens on today's month
    // Without this the styles would depend on the day on which the test runs.
    page.setHighlightToday(false);
    page.setViewSize(QSize(280, 210));
    ASSERT_EQ(page.layout().month(), Tarnix::December);

    auto styles = labelStyles(page);
    EXPECT_EQ(styles[QPoint(0, 0)], 102); // 30 November
    EXPECT_EQ(styles[QPoint(1, 0)], 0);   // Monday 1 December
    EXPECT_EQ(styles[QPoint(6, 0)], 101); // Saturday 6 December
    EXPECT_EQ(styles[QPoint(3, 2)], 105); // the selected 17th
    EXPECT_EQ(styles[QPoint(4, 4)], 103); // 1 January
    EXPECT_EQ(styles[QPoint(6, 5)], 103);

    std::vector<std::tuple<int, int, QRect>> regions;
    for (const ViewRegion &r : page.content().regions)
        regions.emplace_back(r.kind, r.layer, r.rect);
    // Rectangles are in cells, not pixels. The January days do not form one rectangle: 1 to 3
    // January end row 4 and the rest fill row 5, so they take two regions of kind 3. The selection
    // has kind 100 and lies on layer 1, above the month regions on layer 0.
    EXPECT_EQ(regions, (std::vector<std::tuple<int, int, QRect>>{{2, 0, QRect(0, 0, 1, 1)},
                                                                 {3, 0, QRect(4, 4, 3, 1)},
                                                                 {3, 0, QRect(0, 5, 7, 1)},
                                                                 {100, 1, QRect(3, 2, 1, 1)}}));

    // January: the December days before it are earlier.
    page.layout().showNextMonth();
    // The cell shows 28 December 2025. Comparing month numbers alone, 12 against 1, would wrongly
    // place it after January.
    EXPECT_EQ(labelStyles(page)[QPoint(0, 0)], 102);

    // February 2026 begins on a Sunday and fills four rows exactly.
    selection.setSelectedDate(QDate(2026, 2, 1));
    EXPECT_EQ(page.layout().month(), Tarnix::February);
    styles = labelStyles(page);
    EXPECT_EQ(styles[QPoint(0, 0)], 105);
    EXPECT_EQ(styles[QPoint(6, 3)], 101);
    // The 28 days end in row 3, so rows 4 and 5 belong to March. There are no leading days either,
    // so the first region listed is already one of the next month.
    for (int row = 4; row < 6; ++row)
        for (int column = 0; column < 7; ++column)
            EXPECT_EQ(styles[QPoint(column, row)], 103);
    EXPECT_EQ(page.content().regions.front().rect, QRect(0, 4, 7, 1));
}

TEST(CalendarPage, MouseSelectsAndHovers)
{
    LocaleGuard locale(english);
    CalendarSelection selection;
    selection.setSelectedDate(QDate(2025, 12, 17));
    CalendarPage page(&selection);
    page.layout().showMonthOf(selection.selectedDate());
    page.setViewSize(QSize(280, 210)); // header 30 high, cells 40 x 30
    ASSERT_EQ(page.viewTransform().headerSize, QSize(0, 30));
    // Column 45 / 40 = 1, and y = 31 is just below the header, so row 0. At y = 29 the point is
    // still in the header, and x = 281 is beyond the width of 280.
    EXPECT_EQ(page.cellAt(QPointF(45, 31)), std::optional<QPoint>(QPoint(1, 0)));
    EXPECT_EQ(page.cellAt(QPointF(45, 29)), std::nullopt);
    EXPECT_EQ(page.cellAt(QPointF(281, 100)), std::nullopt);

    QSignalSpy updates(&page, &CalendarPage::update);
    // Hovering is off at first, so the move is neither remembered nor followed by a repaint.
    page.mouseMove(QPointF(45, 40));
    EXPECT_FALSE(page.hoverValid());
    EXPECT_EQ(updates.count(), 0);
    page.setHoverEnabled(true);
    page.mouseMove(QPointF(45, 40));
    EXPECT_TRUE(page.hoverValid());
    EXPECT_EQ(updates.count(), 1);
    page.mouseMove(QPointF(50, 45)); // same cell
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(labelStyles(page)[QPoint(1, 0)], 100);
    // Switching hovering off has to forget the cell and repaint once, or the mark would stay
    // visible.
    page.setHoverEnabled(false);
    EXPECT_FALSE(page.hoverValid());
    EXPECT_EQ(updates.count(), 2);
    for (const ViewRegion &r : page.content().regions)
        EXPECT_NE(r.kind, 0);

    // A day of the next month: selected, and the page follows.
    QSignalSpy selected(&selection, &CalendarSelection::selectedDateChanged);
    page.mousePress(QPointF(250, 195)); // cell (6, 5): 10 January
    EXPECT_EQ(selection.selectedDate(), QDate(2026, 1, 10));
    EXPECT_EQ(page.layout().month(), Tarnix::January);
    // In January's grid the same day sits in row 1 instead of row 5, so the point is worked out
    // anew: y = 30 + 30 + 5 = 65. Pressing the day that is already selected must not signal again.
    const QPointF again(250, 30 + 30 * page.layout().cellOf(QDate(2026, 1, 10)).y() + 5);
    page.mousePress(again);
    EXPECT_EQ(selected.count(), 1);

    // No date selected: no month, no selection mark, and painting still works.
    selection.setSelectedDate(QDate());
    EXPECT_EQ(page.layout().month(), Tarnix::NoMonth);
    for (const ViewRegion &r : page.content().regions)
        EXPECT_NE(r.kind, 100);

    // No area: no cells, nothing divided by zero.
    page.setViewSize(QSize(0, 0));
    EXPECT_EQ(page.cellAt(QPointF(0, 0)), std::nullopt);
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    page.paint(painter);
}

TEST(CalendarPage, MinimumSizeAndPaintOrder)
{
    LocaleGuard locale(english);
    CalendarSelection selection;
    CalendarPage page(&selection);
    QSignalSpy minimum(&page, &CalendarPage::minimumSizeChanged);
    page.setCellSize(QSize(20, 14));
    // Seven columns of 20 make 140; six weeks and the line of day names, each 14 high, make 98.
    // Style 0 below drops that line, leaving 6 * 14 = 84.
    EXPECT_EQ(page.minimumSize(), QSize(140, 98));
    ASSERT_EQ(minimum.count(), 1);
    EXPECT_EQ(minimum[0][0].toSize(), QSize(140, 98));
    page.setDayNameStyle(0);
    EXPECT_EQ(page.minimumSize(), QSize(140, 84));
    page.setDayNameStyle(2);
    page.setMargins(QMargins(1, 2, 3, 4));
    // The margins add 1 + 3 to the width and 2 + 4 to the height.
    EXPECT_EQ(page.minimumSize(), QSize(144, 104));

    auto owned = std::make_unique<RecordingRenderer>();
    // The page takes ownership below, so the plain pointer is fetched before the move. It is valid
    // only as long as the page keeps this renderer.
    RecordingRenderer *recorder = owned.get();
    page.setRenderer(nullptr);
    page.setRenderer(std::move(owned));
    ASSERT_EQ(page.renderer(), recorder);
    page.setViewSize(QSize(284, 216));
    QImage image(284, 216, QImage::Format_ARGB32);
    QPainter painter(&image);
    page.paint(painter);
    const QStringList order = recorder->order();
    ASSERT_GE(order.size(), 4);
    EXPECT_EQ(order.front(), "background");
    EXPECT_EQ(order.back(), "headerLabels");
    // One label for each of the 7 * 6 cells; the day names are recorded separately as
    // headerLabels.
    EXPECT_EQ(recorder->named("label").size(), 42u);
    // The margins leave 280 by 210 of the view, starting at (1, 2). Seven lines share the height,
    // so the header gets 30.
    EXPECT_EQ(recorder->named("headerBackground").front().rect, QRectF(1, 2, 280, 30));
    EXPECT_TRUE(recorder->named("grid").empty());
}

TEST(CalendarWidget, StepsMonthsAndSelects)
{
    LocaleGuard locale(english);
    CalendarWidget widget;
    QSignalSpy pages(&widget, &CalendarWidget::currentPageChanged);
    QSignalSpy selections(&widget, &CalendarWidget::selectionChanged);
    widget.selection().setSelectedDate(QDate(2025, 12, 3));
    EXPECT_EQ(selections.count(), 1);
    EXPECT_EQ(widget.navigationBar()->labelText(), "December 2025");

    QSignalSpy visible(&widget.page(), &CalendarPage::visibleMonthChanged);
    // The widget may already have changed page when the date was selected, depending on the
    // current month, so only the difference is checked.
    const int before = pages.count();
    widget.navigationBar()->nextAction()->trigger();
    ASSERT_EQ(pages.count(), before + 1);
    EXPECT_EQ(pages.back()[0].toInt(), 2026);
    EXPECT_EQ(pages.back()[1].value<Tarnix::Month>(), Tarnix::January);
    ASSERT_EQ(visible.count(), 1);
    EXPECT_EQ(visible[0][0].value<Tarnix::Month>(), Tarnix::January);
    EXPECT_EQ(visible[0][1].toInt(), 2026);
    EXPECT_EQ(widget.navigationBar()->labelText(), "January 2026");
    EXPECT_EQ(widget.selection().selectedDate(), QDate(2025, 12, 3));

    widget.navigationBar()->previousAction()->trigger();
    widget.navigationBar()->previousAction()->trigger();
    EXPECT_EQ(widget.navigationBar()->labelText(), "November 2025");
    EXPECT_EQ(widget.navigationBar()->nextAction()->toolTip(), "Next month");
    EXPECT_EQ(widget.navigationBar()->previousAction()->toolTip(), "Previous month");

    widget.setCellSize(QSize(20, 14));
    EXPECT_EQ(widget.pageView()->minimumSize(), QSize(140, 98));

    // A click on the page view picks the day under it.
    widget.resize(280, 260);
    widget.show();
    CalendarPageView *view = widget.pageView();
    ASSERT_GT(view->height(), 0);
    const CalendarPage &page = widget.page();
    // November 2025 is showing. It begins on a Saturday, so the grid opens on 26 October, and cell
    // (3, 2), 17 days on, is 12 November.
    const QDate target = widget.page().layout().dateAt(QPoint(3, 2));
    const QPointF origin = page.viewTransform().contentOrigin();
    const QSizeF cell = page.viewTransform().cellSize;
    // Halves aim at the middle of the cell, so rounding to whole pixels cannot reach a neighbour.
    // The cell size is read from the page because the widget's layout decides how large the view
    // is.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      (origin + QPointF(cell.width() * 3.5, cell.height() * 2.5)).toPoint());
    EXPECT_EQ(widget.selection().selectedDate(), target);
    EXPECT_EQ(selections.count(), 2);
}

TEST(CalendarWidget, Screenshot)
{
    LocaleGuard locale(english);
    CalendarWidget widget;
    // Fixed colours keep the picture and the check below independent of the desktop theme.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    widget.setPalette(palette);
    widget.selection().setSelectedDate(QDate(2025, 12, 17));
    widget.setHoverEnabled(true);
    widget.resize(300, 260);
    widget.show();
    const QImage shot = widget.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TIRNEL_BINARY_DIR "/calendar_widget.png"));
    // The page's background is the palette's base colour.
    const QWidget *view = widget.pageView();
    const QPoint inside = view->mapTo(&widget, QPoint(view->width() - 3, view->height() - 3));
    // On a scaled screen the image has more pixels than the widget has logical units, so the point
    // is multiplied by the ratio.
    EXPECT_EQ(shot.pixelColor(inside * shot.devicePixelRatio()), QColor(Qt::white));
}
