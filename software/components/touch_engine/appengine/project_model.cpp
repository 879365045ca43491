/*
 * Fills the station settings from a project record and answers the questions a theme asks about
 * them: which page to open first, what the pages are called and whether a code is needed. The load
 * and reset methods write the fields, and the remaining methods derive their answers from those
 * fields on each call, so nothing derived can go stale.
 */
#include "touch_engine/appengine/project_model.h"

#include <QRegularExpression>

namespace Touch {

ProjectModel::ProjectModel(Orientation orientation, GraphicsQuality quality, QObject *parent)
    : QObject(parent), m_orientation(orientation), m_graphicsQuality(quality)
{}

// Emits no signal, so readers must fetch the values again after a load.
void ProjectModel::load(const ProjectData &data)
{
    m_rootSpaceId = int(data.rootSpaceId);
    // A record without page settings leaves the page and zone fields as they were, which is why a
    // reset has to come before loading another project.
    if (!data.pageSettings.empty()) {
        const PageSettings &settings = data.pageSettings.front();
        m_projectPages = settings.projectPages;
        m_zoneAMode = settings.welcomePageZoneAMode;
        m_zoneAData = settings.welcomePageZoneAData;
        m_zoneBMode = settings.welcomePageZoneBMode;
        m_zoneBData = settings.welcomePageZoneBData;
        m_initialSpaceId = settings.initialSpaceId;
        m_initialPage = settings.initialPage;
    }
    m_accessCode = data.accessCode;
    m_accessCodeEnabled = data.accessCodeEnabled;
    m_pageNames = data.pageNames;
}

void ProjectModel::reset()
{
    m_rootSpaceId = -1;
    m_projectPages.clear();
    m_initialSpaceId = -1;
    m_initialPage = Invalid;
    m_accessCode.clear();
    m_accessCodeEnabled = false;
    m_pageNames.clear();
    m_zoneAMode = Nothing;
    m_zoneAData = QVariant();
    m_zoneBMode = Nothing;
    m_zoneBData = QVariant();
}

bool ProjectModel::hasProjectPage(quint8 type) const
{
    for (const PageTemplateEntry &entry : m_projectPages)
        if (entry.type == type)
            return true;
    return false;
}

// The stored page counts as a page of a space only when a space is named and the page number lies
// below StationTemplatesEnd.
bool ProjectModel::initialSpaceValid() const { return m_initialSpaceId != -1 && m_initialPage < StationTemplatesEnd; }

// With space 5 and a page below StationTemplatesEnd, the project page is Spaces and
// initialSpacePage gives the stored page. With space -1, the stored page is itself the project
// page and initialSpacePage gives Invalid.
quint8 ProjectModel::initialProjectPage() const { return initialSpaceValid() ? quint8(Spaces) : m_initialPage; }

quint8 ProjectModel::initialSpacePage() const { return initialSpaceValid() ? m_initialPage : quint8(Invalid); }

QString ProjectModel::tagsPageName() const
{
    const auto found = m_pageNames.find(Tags);
    return found != m_pageNames.end() && !found->second.isEmpty() ? found->second : tr("Tags");
}

QString ProjectModel::spacesPageName() const
{
    const auto found = m_pageNames.find(Spaces);
    return found != m_pageNames.end() && !found->second.isEmpty() ? found->second : tr("Spaces");
}

QString ProjectModel::schedulePageName() const
{
    // A title left empty on purpose is kept.
    const auto found = m_pageNames.find(Schedule);
    return found != m_pageNames.end() ? found->second : tr("Schedule");
}

bool ProjectModel::accessCodeRequired() const
{
    // The anchors demand digits from the very first to the very last character, so "12a", an empty
    // code or one ending in a line break does not lock the station even when the code is enabled.
    static const QRegularExpression digits(QStringLiteral("\\A\\d+\\z"));
    return m_accessCodeEnabled && digits.match(m_accessCode).hasMatch();
}

} // namespace Touch
