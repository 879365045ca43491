#pragma once

#include <QString>

// Plain folders of a working folder beside the database, joined to a base
// folder with "/". The names are used as they stand: on a case-sensitive
// file system another spelling is another folder.
extern const QString FrameArraysFolderName;
extern const QString ResourcesFolderName;
extern const QString IoModulesFolderName;
extern const QString CustomCertificateFolderName;
// Below the media metadata provider's own base folder.
extern const QString MediaImagesFolderName;
