#include "tarnix_core/io/project_folders.h"

const QString FrameArraysFolderName = QStringLiteral("framearrays");
const QString ResourcesFolderName = QStringLiteral("resources");
const QString IoModulesFolderName = QStringLiteral("io_modules");
const QString CustomCertificateFolderName = QStringLiteral("custom_certificate");
const QString MediaImagesFolderName = QStringLiteral("media_images");
