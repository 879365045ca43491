/*
 * Keeps the tab lists, current tabs and saved transforms of several views in one archive object,
 * next to colour lists, flags, report maps and export sets. The fields are plain public data:
 * nothing here ties a current value to its tab list, so code that changes one has to look after
 * the other. The read and write overrides carry the record from and to a stream.
 */
#pragma once

#include "lx_objects/view_states.h"

// The older single record of every view's state; the project upgrade moves
// its groups into the per-view objects.
class UserInterfaceState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 103;
    static constexpr quint32 OBJECT_ID = 1;

    QList<quint32> colourListA;
    QList<quint32> colourListB;
    // FixOrGroupKey values with a flag each.
    QList<std::pair<uint64_t, bool>> targetFlags;
    QList<quint32> layoutTabs;
    quint32 layoutCurrent = 0xFFFFFFFF;
    ViewStates::PlanMap layoutTransforms;
    QList<quint32> daliTabs;
    quint32 daliCurrent = 0xFFFFFFFF;
    QList<quint32> pixelMatrixTabs;
    quint32 pixelMatrixCurrent = 0xFFFFFFFF;
    ViewStates::PlanMap pixelMatrixTransforms;
    QList<quint32> extraTabs;
    quint32 extraCurrent = 0xFFFFFFFF;
    QList<quint32> timelineTabs;
    quint32 timelineCurrent = 0xFFFFFFFF;
    ViewStates::TimelineMap timelineTransforms;
    QList<quint32> interfaceTabs;
    quint32 interfaceCurrent = 0xFFFFFFFF;
    QList<qint32> triggerInts;
    QList<quint32> triggerTabs;
    quint32 triggerCurrent = 0xFFFFFFFF;
    QList<ViewStates::ReportMap> reportMaps;
    ViewStates::StringSetMap exportSets;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    // The return type is narrowed from the base class's, so a caller holding this type gets its
    // copy without a cast.
    UserInterfaceState *clone() const override { return cloneWithoutId(*this); }
};
