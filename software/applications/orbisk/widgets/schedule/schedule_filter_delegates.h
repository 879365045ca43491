#pragma once

// The rows of the calendar's filter lists: spaces and tag sets, each with a
// marker in the colour their events are drawn in.

#include "orbisk/models/checked_item_delegate.h"

#include <climits>

class ScheduleColourCache;

class ScheduleSpaceDelegate : public CheckedItemDelegate
{
    Q_OBJECT
public:
    explicit ScheduleSpaceDelegate(QObject *parent = nullptr);

    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;

    int colourRole = INT_MAX;
};

class ScheduleTagSetDelegate : public CheckedItemDelegate
{
    Q_OBJECT
public:
    explicit ScheduleTagSetDelegate(ScheduleColourCache *colours, QObject *parent = nullptr);

    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;

private:
    ScheduleColourCache *m_colours;
};
