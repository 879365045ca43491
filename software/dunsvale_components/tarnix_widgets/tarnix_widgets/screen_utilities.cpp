/*
 * Places windows and popups on the screen and sets up tool tips and fonts. The rectangle functions
 * change their argument in place and leave it alone when Qt reports no screen. popupPosition is
 * plain arithmetic on sizes and anchors: it computes the wished corner, measures how far each axis
 * leaves the bounds, then slides or flips that axis. Its helpers handle one axis at a time, so the
 * same code serves x and y.
 */
#include "tarnix_widgets/screen_utilities.h"

#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Tarnix {

void fitRectToScreen(QRect &rect, const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (rect.width() > available.width())
        rect.setWidth(available.width());
    if (rect.height() > available.height())
        rect.setHeight(available.height());
    // Centring comes last because it depends on the final size: setWidth and setHeight keep the
    // top-left corner and move the far edges.
    rect.moveCenter(available.center());
}

void keepRectOnScreen(QRect &rect)
{
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect))
            return;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        rect.moveCenter(primary->availableGeometry().center());
}

void addApplicationFontFile(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QFontDatabase::addApplicationFontFromData(file.readAll());
}

void setToolTipWithShortcut(QAction *action, const QKeySequence &fallback, const QString &text)
{
    QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
    if (shortcut.isEmpty())
        shortcut = fallback.toString(QKeySequence::NativeText);
    // With neither a shortcut nor a text the tool tip stays as it was.
    if (!shortcut.isEmpty())
        action->setToolTip((text.isEmpty() ? action->toolTip() : text) + QStringLiteral("   ") + shortcut);
    else if (!text.isEmpty())
        action->setToolTip(text);
}

namespace {

// Where an anchor falls on a length from its start.
double along(double length, quint8 anchor)
{
    return anchor == Centre ? length / 2 : anchor == End ? length : 0;
}

// Beyond the bounds on the start side (negative) or the end side, or 0.
double overflow(double at, double length, double bounds)
{
    // The sign carries the side, so subtracting the result brings the box back to the edge: at 70,
    // length 50, bounds 100 gives 20, and 70 - 20 = 50 ends flush at 100.
    if (at < 0)
        return at;
    if (at + length > bounds)
        return at + length - bounds;
    return 0;
}

// The box wholly to one side of the target on this axis.
bool besideOnAxis(quint8 box, quint8 target)
{
    return (box == Start && target == End) || (box == End && target == Start);
}

} // namespace

QPointF popupPosition(const QSizeF &box, AnchorPoint boxAnchor, const QRectF &target, AnchorPoint targetAnchor,
                      const QSizeF &bounds)
{
    const auto corner = [&](quint8 targetH, quint8 boxH, quint8 targetV, quint8 boxV) {
        return QPointF(target.x() + along(target.width(), targetH) - along(box.width(), boxH),
                       target.y() + along(target.height(), targetV) - along(box.height(), boxV));
    };
    QPointF at = corner(targetAnchor.horizontal, boxAnchor.horizontal, targetAnchor.vertical, boxAnchor.vertical);
    const double overX = overflow(at.x(), box.width(), bounds.width());
    const double overY = overflow(at.y(), box.height(), bounds.height());
    // Each axis's remedy is chosen by the other axis's anchors.
    bool slideX = overX != 0 && besideOnAxis(boxAnchor.vertical, targetAnchor.vertical);
    bool slideY = overY != 0 && besideOnAxis(boxAnchor.horizontal, targetAnchor.horizontal);
    // When both axes qualify, sliding both could push the box over the target, so x slides and y
    // flips.
    if (slideX && slideY)
        slideY = false;
    const bool flipX = overX != 0 && !slideX, flipY = overY != 0 && !slideY;
    // Swapping the two anchors mirrors the box about the target. A box 40 high hung below a target
    // at y 70, height 20, in bounds of 100 starts at 90 and overflows by 30; flipped, it starts at
    // 70 - 40 = 30 and ends at the target's top.
    const QPointF flipped = corner(flipX ? boxAnchor.horizontal : targetAnchor.horizontal,
                                   flipX ? targetAnchor.horizontal : boxAnchor.horizontal,
                                   flipY ? boxAnchor.vertical : targetAnchor.vertical,
                                   flipY ? targetAnchor.vertical : boxAnchor.vertical);
    if (flipX)
        at.setX(flipped.x());
    else if (slideX)
        at.setX(at.x() - overX);
    if (flipY)
        at.setY(flipped.y());
    else if (slideY)
        at.setY(at.y() - overY);
    return at;
}

} // namespace Tarnix
