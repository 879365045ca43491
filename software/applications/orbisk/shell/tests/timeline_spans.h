#pragma once

// An element's times as the timeline holds them, and what a full white
// element plays over them on dimmers.

#include <QUuid>
#include <QtGlobal>

#include <string>
#include <vector>

namespace editing_while_simulated {

// The single colour preset: on dimmers it plays full intensity.
inline const QUuid SingleColourPreset(QStringLiteral("{136F71D0-A483-4705-AF41-3803608DECF8}"));

// An element's times (ms) as the timeline holds them.
struct Span
{
    qint64 start, end, fade, release;
};
inline std::string describe(const Span &s)
{
    return std::to_string(s.start) + "-" + std::to_string(s.end) + " fade " + std::to_string(s.fade) +
           " release " + std::to_string(s.release);
}

// What a full white element plays at a time of its timeline: dark before
// its start, rising over its fade, full to its end, then falling over its
// release.
inline double whiteAt(const Span &s, qint64 t)
{
    if (t <= s.start)
        return 0;
    if (t < s.start + s.fade)
        return 100.0 * double(t - s.start) / double(s.fade);
    if (t <= s.end)
        return 100;
    if (t < s.end + s.release)
        return 100.0 * (1.0 - double(t - s.end) / double(s.release));
    return 0;
}

// Times that tell one span from another: before it, within its fade, its
// hold, within its release and after it.
inline std::vector<qint64> telling(const Span &s)
{
    std::vector<qint64> at;
    if (s.start >= 300)
        at.push_back(s.start - 300);
    if (s.fade >= 200)
        at.push_back(s.start + s.fade / 2);
    at.push_back((s.start + s.fade + s.end) / 2);
    if (s.release >= 200)
        at.push_back(s.end + s.release / 2);
    at.push_back(s.end + s.release + 300);
    return at;
}

} // namespace editing_while_simulated
