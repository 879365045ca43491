#pragma once

// The pieces of the fixture order chain on the plan: links between the
// nodes of consecutive order numbers, lines from a node to its instances,
// and the nodes themselves. Widths and node sizes are screen pixels, so the
// chain reads the same at every zoom.

#include "orbisk/widgets/plan/anti_aliased_graphics_item.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>

class FixtureOrderLineItem : public AntiAliasedGraphicsItem<QGraphicsLineItem>
{
public:
    enum Kind { Link = 0, GapLink = 1, InstanceLine = 2 };

    explicit FixtureOrderLineItem(QGraphicsItem *parent = nullptr);
    void setKind(int kind);
    void setPenStyle(double width, Qt::PenStyle style);
};

class FixtureOrderNodeItem : public AntiAliasedGraphicsItem<QGraphicsEllipseItem>
{
public:
    enum Kind { OrderNode = 0, InstanceMarker = 1 };

    explicit FixtureOrderNodeItem(QGraphicsItem *parent = nullptr);
    void setKind(int kind);
};
