#pragma once

#include <QString>
#include <QWidget>

// Saves a picture of the widget when TIRNEL_SHOTS_DIR names a folder.
inline void keepWidgetShot(QWidget &widget, const char *name)
{
    const QString folder = qEnvironmentVariable("TIRNEL_SHOTS_DIR");
    if (!folder.isEmpty())
        widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}
