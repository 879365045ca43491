#include "tarnix_widgets/screen_utilities.h"

#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

} // namespace Tarnix
