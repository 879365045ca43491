#pragma once

#include "lx_objects/view_states.h"

class TimelineViewState : public AbstractTabBarState
{
public:
    static constexpr quint32 TYPE_CODE = 267;
    static constexpr quint32 OBJECT_ID = 8;

    ViewStates::TimelineMap timelineTransforms;
    QList<quint16> shortList;
    QList<quint32> idList;

    // The window stored for a timeline; false when there is none.
    bool transformFor(quint32 timelineId, TimelineTransformData &value) const;
    void setTransform(quint32 timelineId, const TimelineTransformData &value);
    // Keeps a timeline's window inside a new, shorter length with its width.
    void fitToLength(quint32 timelineId, qint32 length);

    QList<quint32> shortListAsInts() const;
    void setShortList(const QList<quint32> &values);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    TimelineViewState *clone() const override { return cloneWithoutId(*this); }
};
