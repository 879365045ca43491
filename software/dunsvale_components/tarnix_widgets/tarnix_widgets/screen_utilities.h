#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <QKeySequence>
#include <QRect>
#include <QSize>
#include <QString>

class QAction;
class QWidget;

namespace Tarnix {

// Shrinks the rectangle to the available area of the widget's screen (the
// primary screen without a widget) and centres it there.
void fitRectToScreen(QRect &rect, const QWidget *widget = nullptr);

// Leaves a rectangle that touches any screen; centres one that touches none
// on the primary screen, keeping its size.
void keepRectOnScreen(QRect &rect);

// Registers the font in the file; a missing or unreadable file or one that is
// no font is skipped.
void addApplicationFontFile(const QString &path);

// The tool tip becomes the text (or the current tool tip) followed by three
// blanks and the action's shortcut, or the fallback when it has none.
void setToolTipWithShortcut(QAction *action, const QKeySequence &fallback, const QString &text);

// A point on one axis of a box or rectangle: left or top, centre, right or
// bottom. Other values place like Start but never count as Start or End.
enum AxisAnchor : quint8
{
    Start = 0,
    Centre = 1,
    End = 2
};

// Both axes as one value: horizontal in the low byte, vertical in the high.
struct AnchorPoint
{
    quint8 horizontal = Start;
    quint8 vertical = Start;
    AnchorPoint() = default;
    AnchorPoint(quint8 h, quint8 v) : horizontal(h), vertical(v) {}
    explicit AnchorPoint(quint16 packed) : horizontal(quint8(packed & 0xFF)), vertical(quint8(packed >> 8)) {}
};

// The top-left corner that puts the box's anchor on the target's anchor
// inside bounds at the origin. A box that would leave the bounds slides back
// along an axis when it lies wholly beside the target on the other axis, and
// flips to the target's other side otherwise; the answer is not tested again.
QPointF popupPosition(const QSizeF &box, AnchorPoint boxAnchor, const QRectF &target, AnchorPoint targetAnchor,
                      const QSizeF &bounds);

} // namespace Tarnix

using Tarnix::addApplicationFontFile;
using Tarnix::popupPosition;
using Tarnix::keepRectOnScreen;
using Tarnix::fitRectToScreen;
using Tarnix::setToolTipWithShortcut;
