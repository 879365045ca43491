#pragma once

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

// The top-left point that puts the size's anchor point on the rectangle's
// anchor point (low byte horizontal, high byte vertical: 0 left or top, 1
// centre, 2 right or bottom), moved back inside an area of that size at the
// origin where it would stick out.
QPoint anchoredPlacement(const QSize &size, quint16 sizeAnchor, const QRect &rect, quint16 rectAnchor,
                         const QSize &area);

} // namespace Tarnix

using Tarnix::addApplicationFontFile;
using Tarnix::anchoredPlacement;
using Tarnix::keepRectOnScreen;
using Tarnix::fitRectToScreen;
using Tarnix::setToolTipWithShortcut;
