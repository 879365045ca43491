/*
 * Remembers where a window was and puts it back. saveGeometry writes position, size and maximised
 * state under one key prefix, and restoreGeometry reads the same three entries, so both need the
 * same window key. Restoring first settles a default rectangle, then checks each stored value by
 * its type, then places the window, and sets the maximised state last.
 */
#include "tarnix_widgets/window_geometry.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/screen_utilities.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Tarnix {

QString geometryKeyPrefix(const QString &windowKey)
{
    return windowKey.isEmpty() ? QStringLiteral("Geometry/") : QStringLiteral("Geometry/") + windowKey + QLatin1Char('/');
}

void restoreGeometry(VersionedSettings &settings, QWidget *widget, const QString &windowKey, QRect &defaultRect,
                     QWidget *centreOn)
{
    const QString prefix = geometryKeyPrefix(windowKey);
    if (defaultRect.isEmpty()) {
        QSize size = widget->sizeHint();
        if (!size.isValid())
            size = QSize(int(dpiScaled(1024)), int(dpiScaled(768)));
        defaultRect = QRect(QPoint(0, 0), size);
        fitRectToScreen(defaultRect, centreOn ? centreOn : widget->parentWidget());
    }

    const QVariant storedPosition = settings.value(prefix + QStringLiteral("Position"), defaultRect.topLeft(), true);
    const QVariant storedSize = settings.value(prefix + QStringLiteral("Size"), defaultRect.size(), true);
    const QVariant storedMaximised = settings.value(prefix + QStringLiteral("Maximised"), false, true);
    // A hand-edited or damaged entry reads as the default, never as (0, 0).
    const QPoint position =
        storedPosition.userType() == QMetaType::QPoint ? storedPosition.toPoint() : defaultRect.topLeft();
    QSize size = storedSize.userType() == QMetaType::QSize ? storedSize.toSize() : defaultRect.size();
    // A stored size of the right type can still have a side of 0 or less, which would leave a
    // window with no area.
    if (size.isEmpty())
        size = defaultRect.size();
    const bool maximised = storedMaximised.userType() == QMetaType::Bool
                               ? storedMaximised.toBool()
                               : storedMaximised.toString() == QLatin1String("true");

    QRect rect(position, size);
    keepRectOnScreen(rect);
    // pos() and move() count the window frame while size() and resize() do not, so saving and
    // restoring use matching pairs.
    widget->move(rect.topLeft());
    widget->resize(rect.size());

    // A window with a parent has to show on the screen of the parent's window; if no part of it
    // does, it is centred over that window.
    if (QWidget *parent = widget->parentWidget()) {
        const QWidget *window = parent->window();
        const QScreen *screen = window->screen();
        if (screen && !screen->availableGeometry().intersects(widget->geometry())) {
            QRect placed = widget->geometry();
            placed.moveCenter(window->mapToGlobal(window->rect().center()));
            widget->move(placed.topLeft());
        }
    }
    // Comes after move and resize, so that they define the rectangle the window returns to when it
    // leaves the maximised state.
    if (maximised)
        widget->setWindowState(Qt::WindowMaximized);
}

void saveGeometry(VersionedSettings &settings, QWidget *widget, const QString &windowKey)
{
    const QString prefix = geometryKeyPrefix(windowKey);
    settings.setValue(prefix + QStringLiteral("Position"), widget->pos());
    settings.setValue(prefix + QStringLiteral("Size"), widget->size());
    settings.setValue(prefix + QStringLiteral("Maximised"), widget->isMaximized());
}

} // namespace Tarnix
