// The application's schedule views over the scheduling library's own views
// and mappers: margins and metrics, cell captions in a real locale, the
// overflow marks, the one highlight of the current date and the grid lines.

#include "orbisk/widgets/schedule/day_and_date_header_builder.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_grid_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"

#include "tarnix_widgets/dpi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLocale>

#include <gtest/gtest.h>

using namespace Scheduling;

namespace {

// UTC keeps the dates and hours independent of the machine's time zone and of daylight saving.
QDateTime eventAt(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC); }

// The locale of a case, put back afterwards.
class ScheduleLocale
{
public:
    // The member is initialised before the body runs, so it holds the default locale from before
    // the change. That default applies to the whole process, and the destructor restores it even
    // when an ASSERT leaves the test early.
    explicit ScheduleLocale(const char *name) : m_previous(QLocale()) { QLocale::setDefault(QLocale(QLatin1String(name))); }
    ~ScheduleLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// Keeps the order of the labels, so the cell captions can be found by index.
std::vector<QString> cellCaptions(const ViewContent &content)
{
    std::vector<QString> texts;
    for (const ViewLabel &label : content.labels)
        texts.push_back(label.text.text());
    return texts;
}

// Leaves the widget shown. The events run before the grab so that the layout is up to date in the
// picture.
void scheduleShot(QWidget &widget, const char *name)
{
    widget.show();
    QCoreApplication::processEvents();
    widget.grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QLatin1String(name)));
}

} // namespace

TEST(LumekScheduleViews, ColumnViewHeadersCarryTheStyleMetrics)
{
    LumekScheduleColumnView view;
    const ScheduleMetrics m = view.styleMetrics();
    // Compared as one list, so a failure prints all the values together. Exact comparison of
    // doubles works because the values are small whole numbers.
    EXPECT_EQ((std::vector<double>{double(m.headerTopMargin), double(m.headerTopMarginVertical),
                                   double(m.headerLeftMargin), double(m.headerBottomMargin),
                                   double(m.headerSpareMargin), double(m.headerRightMargin), m.headerLargeFontSize,
                                   m.headerSmallFontSize, m.eventFontSize, double(m.headerLineGap), double(m.textGap),
                                   double(m.iconSize), double(m.iconMargin)}),
              (std::vector<double>{4, 4, 4, 2, 2, 2, 15.0, 9.0, 8.0, 2, 2, 16, 3}));
    EXPECT_EQ(view.setting(), 10);
    EXPECT_EQ(view.viewTransform()->itemMargins.left, 10);
    EXPECT_EQ(view.viewTransform()->itemMargins.top, 0);

    // A fresh builder: no header yet, one cell, no date, its own copy of the metrics.
    const DayAndDateHeaderBuilder fresh(m);
    EXPECT_FALSE(fresh.header());
    EXPECT_EQ(fresh.gridSize(), QSize(1, 1));
    EXPECT_TRUE(fresh.firstDate().isNull());
    EXPECT_EQ(fresh.extent(), 0);
    EXPECT_TRUE(fresh.metrics() == m);

    // Set before the header is built, since the weekday names come from the default locale.
    ScheduleLocale locale("en_GB");
    auto mapper = std::make_unique<FullWeekDateMapper>();
    // 2 March 2026 is a Monday, so the full week runs from 2 to 8 March and the header starts with
    // "Monday" and ends with "Sunday".
    mapper->setDate(QDate(2026, 3, 2));
    // The view takes over the mapper, and the local pointer is empty afterwards.
    view.setDateMapper(std::move(mapper));
    view.useDayAndDateHeader();
    ViewHeaderPtr top = view.header(Qt::Horizontal);
    ASSERT_TRUE(top);
    ASSERT_EQ(top->sections().size(), 7u);
    EXPECT_EQ(top->sections()[0].labels[0].text.text(), "2");
    EXPECT_EQ(top->sections()[0].labels[1].text.text(), "Monday");
    EXPECT_EQ(top->sections()[6].labels[0].text.text(), "8");
    EXPECT_EQ(top->sections()[6].labels[1].text.text(), "Sunday");
    EXPECT_GT(top->size(), 0);

    ViewContent content;
    view.fillItemCache(content);
    // Lines stand between columns only: seven columns have six inner borders, 1 to 6, and none at
    // the outer edges.
    EXPECT_EQ(content.verticalLines, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(content.verticalMinorLines.size(), 7u);
    view.resize(700, 400);
    scheduleShot(view, "schedule_column_view.png");

    view.useDayOfWeekHeader();
    auto *names = dynamic_cast<DayOfWeekHeaderBuilder *>(view.builder(Qt::Horizontal));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->margins(), std::make_pair(4, 2));
    view.fillItemCache(content);
    // The same content object is filled a second time, and the count still equals the number of
    // sections, so refilling replaces the lines and does not add to them.
    EXPECT_EQ(content.verticalMinorLines.size(), view.header(Qt::Horizontal)->sections().size());
}

