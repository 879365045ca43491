#pragma once

#include <QString>

// Names the crash tools share with the desktop application.
namespace CrashTools {

inline const QString ORGANISATION_NAME = QStringLiteral("Tirnel Controls");
inline const QString PLANTRIX_SYSTEM_NAME = QStringLiteral("PlantrixSystem");
inline const QString PLANTRIX_PRODUCT_ID = QStringLiteral("TirnelPlantrix");
// The crash-services name the desktop passes; the reporter finds the private crash folder by it.
inline const QString CRASH_SERVICES_NAME = QStringLiteral("TirnelLumekCrashServices");

} // namespace CrashTools
