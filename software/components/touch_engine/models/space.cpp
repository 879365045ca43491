#include "touch_engine/models/space.h"

namespace Touch {

Space::Space(SpaceId id, const SpaceData &data, std::vector<PageTemplateEntry> pages, std::vector<Space *> children,
             QObject *parent)
    : QObject(parent), m_id(id), m_userNumber(quint32(data.userNumber)), m_name(data.name),
      m_colour(QColor::fromRgb(data.colour)), m_scenes(data.scenes), m_pages(std::move(pages)),
      m_children(std::move(children))
{
    for (Space *child : m_children) {
        child->m_parentSpace = this;
        m_childIds.push_back(int(child->id()));
        m_descendantIds.push_back(int(child->id()));
        m_descendantIds.insert(m_descendantIds.end(), child->m_descendantIds.begin(), child->m_descendantIds.end());
    }
    // A change that differs from the last report is the user's and goes out;
    // anything else is only shown.
    connect(&m_intensityMaster, &ValueChangeEmitter::valueChanged, this, [this] {
        if (m_intensityMaster.isLocalChange() && m_comms)
            m_comms->setSpaceIntensityMaster(m_id, m_intensityMaster.localValue());
        emit intensityMasterChanged(m_intensityMaster.localValue());
    });
    connect(&m_intensityOverride, &ValueChangeEmitter::valueChanged, this, [this] {
        if (m_intensityOverride.isLocalChange() && m_comms)
            m_comms->setSpaceIntensityOverride(m_id, m_intensityOverride.localValue());
        emit intensityOverrideChanged(m_intensityOverride.localValue());
    });
    connect(&m_colourOverride, &ValueChangeEmitter::valueChanged, this, [this] {
        if (m_colourOverride.isLocalChange() && m_comms)
            m_comms->setSpaceColourOverride(m_id, m_colourOverride.localValue());
        emit colourOverrideChanged(m_colourOverride.localValue());
    });
    connect(&m_colourTemperatureOverride, &ValueChangeEmitter::valueChanged, this, [this] {
        if (m_colourTemperatureOverride.isLocalChange() && m_comms)
            m_comms->setSpaceColourTemperatureOverride(m_id, m_colourTemperatureOverride.localValue());
        emit colourTemperatureOverrideChanged(m_colourTemperatureOverride.localValue());
    });
}

std::vector<int> Space::sceneIds() const
{
    std::vector<int> ids;
    ids.reserve(m_scenes.size());
    for (const auto &entry : m_scenes)
        ids.push_back(int(entry.first));
    return ids;
}

unsigned Space::depth() const
{
    unsigned levels = 0;
    for (const Space *up = m_parentSpace; up; up = up->m_parentSpace)
        ++levels;
    return levels;
}

SpaceId Space::ancestorId(unsigned n) const
{
    const Space *up = this;
    for (; n > 0 && up->m_parentSpace; --n)
        up = up->m_parentSpace;
    return up->m_id;
}

std::vector<int> Space::siblingIds() const
{
    if (!m_parentSpace)
        return {int(m_id)};
    return m_parentSpace->m_childIds;
}

bool Space::hasPageTemplate(quint8 type) const
{
    for (const PageTemplateEntry &entry : m_pages)
        if (entry.type == type)
            return true;
    return false;
}

quint32 Space::pageTemplateOptions(quint8 type) const
{
    for (const PageTemplateEntry &entry : m_pages)
        if (entry.type == type)
            return entry.options;
    return 0;
}

} // namespace Touch
