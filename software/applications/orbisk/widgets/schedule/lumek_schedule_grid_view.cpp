/*
 * Captions and decorates a grid of dates, and makes ready-to-use day list and month views of it.
 * Both factories start from makeScheduleGridView() and then add their own date mapper and lane
 * sizes. On a decoration pass the grid lines are kept while their counts match, but the labels are
 * made anew, as captions depend on the dates shown.
 */
#include "orbisk/widgets/schedule/lumek_schedule_grid_view.h"

#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"

#include "tarnix_widgets/dpi.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>

#include <algorithm>

namespace {

std::vector<int> gridInnerLines(int count)
{
    std::vector<int> lines;
    for (int i = 1; i < count; ++i)
        lines.push_back(i);
    return lines;
}

QFont ninePointFont()
{
    QFont font;
    font.setPointSizeF(9.0);
    return font;
}

int gridScaled(double length) { return qRound(dpiScaled(length)); }

} // namespace

LumekScheduleGridView::LumekScheduleGridView(QWidget *parent) : AbstractGridView(parent)
{
    setRenderer(std::make_unique<LumekScheduleRenderer>());
}

// In English, a view starting on 30 May reads "30 May", "31", "1 Jun", "2".
QString LumekScheduleGridView::cellCaption(const QDate &date) const
{
    if (!date.isValid())
        return QString();
    QString caption = QString::number(date.day());
    if (date.day() == 1 || date == dateMapper().firstDate())
        caption += QLatin1Char(' ') + QLocale().monthName(date.month(), QLocale::ShortFormat);
    return caption;
}

void LumekScheduleGridView::fillItemCache(Scheduling::ViewContent &cache) const
{
    const QSize grid = gridSize();
    // At least one row and column, so the line counts below cannot go negative and the division by
    // columns cannot be by zero.
    const int columns = std::max(grid.width(), 1), rows = std::max(grid.height(), 1);
    if (int(cache.verticalLines.size()) != columns - 1)
        cache.verticalLines = gridInnerLines(columns);
    if (int(cache.horizontalLines.size()) != rows - 1)
        cache.horizontalLines = gridInnerLines(rows);

    // Labels are appended below, so without clearing they would pile up with each call.
    cache.labels.clear();
    addDayLabels(cache, Scheduling::ViewLabel::Normal);
    // A mapper may show more days than the grid has cells (six weeks in five rows).
    cache.labels.erase(std::remove_if(cache.labels.begin(), cache.labels.end(),
                                      [rows](const Scheduling::ViewLabel &label) { return label.position.y() >= rows; }),
                       cache.labels.end());
    // QRect's bottom() and right() are inclusive, hence the <=. A rectangle at column 2, row 1, 3
    // wide and 1 high marks columns 2 to 4 of row 1.
    for (const Scheduling::ViewRegion &range : overflowMarkers())
        for (int y = range.rect.top(); y <= range.rect.bottom(); ++y)
            for (int x = range.rect.left(); x <= range.rect.right(); ++x)
                cache.labels.emplace_back(QStringLiteral("..."), QPoint(x, y),
                                          int(Qt::AlignHCenter | Qt::AlignBottom));

    // A single cell gets no highlight from here, as there is no other day to tell it from.
    if (columns * rows > 1) {
        cache.regions.clear();
        const QDate today = currentDate();
        const std::optional<int> index =
            dateMapper().contains(today) ? dateMapper().indexOf(today) : std::optional<int>();
        // The mapper may contain today beyond the last cell: a 7 by 5 grid ends at index 34.
        if (index && *index >= 0 && *index < columns * rows) {
            Scheduling::ViewRegion highlight;
            highlight.kind = Scheduling::ViewRegion::Today;
            // Cells count row by row: with 7 columns, index 17 is column 3, row 2.
            highlight.rect = QRect(*index % columns, *index / columns, 1, 1);
            cache.regions.push_back(highlight);
        }
    }
}

std::unique_ptr<LumekScheduleGridView> makeScheduleGridView()
{
    auto view = std::make_unique<LumekScheduleGridView>();
    const QFontMetrics metrics(ninePointFont());
    // With a font height of 15 and a scale of 1, the second margin is 15 + 2 * 2 + 5 = 24. The
    // plain 5s are passed unscaled.
    view->setCellMargins(5, metrics.height() + 2 * gridScaled(2) + 5, 5, metrics.xHeight() + gridScaled(2));
    return view;
}

std::unique_ptr<LumekScheduleGridView> makeDayListView()
{
    auto view = makeScheduleGridView();
    view->setDateMapper(std::make_unique<Scheduling::DayDateMapper>());
    const int h = QFontMetrics(calendarItemFont()).height();
    // Room for three lines of text with gaps: a font height of 16 at a scale of 1 gives 5 + 48 +
    // 12 = 65.
    view->setLaneExtent(gridScaled(5) + 3 * h + 2 * gridScaled(6));
    view->setLaneSpacing(5);
    return view;
}

std::unique_ptr<LumekScheduleGridView> makeMonthGridView()
{
    auto view = makeScheduleGridView();
    // The mapper has to be installed before the header is set up, because the header is given a
    // pointer to the view's own mapper.
    view->setDateMapper(std::make_unique<Scheduling::WeekAlignedMonthDateMapper>());
    view->setGridSize(QSize(7, 5));
    auto header = std::make_unique<Scheduling::DayOfWeekHeaderBuilder>(ninePointFont());
    header->setMargins(4, 2);
    header->setDateMapper(&view->dateMapper());
    header->setGridSize(view->gridSize());
    view->setHeaderBuilder(std::move(header));
    const int h = QFontMetrics(calendarItemFont()).height();
    // The scaled 22 is a lower limit for small fonts: at a scale of 1, a height of 15 gives 22
    // rather than 20, and a height of 20 gives 25.
    view->setLaneExtent(std::max(gridScaled(5) + h, gridScaled(22)));
    return view;
}
