#pragma once

#include <QKeySequence>
#include <QRect>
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

} // namespace Tarnix

using Tarnix::addApplicationFontFile;
using Tarnix::keepRectOnScreen;
using Tarnix::fitRectToScreen;
using Tarnix::setToolTipWithShortcut;
