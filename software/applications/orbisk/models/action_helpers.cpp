/*
 * Builds tooltips, themed icons and drawn arrow icons for actions. A theme icon is put together
 * from up to four SVG files found through the tnrl search paths; the application's thread keeps
 * the results in a shared cache, other threads read the files on each call. Arrows need no files:
 * the arrow functions all end in arrowPixmap.
 */
#include "orbisk/models/action_helpers.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/dpi.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QThread>

QString actionToolTip(const QString &title, const QKeySequence &shortcut, const QString &description)
{
    QString tip = QStringLiteral("<table cellpadding = \"") + QString::number(dpiScaled(4), 'g', 6) +
                  QStringLiteral("\"><tr><td><b>") + title;
    if (!shortcut.isEmpty())
        tip += QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) + QLatin1Char(')');
    tip += QStringLiteral("</b></td></tr>");
    if (!description.isEmpty())
        tip += QStringLiteral("<tr><td>") + description + QStringLiteral("</td></tr>");
    return tip + QStringLiteral("</table>");
}

// The tooltip takes the shortcut the action has now, so set the shortcut first; a later change
// doesn't reach the tooltip.
void setActionTexts(QAction *action, const QString &text, const QString &description)
{
    action->setText(text);
    // QAction strips the dots when it derives the icon text itself, so "Open..." would appear as
    // "Open" on a tool button.
    if (text.endsWith(QStringLiteral("...")))
        action->setIconText(text);
    action->setToolTip(actionToolTip(text, action->shortcut(), description));
}

QString themeIconPath(const QString &name)
{
    return QStringLiteral("tnrl:/icons/") + name + QStringLiteral(".svg");
}

namespace {

// Variants without a file are skipped. If none of the four exists, the result is a null icon.
QIcon loadThemeIcon(const QString &name)
{
    struct Variant
    {
        const char *suffix;
        QIcon::Mode mode;
        QIcon::State state;
    };
    static const Variant variants[] = {{"", QIcon::Normal, QIcon::Off},
                                       {"_selected", QIcon::Selected, QIcon::Off},
                                       {"_active", QIcon::Normal, QIcon::On},
                                       {"_disabled", QIcon::Disabled, QIcon::Off}};
    QIcon icon;
    for (const Variant &variant : variants) {
        const QString path = themeIconPath(name + QLatin1String(variant.suffix));
        if (QFile::exists(path))
            icon.addFile(path, QSize(), variant.mode, variant.state);
    }
    return icon;
}

// Lists build a card or row per object, each asking for the same few icons;
// reading their files every time was most of the cost of a long list. A
// theme switch changes the search paths, which are part of the key, so a
// switched theme is read afresh.
QHash<QString, QIcon> *g_themeIcons = nullptr;

void dropThemeIcons()
{
    delete g_themeIcons;
    // Resetting to null lets a later application object start a new cache, for which themeIcon
    // registers this routine again.
    g_themeIcons = nullptr;
}

} // namespace

QIcon themeIcon(const QString &name)
{
    QCoreApplication *app = QCoreApplication::instance();
    // The cache has no lock, so only the application's thread may use it. Without an application
    // there is no cleanup to hook into either.
    if (!app || QThread::currentThread() != app->thread())
        return loadThemeIcon(name);
    if (!g_themeIcons) {
        g_themeIcons = new QHash<QString, QIcon>;
        // Icons must go while the application that made them still exists.
        qAddPostRoutine(dropThemeIcons);
    }
    // The zero character keeps paths and name apart: "/a", "/b" and "open" give "/a", newline,
    // "/b", zero, "open". Null icons are cached too, so a file added later under the same paths
    // isn't noticed.
    const QString key = QDir::searchPaths(QStringLiteral("tnrl")).join(QLatin1Char('\n')) + QLatin1Char('\0') + name;
    auto it = g_themeIcons->constFind(key);
    if (it == g_themeIcons->constEnd())
        it = g_themeIcons->insert(key, loadThemeIcon(name));
    return it.value();
}

QPixmap arrowPixmap(Qt::ArrowType arrow, QPalette::ColorGroup group, int size, double devicePixelRatio,
                    const QPalette &palette)
{
    const double s = size;
    const double p = dpiScaled(2.0);
    // The pixmap is sized in device pixels, 24 for size 16 at ratio 1.5. With the ratio set before
    // the painter starts, drawing uses logical units from 0 to 16.
    const int side = int(s * devicePixelRatio);
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor colour = palette.color(group, QPalette::WindowText);
    const QPen pen(QBrush(colour), p, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    QRectF box;
    // Centres a box half as wide as it is high, inset by half the pen so the stroke isn't clipped.
    // Size 16 and pen 2 give x 4.5, y 1, width 7, height 14; up and down arrows swap the axes.
    if (arrow == Qt::LeftArrow || arrow == Qt::RightArrow)
        box = QRectF((s + p) / 4, p / 2, (s - p) / 2, s - p);
    else
        box = QRectF(p / 2, (s + p) / 4, s - p, (s - p) / 2);
    LumekStyle::drawChevron(&painter, arrow, box, pen);
    return pixmap;
}

QIcon arrowIcon(Qt::ArrowType arrow, int size, double devicePixelRatio, const QPalette &palette)
{
    QIcon icon;
    icon.addPixmap(arrowPixmap(arrow, QPalette::Active, size, devicePixelRatio, palette), QIcon::Normal, QIcon::Off);
    // The disabled arrow is drawn in the palette's own disabled colour, so QIcon needn't derive a
    // greyed one.
    icon.addPixmap(arrowPixmap(arrow, QPalette::Disabled, size, devicePixelRatio, palette), QIcon::Disabled,
                   QIcon::Off);
    return icon;
}

QIcon arrowIconForMetric(Qt::ArrowType arrow, QStyle::PixelMetric metric, double devicePixelRatio,
                         const QStyle *style)
{
    // Colours come from the style's standard palette, not from a widget or the application.
    return arrowIcon(arrow, style->pixelMetric(metric, nullptr, nullptr), devicePixelRatio, style->standardPalette());
}

std::pair<QIcon, QIcon> makeArrowIconPair(QStyle::PixelMetric metric, double devicePixelRatio, const QStyle *style)
{
    return {arrowIconForMetric(Qt::LeftArrow, metric, devicePixelRatio, style),
            arrowIconForMetric(Qt::RightArrow, metric, devicePixelRatio, style)};
}

QIcon multiSizeArrowIcon(Qt::ArrowType arrow, double devicePixelRatio, const QStyle *style)
{
    const QPalette palette = style->standardPalette();
    QIcon icon;
    // One drawing per metric gives QIcon a matching size to pick for each use instead of scaling a
    // single pixmap.
    for (const QStyle::PixelMetric metric : {QStyle::PM_LargeIconSize, QStyle::PM_SmallIconSize,
                                             QStyle::PM_ToolBarIconSize, QStyle::PM_IconViewIconSize}) {
        const int size = style->pixelMetric(metric, nullptr, nullptr);
        icon.addPixmap(arrowPixmap(arrow, QPalette::Active, size, devicePixelRatio, palette), QIcon::Normal,
                       QIcon::Off);
        icon.addPixmap(arrowPixmap(arrow, QPalette::Active, size, devicePixelRatio, palette), QIcon::Disabled,
                       QIcon::Off);
    }
    return icon;
}
