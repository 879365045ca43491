/*
 * Fills in the size, conversion and item-cutting hooks of AbstractView for day columns, all in
 * cells of (day position, minute).
 */
#pragma once

// One column per day with the 1440 minutes of the day running downwards.

#include "scheduling/gui/abstract_view.h"

namespace Scheduling {

class AbstractColumnView : public AbstractView
{
    Q_OBJECT

public:
    static constexpr int MinutesPerDay = 1440;

    explicit AbstractColumnView(QWidget *parent = nullptr);

    void setDateMapper(std::unique_ptr<DateMapper> mapper) override;
    QSize logicalSize() const override { return QSize(m_columnCount, MinutesPerDay); }
    // One day across and 60 minutes down; singleStep() scrolls by a third of this.
    QSize singleStepUnit() const override { return QSize(1, 60); }
    ViewLayout layoutDescriptor() const override;
    std::vector<std::unique_ptr<Views::Item>> createItems(const EventInstance &instance) override;
    QDateTime dateTimeAt(const QPoint &cell) const override;
    QPoint cellAt(const QDateTime &dateTime, bool isEnd) const override;

    int columnCount() const { return m_columnCount; }

private:
    // Starts at 1 and is replaced only by positive day counts.
    int m_columnCount = 1;
};

} // namespace Scheduling
