#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/appengine/project_data.h"
#include "touch_engine/models/remote_value.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace Touch {

// One space of the station's tree with its four live values. Its place in
// the tree does not change while it lives.
class Space : public QObject
{
    Q_OBJECT
public:
    // The children exist already and become this space's.
    Space(SpaceId id, const SpaceData &data, std::vector<PageTemplateEntry> pages, std::vector<Space *> children,
          QObject *parent);

    void setCommsInterface(std::shared_ptr<AbstractCommsInterface> comms) { m_comms = std::move(comms); }

    SpaceId id() const { return m_id; }
    quint32 userNumber() const { return m_userNumber; }
    QString name() const { return m_name; }
    QColor colour() const { return m_colour; }
    const std::map<SceneId, SceneData> &scenes() const { return m_scenes; }
    std::vector<int> sceneIds() const;
    const std::vector<PageTemplateEntry> &pageTemplates() const { return m_pages; }
    const std::vector<Space *> &children() const { return m_children; }
    const std::vector<int> &childIds() const { return m_childIds; }
    const std::vector<int> &descendantIds() const { return m_descendantIds; }
    Space *parentSpace() const { return m_parentSpace; }

    unsigned depth() const;
    // n levels up; 0 is this space. n must not exceed depth().
    SpaceId ancestorId(unsigned n) const;
    std::vector<int> siblingIds() const;
    bool hasPageTemplate(quint8 type) const;
    quint32 pageTemplateOptions(quint8 type) const;

    RemoteValue<double> &intensityMaster() { return m_intensityMaster; }
    RemoteValue<double> &intensityOverride() { return m_intensityOverride; }
    RemoteValue<QColor> &colourOverride() { return m_colourOverride; }
    RemoteValue<double> &colourTemperatureOverride() { return m_colourTemperatureOverride; }

signals:
    void intensityMasterChanged(double value);
    void intensityOverrideChanged(double value);
    void colourOverrideChanged(const QColor &colour);
    void colourTemperatureOverrideChanged(double value);

private:
    SpaceId m_id;
    quint32 m_userNumber;
    QString m_name;
    QColor m_colour;
    std::map<SceneId, SceneData> m_scenes;
    std::vector<PageTemplateEntry> m_pages;
    RemoteValue<double> m_intensityMaster{1.0};
    RemoteValue<double> m_intensityOverride{-1.0};
    RemoteValue<QColor> m_colourOverride{QColor()};
    RemoteValue<double> m_colourTemperatureOverride{-1.0};
    std::shared_ptr<AbstractCommsInterface> m_comms;
    Space *m_parentSpace = nullptr;
    std::vector<Space *> m_children;
    std::vector<int> m_childIds;
    std::vector<int> m_descendantIds;
};

} // namespace Touch