TEST(LumekScheduleViews, GridFactoriesSetMarginsItemHeightsAndTheMonthGrid)
{
    QFont nine;
    nine.setPointSizeF(9.0);
    // The expected margins are worked out from the font on the machine, so the test does not
    // depend on which font is installed.
    const QFontMetrics metrics(nine);
    const int two = qRound(dpiScaled(2));
    const int h = QFontMetrics(calendarItemFont()).height();

    const auto plain = makeScheduleGridView();
    const auto &margins = plain->viewTransform()->itemMargins;
    // The 5 is not scaled, the gap of 2 is. With a font 12 pixels high at scale 1, the top margin
    // is 12 + 2 * 2 + 5 = 21.
    EXPECT_EQ((std::vector<int>{margins.left, margins.top, margins.right, margins.bottom}),
              (std::vector<int>{5, metrics.height() + 2 * two + 5, 5, metrics.xHeight() + two}));
    EXPECT_EQ(plain->parent(), nullptr);

    const auto days = makeDayListView();
    EXPECT_NE(dynamic_cast<const DayDateMapper *>(&days->dateMapper()), nullptr);
    EXPECT_TRUE(days->firstDate().isNull());
    // Room for three lines of text. Each term is rounded on its own, as rounding the sum could
    // differ by a pixel: with h = 12 at scale 1 it is 5 + 36 + 12 = 53.
    EXPECT_EQ(days->viewTransform()->laneSize, qRound(dpiScaled(5)) + 3 * h + 2 * qRound(dpiScaled(6)));
    EXPECT_EQ(days->viewTransform()->laneSpacing, 5);

    const auto month = makeMonthGridView();
    const auto *mapper = dynamic_cast<const WeekAlignedMonthDateMapper *>(&month->dateMapper());
    ASSERT_NE(mapper, nullptr);
    // -1 for month and year means that no date has been shown yet; the grid already has its 7 x 5
    // cells.
    EXPECT_EQ(mapper->month(), -1);
    EXPECT_EQ(mapper->year(), -1);
    EXPECT_EQ(month->gridSize(), QSize(7, 5));
    auto *header = dynamic_cast<DayOfWeekHeaderBuilder *>(month->builder(Qt::Horizontal));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->margins(), std::make_pair(4, 2));
    // One line of text, but at least 22 scaled pixels: at scale 1, h = 12 gives max(17, 22) = 22
    // and h = 20 gives max(25, 22) = 25.
    EXPECT_EQ(month->viewTransform()->laneSize, std::max(qRound(dpiScaled(5)) + h, qRound(dpiScaled(22))));
}

TEST(LumekScheduleViews, CaptionsNameTheMonthOnItsFirstDayAndOnTheFirstCell)
{
    // Two languages show that the month names follow the default locale and are not fixed texts.
    for (const char *name : {"en_GB", "de_DE"}) {
        ScheduleLocale locale(name);
        const QString april = QLocale().monthName(4, QLocale::ShortFormat);
        const QString march = QLocale().monthName(3, QLocale::ShortFormat);
        auto month = makeMonthGridView();
        month->showDate(QDate(2026, 4, 15));
        ASSERT_EQ(month->gridSize(), QSize(7, 5));
        const QDate first = month->firstDate();
        // 1 April 2026 is a Wednesday, so the first week starts on Monday, 30 March. The 35 cells
        // then reach to 3 May.
        EXPECT_EQ(first, QDate(2026, 3, 30)) << "April 2026 starts mid-week";
        // The first cell names its month although the 30th is not a first day; otherwise a reader
        // could not tell that it belongs to March.
        EXPECT_EQ(month->cellCaption(first), QStringLiteral("30 ") + march) << name;
        EXPECT_EQ(month->cellCaption(QDate(2026, 4, 1)), QStringLiteral("1 ") + april) << name;
        EXPECT_EQ(month->cellCaption(QDate(2026, 4, 2)), "2") << name;
        // An invalid date gives an empty caption.
        EXPECT_EQ(month->cellCaption(QDate()), QString());

        ViewContent content;
        month->fillItemCache(content);
        const std::vector<QString> texts = cellCaptions(content);
        ASSERT_EQ(texts.size(), 35u) << "a caption per cell of 7 x 5";
        EXPECT_EQ(texts[0], month->cellCaption(first));
        EXPECT_EQ(content.labels[0].alignment, int(Qt::AlignLeft | Qt::AlignTop));
    }
}

