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
    if (!shortcut.isEmpty())
        action->setToolTip((text.isEmpty() ? action->toolTip() : text) + QStringLiteral("   ") + shortcut);
    else if (!text.isEmpty())
        action->setToolTip(text);
}

namespace {

// 0, 1 or 2 parts of a half length; other values count as the start.
int anchorOffset(int length, int anchor)
{
    return anchor == 1 ? length / 2 : anchor == 2 ? length : 0;
}

} // namespace

QPoint anchoredPlacement(const QSize &size, quint16 sizeAnchor, const QRect &rect, quint16 rectAnchor,
                         const QSize &area)
{
    const int x = rect.x() + anchorOffset(rect.width(), rectAnchor & 0xFF) - anchorOffset(size.width(), sizeAnchor & 0xFF);
    const int y = rect.y() + anchorOffset(rect.height(), rectAnchor >> 8) - anchorOffset(size.height(), sizeAnchor >> 8);
    // The far edges first, so a size larger than the area keeps its top left.
    return QPoint(std::max(0, std::min(x, area.width() - size.width())),
                  std::max(0, std::min(y, area.height() - size.height())));
}

} // namespace Tarnix
