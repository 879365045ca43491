#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStyle>

#include <utility>

class QAction;

// The HTML tool tip of an action: the title (with its shortcut) in bold, the
// description below. Both texts go in as they are.
QString actionToolTip(const QString &title, const QKeySequence &shortcut, const QString &description);
// Text, icon text (only for "..." entries, which the tool bars abbreviate
// otherwise) and tool tip; set the shortcut first so the tip shows it.
void setActionTexts(QAction *action, const QString &text, const QString &description);

QString themeIconPath(const QString &name);
// The theme's images of an icon: "name", "name_selected", "name_active"
// (checked) and "name_disabled", each when present.
QIcon themeIcon(const QString &name);

// A chevron of the palette's window-text colour in a square of size logical
// pixels.
QPixmap arrowPixmap(Qt::ArrowType arrow, QPalette::ColorGroup group, int size, double devicePixelRatio,
                    const QPalette &palette);
QIcon arrowIcon(Qt::ArrowType arrow, int size, double devicePixelRatio, const QPalette &palette);
QIcon arrowIconForMetric(Qt::ArrowType arrow, QStyle::PixelMetric metric, double devicePixelRatio,
                         const QStyle *style);
// Left arrow first, right arrow second.
std::pair<QIcon, QIcon> makeArrowIconPair(QStyle::PixelMetric metric, double devicePixelRatio, const QStyle *style);
// Four icon sizes; the disabled arrows look like the normal ones.
QIcon multiSizeArrowIcon(Qt::ArrowType arrow, double devicePixelRatio, const QStyle *style);
