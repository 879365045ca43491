/*
 * Keeps what the schedule page shows: the chosen view, the tag sets and spaces that are visible,
 * and page state that lasts only as long as the object. Visibility is one bit per id, and both
 * setters go through one shared helper.
 */
#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QByteArray>
#include <QDate>

class ScheduleViewState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 514;
    static constexpr quint32 OBJECT_ID = 12;

    enum View : quint8
    {
        DayView,
        WeekView,
        GridView
    };

    quint8 viewSetting = WeekView;
    // Not stored: what the page shows while it is open.
    QDate shownDate;
    // Read from streams before version 383 and no longer written, so it stays 0.0 for newer ones.
    double zoom = 0.0;
    // The four scroll offsets are neither read nor written; a newly loaded object starts at zero.
    qint32 dayScrollX = 0;
    qint32 dayScrollY = 0;
    qint32 weekScrollX = 0;
    qint32 weekScrollY = 0;
    bitvector visibleTagSets;
    bitvector visibleSpaces;
    QByteArray savedState;

    bool isTagSetVisible(quint32 id) const { return visibleTagSets.testBit(id); }
    bool isSpaceVisible(quint32 id) const { return visibleSpaces.testBit(id); }
    void setTagSetVisible(quint32 id, bool visible) { setVisible(visibleTagSets, id, visible); }
    void setSpaceVisible(quint32 id, bool visible) { setVisible(visibleSpaces, id, visible); }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ScheduleViewState *clone() const override { return cloneWithoutId(*this); }

private:
    static void setVisible(bitvector &bits, quint32 id, bool visible);
};