TEST(LumekScheduleViews, OneHighlightForTheCurrentDateAndLinesForTheGridSize)
{
    ScheduleLocale locale("en_GB");
    auto month = makeMonthGridView();
    ViewContent content;
    // No date shown: the current date is outside the mapper.
    month->fillItemCache(content);
    // With no date shown there is nothing to highlight, but the grid lines depend on the grid size
    // alone and are still there.
    EXPECT_TRUE(content.regions.empty());
    EXPECT_EQ(content.verticalLines, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(content.horizontalLines, (std::vector<int>{1, 2, 3, 4}));

    // The highlight follows the date given to showDate(), not today's date, so the result is the
    // same on any day.
    month->showDate(QDate(2026, 4, 18));
    ASSERT_EQ(month->gridSize(), QSize(7, 5));
    // A leftover region is put in on purpose: a size of 1 after the fill then shows that old
    // regions were dropped before the new one was added.
    content.regions.push_back(ViewRegion());
    month->fillItemCache(content);
    ASSERT_EQ(content.regions.size(), 1u) << "the old regions go";
    // From 30 March to 18 April is 19 days: 19 % 7 = 5 and 19 / 7 = 2, so the highlight is one
    // cell in column 5 of row 2, both counted from zero.
    const int index = int(month->firstDate().daysTo(QDate(2026, 4, 18)));
    EXPECT_EQ(content.regions[0].kind, 4);
    EXPECT_EQ(content.regions[0].rect, QRect(index % 7, index / 7, 1, 1));

    month->setGridSize(QSize(7, 6));
    month->fillItemCache(content);
    // Six rows have five inner borders, so the lines follow the changed grid size.
    EXPECT_EQ(content.horizontalLines, (std::vector<int>{1, 2, 3, 4, 5}));

    // A single cell gets no highlight, whatever it showed before.
    auto days = makeDayListView();
    days->showDate(QDate(2026, 3, 18));
    ViewContent day;
    day.regions.push_back(ViewRegion());
    days->fillItemCache(day);
    EXPECT_EQ(day.regions.size(), 1u) << "left as it was";
    EXPECT_TRUE(day.verticalLines.empty());
    EXPECT_TRUE(day.horizontalLines.empty());
    // The only cell is also the first one, so it carries the month although the 18th is not a
    // first day.
    EXPECT_EQ(cellCaptions(day), std::vector<QString>{"18 Mar"});
}

TEST(LumekScheduleViews, CellsWhoseEventsDoNotFitShowAnEllipsis)
{
    ScheduleLocale locale("en_GB");
    auto month = makeMonthGridView();
    month->showDate(QDate(2026, 3, 18));
    // A fixed size limits the height of a cell, so that eight events on one day cannot all fit.
    month->resize(700, 460);
    month->show();
    month->relayout();
    // Eight events of one hour each, starting from 08:00 to 15:00 on 4 March, with the ids 1 to 8.
    // All other cells stay empty.
    for (int i = 0; i < 8; ++i)
        month->addInstance(EventInstance(eventAt(2026, 3, 4, 8 + i), 3600, Archive::ObjectId(i + 1)));
    month->itemsChanged();
    QCoreApplication::processEvents();
    const std::vector<ViewRegion> overflow = month->overflowMarkers();
    // Asserted because front() is used below and needs at least one marker.
    ASSERT_FALSE(overflow.empty());
    ViewContent content;
    month->fillItemCache(content);
    int ellipses = 0;
    // Captions and overflow marks share one list of labels, so the marks are picked out by their
    // text.
    for (const ViewLabel &label : content.labels)
        if (label.text.text() == QLatin1String("...")) {
            ++ellipses;
            EXPECT_EQ(label.alignment, int(Qt::AlignHCenter | Qt::AlignBottom));
            EXPECT_EQ(label.position, overflow.front().rect.topLeft());
        }
    // Only one day is crowded, so exactly one cell may carry the mark.
    EXPECT_EQ(ellipses, 1);
    scheduleShot(*month, "schedule_month_grid.png");
}
