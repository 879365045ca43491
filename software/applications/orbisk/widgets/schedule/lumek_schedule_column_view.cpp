/*
 * Sets up a schedule view of day columns and supplies its separator lines. Each of the two header
 * methods prepares a builder with the view's date mapper and logical size, then hands it over to
 * replace the current one. Decorations are written into the content passed in, and lines already
 * there are reused while their counts still match.
 */
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"

#include "orbisk/widgets/schedule/day_and_date_header_builder.h"
#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"

#include <QFont>

namespace {

// 1 .. count - 1, the lines between count cells.
std::vector<int> columnInnerLines(int count)
{
    std::vector<int> lines;
    for (int i = 1; i < count; ++i)
        lines.push_back(i);
    return lines;
}

} // namespace

LumekScheduleColumnView::LumekScheduleColumnView(QWidget *parent) : AbstractColumnView(parent)
{
    setRenderer(std::make_unique<LumekScheduleRenderer>());
    setCellMargins(10, 0, 0, 0);
}

void LumekScheduleColumnView::useDayAndDateHeader()
{
    auto builder = std::make_unique<DayAndDateHeaderBuilder>(m_metrics);
    // The builder is configured before the move, as the local pointer is empty afterwards.
    builder->setDateMapper(&dateMapper());
    builder->setGridSize(logicalSize());
    setHeaderBuilder(std::move(builder));
}

void LumekScheduleColumnView::useDayOfWeekHeader()
{
    auto builder = std::make_unique<Scheduling::DayOfWeekHeaderBuilder>(QFont());
    builder->setMargins(m_metrics.headerLeftMargin, m_metrics.headerLineGap);
    builder->setDateMapper(&dateMapper());
    builder->setGridSize(logicalSize());
    setHeaderBuilder(std::move(builder));
}

void LumekScheduleColumnView::fillItemCache(Scheduling::ViewContent &cache) const
{
    const int columns = columnCount();
    if (int(cache.verticalLines.size()) != columns - 1)
        cache.verticalLines = columnInnerLines(columns);
    // The top header's separators.
    const Scheduling::ViewHeaderPtr top = header(Qt::Horizontal);
    // A missing header counts as zero sections, so lines left from an earlier header are cleared.
    const size_t entries = top ? top->sections().size() : 0;
    if (cache.verticalMinorLines.size() != entries) {
        cache.verticalMinorLines.clear();
        if (top)
            for (const Scheduling::HeaderSection &section : top->sections())
                cache.verticalMinorLines.push_back(section.position);
    }
}
