#pragma once

// Days as cells of a grid filled row by row, as in a month calendar; an
// instance runs through the day cells of a week row.

#include "scheduling/gui/abstract_view.h"

namespace Scheduling {

class AbstractGridView : public AbstractView
{
    Q_OBJECT

public:
    explicit AbstractGridView(QWidget *parent = nullptr);

    virtual QString dayLabel(const QDate &date) const { return QString::number(date.day()); }

    void setGridSize(QSize size);
    QSize gridSize() const { return m_gridSize; }
    QSize logicalSize() const override { return m_gridSize; }
    QSize singleStepUnit() const override { return QSize(1, 1); }
    ViewLayout layoutDescriptor() const override;
    void dateMapperChanged() override;
    std::vector<std::unique_ptr<Views::Item>> createItems(const EventInstance &instance) override;
    QDateTime dateTimeAt(const QPoint &cell) const override;
    QPoint cellAt(const QDateTime &dateTime, bool isEnd) const override;

    // One label per shown date, at its cell, of the caller's kind.
    void addDayLabels(ViewContent &decorations, int style) const;

private:
    QSize m_gridSize{1, 1};
};

} // namespace Scheduling
