/*
 * Declares three independent state records, each of which streams its own fields under its own
 * type code and hands out copies through clone.
 */
#pragma once

#include "lx_objects/value_records.h"

#include "tarnix_core/archive/object_base.h"

#include <QPointF>

#include <map>
#include <vector>

namespace Yix {

// How the panorama views were last shown: the same record as the plan
// view state, under its own code.
class PanoramaViewState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 352;

    struct PlanTransform
    {
        // Tag round the body of each map entry, separate from the 352 of the enclosing class.
        static constexpr quint32 TYPE_CODE = 165;
        quint32 scale = 100;
        QPointF position;
        // False for a transform made in code, while reading a stream older than version 32 sets it
        // to true.
        bool flag = false;

        bool operator==(const PlanTransform &o) const
        {
            // QPointF compares approximately, so positions that differ by rounding alone still
            // count as equal.
            return scale == o.scale && position == o.position && flag == o.flag;
        }
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    PanoramaViewState *clone() const override;

    std::vector<quint32> tabs;
    quint32 currentTab = 0xFFFFFFFF;
    std::map<quint32, PlanTransform> planTransforms;
};

class ProjectViewState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 353;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ProjectViewState *clone() const override;

    // When a key occurs twice in the stream, the later value stays.
    std::map<quint16, qint32> values;
    quint16 number = 1;
    bool flag = true;
};

class ScheduleViewState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 379;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ScheduleViewState *clone() const override;

    LocationData location;
};

} // namespace Yix
