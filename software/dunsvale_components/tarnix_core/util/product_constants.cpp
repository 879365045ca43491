/*
 * Holds the fixed names and paths in one place and maps edition numbers to three of the names. The
 * names are objects built during static initialisation, so a global constructor in another source
 * cannot count on them, nor on editionName, which copies them.
 */
#include "tarnix_core/util/product_constants.h"

const QString ProductName = QStringLiteral("Orbisk");
const QString ProductFullName = QStringLiteral("Tirnel Orbisk");
const QString ProjectFileExtension = QStringLiteral("kmproj");
const QString OrganisationName = QStringLiteral("Tirnel Controls");
const QString BrandName = QStringLiteral("Tirnel");
const QString OtherProductFullName = QStringLiteral("Tirnel Plantrix");
const QString VardelEditionName = QStringLiteral("Vardel Vimo");
const QString HadrelEditionName = QStringLiteral("Hadrel DMX Plantrix");
const QString ControllerFirmwarePath = QStringLiteral("firmware/wob.app");
const QString TouchPanelFirmwarePath = QStringLiteral("firmware/zun.app");

// productName passes its code through here, so a new case shows up in both.
QString editionName(int edition)
{
    switch (edition) {
    case 1:
        return ProductFullName;
    case 2:
        return VardelEditionName;
    case 3:
        return HadrelEditionName;
    default:
        return QStringLiteral("unknown");
    }
}

const QStringList &mediaFilePatterns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList patterns{
        QStringLiteral("*.asf"),   QStringLiteral("*.avi"),   QStringLiteral("*.divx"),  QStringLiteral("*.dv"),
        QStringLiteral("*.f4v"),   QStringLiteral("*.flv"),   QStringLiteral("*.m2v"),   QStringLiteral("*.m4v"),
        QStringLiteral("*.mov"),   QStringLiteral("*.mp2"),   QStringLiteral("*.mp4"),   QStringLiteral("*.mpe"),
        QStringLiteral("*.mpeg2"), QStringLiteral("*.mpeg4"), QStringLiteral("*.mpg"),   QStringLiteral("*.wmv"),
        QStringLiteral("*.jpg"),   QStringLiteral("*.jpeg")};
    return patterns;
}
