/*
 * Holds the page, zone, access code and display settings of one station as plain values with
 * getters. A load copies them from the project record and a reset returns them to the defaults
 * written beside the fields, while orientation and graphics quality are fixed at construction.
 * Besides the raw values it offers derived ones, which combine several fields and are what
 * page-building code should prefer.
 */
#pragma once

#include "touch_engine/appengine/project_data.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <map>
#include <vector>

namespace Touch {

// The station-wide settings a theme builds its pages from.
class ProjectModel : public QObject
{
    Q_OBJECT
public:
    explicit ProjectModel(Orientation orientation = Landscape, GraphicsQuality quality = GraphicsQuality::High,
                          QObject *parent = nullptr);

    void load(const ProjectData &data);
    // Back to the defaults; orientation and graphics quality stay.
    void reset();

    int rootSpaceId() const { return m_rootSpaceId; }
    // The reference shows the model's own list, whose entries are replaced by the next load or
    // reset.
    const std::vector<PageTemplateEntry> &projectPages() const { return m_projectPages; }
    int initialSpaceId() const { return m_initialSpaceId; }
    quint8 initialPage() const { return m_initialPage; }
    QString accessCode() const { return m_accessCode; }
    // Tells just the project's switch; accessCodeRequired also looks at whether the code can be
    // typed as digits.
    bool accessCodeEnabled() const { return m_accessCodeEnabled; }
    const std::map<quint8, QString> &pageNames() const { return m_pageNames; }
    quint8 welcomePageZoneAMode() const { return m_zoneAMode; }
    QVariant welcomePageZoneAData() const { return m_zoneAData; }
    quint8 welcomePageZoneBMode() const { return m_zoneBMode; }
    QVariant welcomePageZoneBData() const { return m_zoneBData; }
    Orientation orientation() const { return m_orientation; }
    GraphicsQuality graphicsQuality() const { return m_graphicsQuality; }

    // Read together with initialSpacePage: the first picks the page of the station, the second the
    // page inside the initial space, or Invalid when there is no such space to open.
    quint8 initialProjectPage() const;
    quint8 initialSpacePage() const;
    bool tagsAvailable() const { return hasProjectPage(Tags); }
    bool scheduleAvailable() const { return hasProjectPage(Schedule); }
    bool welcomeAvailable() const { return hasProjectPage(Welcome); }
    QString tagsPageName() const;
    QString spacesPageName() const;
    QString schedulePageName() const;
    bool accessCodeRequired() const;

signals:
    void orientationChanged();
    void graphicsQualityChanged();
    void showLockScreen();

private:
    bool hasProjectPage(quint8 type) const;
    bool initialSpaceValid() const;

    // Here and in m_initialSpaceId, -1 stands for no space. The initial values must match what
    // reset writes, or a fresh model and a reset one would differ.
    int m_rootSpaceId = -1;
    std::vector<PageTemplateEntry> m_projectPages;
    int m_initialSpaceId = -1;
    quint8 m_initialPage = Invalid;
    QString m_accessCode;
    bool m_accessCodeEnabled = false;
    std::map<quint8, QString> m_pageNames;
    quint8 m_zoneAMode = Nothing;
    QVariant m_zoneAData;
    quint8 m_zoneBMode = Nothing;
    QVariant m_zoneBData;
    Orientation m_orientation;
    GraphicsQuality m_graphicsQuality;
};

} // namespace Touch
