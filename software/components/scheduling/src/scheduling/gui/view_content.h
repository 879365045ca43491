/*
 * Plain value types that carry labels, shaded rectangles and line positions to the painting code,
 * with labels and regions placed by grid cell and not by pixel. Header sections reuse ViewLabel
 * and leave its position at the default (0, 0).
 */
#pragma once

#include <QPoint>
#include <QRect>
#include <QStaticText>

#include <vector>

namespace Scheduling {

struct ViewLabel
{
    enum Style { Normal = 0, Secondary = 1, CustomStyle = 100 };

    ViewLabel() = default;
    ViewLabel(const QString &text, const QPoint &position, int alignment, int style = Normal)
        : text(text), position(position), alignment(alignment), style(style)
    {
    }

    QStaticText text;
    QPoint position; // grid cell
    int alignment = 0;
    // An int and not a Style, so values above CustomStyle can be stored too.
    int style = Normal;
};

struct ViewRegion
{
    enum Kind {
        Hovered = 0,
        Kind1 = 1,
        PreviousMonth = 2,
        NextMonth = 3,
        Today = 4,
        HeaderLike = 5,
        Overflow = 6,
        CustomKind = 100,
    };
    enum Layer { Below = 0, Above = 1 };

    QRect rect; // grid units
    // Also a plain int, which leaves room for kinds from CustomKind upwards.
    int kind = Hovered;
    int layer = Below;
};

// What a view fills in before painting: grid lines, cell texts and shading.
struct ViewContent
{
    std::vector<int> horizontalLines;
    std::vector<int> horizontalMinorLines;
    std::vector<int> verticalLines;
    std::vector<int> verticalMinorLines;
    std::vector<ViewLabel> labels;
    std::vector<ViewRegion> regions;
};

} // namespace Scheduling
