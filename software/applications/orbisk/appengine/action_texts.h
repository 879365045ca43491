#pragma once

#include <QIcon>
#include <QString>

class QAction;

// An action's text (and icon text for "..." entries) with a tool tip made of
// the text, its shortcut and the description.
void setActionTexts(QAction *action, const QString &text, const QString &description);
QString actionToolTip(const QString &title, const QString &shortcut, const QString &description);
// The current theme's images of an icon: "name", "name_selected",
// "name_active" (checked) and "name_disabled", each when present.
QIcon themeIcon(const QString &name);
