#include "orbisk/shell/about_documents.h"

#include "orbisk/appengine/announcements.h"
#include "orbisk/project/installed_folders.h"

#include "tarnix_core/util/running_version.h"

#include <QFileInfo>

AboutDocuments::AboutDocuments(AnnouncementDatabase *announcements)
    : m_whatsNew(QString(), findInstalledFile(QStringLiteral("new_features/new_features.html"))),
      m_releaseNotes(QString(), findInstalledFile(QStringLiteral("readme.html")))
{
    retranslate();
    if (announcements && hasReleaseNotes())
        announcements->addAnnouncement(std::make_unique<ReleaseNotesAnnouncement>(runningSoftwareVersion()));
}

void AboutDocuments::retranslate()
{
    m_whatsNew.setTitle(tr("What's new in %1").arg(shortVersion()));
    m_releaseNotes.setTitle(tr("Release notes"));
}

bool AboutDocuments::hasContent(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable() && info.size() > 0;
}

QString AboutDocuments::shortVersion()
{
    const SoftwareVersion &version = runningSoftwareVersion();
    return QStringLiteral("%1.%2").arg(version.major).arg(version.minor);
}
