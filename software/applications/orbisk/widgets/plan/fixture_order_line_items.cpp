/*
 * Styles the lines and nodes of the order overlay by kind; the stacking values put lines (10)
 * under markers (11) and markers under nodes (12).
 */
#include "orbisk/widgets/plan/fixture_order_line_items.h"

#include "orbisk/widgets/plan/lumek_plan_services.h"

#include "tarnix_widgets/dpi.h"

#include <QBrush>
#include <QPen>

FixtureOrderLineItem::FixtureOrderLineItem(QGraphicsItem *parent) : AntiAliasedGraphicsItem(parent)
{
    setZValue(10);
}

void FixtureOrderLineItem::setKind(int kind)
{
    switch (kind) {
    case Link: setPenStyle(dpiScaled(4), Qt::SolidLine); break;
    case GapLink: setPenStyle(dpiScaled(4), Qt::DotLine); break;
    case InstanceLine: setPenStyle(dpiScaled(2), Qt::SolidLine); break;
    // An unknown kind keeps the pen it had.
    default: break;
    }
}

void FixtureOrderLineItem::setPenStyle(double width, Qt::PenStyle style)
{
    QPen pen(QBrush(positiveColour()), width, style, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its width on screen at any zoom.
    pen.setCosmetic(true);
    setPen(pen);
}

FixtureOrderNodeItem::FixtureOrderNodeItem(QGraphicsItem *parent) : AntiAliasedGraphicsItem(parent)
{
    setBrush(QBrush(positiveColour()));
    // Keeps the node's size on screen while the view zooms.
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
}

void FixtureOrderNodeItem::setKind(int kind)
{
    switch (kind) {
    case OrderNode:
        setBrush(QBrush(positiveColour()));
        // Centred on the origin, so setPos places the middle of the node.
        setRect(-5, -5, 10, 10);
        setZValue(12);
        break;
    case InstanceMarker:
        setBrush(QBrush(positiveColour()));
        setRect(-3, -3, 6, 6);
        setZValue(11);
        break;
    default: break;
    }
}
