#include "lx_objects/display_names.h"

#include <QCoreApplication>

QString DisplayNames::protocolName(quint16 kind, bool alternate)
{
    switch (kind) {
    case 1:
        return QStringLiteral("DMX");
    case 2:
        return QStringLiteral("Pathport");
    case 4:
        return QStringLiteral("Art-Net");
    case 8:
        return QStringLiteral("KiNET");
    case 16:
        return alternate ? QStringLiteral("sACN (Net3)") : QStringLiteral("sACN");
    case 32:
        return QStringLiteral("DVI");
    case 64:
        return QStringLiteral("TEM DMX");
    case 128:
        return QStringLiteral("WVK DMX");
    case 256:
        return QStringLiteral("WVK SDI");
    case 512:
        return QStringLiteral("DALI");
    default:
        return QCoreApplication::translate("QObject", "Unknown");
    }
}
