#pragma once

#include <QByteArray>
#include <QPointF>
#include <QtGlobal>

// The view transform of one plan.
struct PlanTransformData
{
    static constexpr quint32 TYPE_CODE = 165;
    quint32 scale = 100;
    QPointF position;
    bool flag = false;

    bool operator==(const PlanTransformData &o) const
    {
        return scale == o.scale && position == o.position && flag == o.flag;
    }
};

// The time window the timeline editor shows: first is the view start, second
// the view end; 0x7FFFFFFF marks either as unset.
struct TimelineTransformData
{
    static constexpr quint32 TYPE_CODE = 192;
    static constexpr qint32 UNSET = 2147483647;
    qint32 first = UNSET;
    qint32 second = UNSET;

    qint32 viewStart() const { return first; }
    qint32 viewEnd() const { return second; }

    bool operator==(const TimelineTransformData &o) const { return first == o.first && second == o.second; }
};

struct SourceCodeEditorData
{
    static constexpr quint32 TYPE_CODE = 285;
    qint32 value1 = 0;
    qint32 value2 = -1;
    qint32 value3 = -1;

    bool operator==(const SourceCodeEditorData &o) const
    {
        return value1 == o.value1 && value2 == o.value2 && value3 == o.value3;
    }
};

// A node of the browser tree.
struct BrowserModelPath
{
    static constexpr quint32 TYPE_CODE = 269;
    QByteArray path;

    bool operator<(const BrowserModelPath &o) const { return path < o.path; }
    bool operator==(const BrowserModelPath &o) const { return path == o.path; }
};
