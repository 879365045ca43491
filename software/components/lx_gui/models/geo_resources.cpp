/*
 * Makes the built-in geo lists readable and registers the value types that go with them, once per
 * process, before a path to them is handed out.
 */
#include "lx_gui/models/geo_resources.h"

#include "lx_gui/models/city_model.h"
#include "lx_gui/models/time_zone_model.h"

#include <QDir>

static void geoInitResources()
{
    Q_INIT_RESOURCE(geo);
}

QString geoResourceFolder()
{
    static const bool once = [] {
        geoInitResources();
        registerLocationMetaTypes();
        qRegisterMetaType<DstTransition>("DstTransition");
        qRegisterMetaType<DstRules>("DstRules");
        return true;
    }();
    Q_UNUSED(once);
    return QStringLiteral(":/geo");
}

// geoResourceFolder() is called for its side effect, even when the folder given is another one.
QString geoFilePath(const QString &folder, const QString &name)
{
    geoResourceFolder();
    QString path = folder;
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path + name;
}
