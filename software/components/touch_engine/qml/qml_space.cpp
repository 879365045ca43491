/*
 * Forwards a theme's reads and writes for one space to the Touch::Space behind it and passes that
 * space's change signals on. Getters fetch from the space at the time of the call and keep no
 * copy, so there is nothing here to refresh. When there is no space, or it has been destroyed,
 * getters fall back to a fixed value and setters do nothing. hasAnyStationTemplate works on the
 * space directly, so the sort filter model can use it as well.
 */
#include "touch_engine/qml/qml_space.h"

#include "touch_engine/qml/qml_conversions.h"

namespace Touch::V1 {

QmlSpace::QmlSpace(QObject *parent) : QObject(parent) {}

QmlSpace::QmlSpace(Touch::Space *space, QObject *parent) : QObject(parent), m_space(space)
{
    // A wrapper without a space has nothing to listen to, and connecting from a null sender would
    // only fail with a warning.
    if (!space)
        return;
    // Signal to signal: a change made elsewhere reaches QML the same way as one made through a
    // setter here. Qt drops the connections when either object is destroyed.
    connect(space, &Touch::Space::intensityMasterChanged, this, &QmlSpace::intensityMasterChanged);
    connect(space, &Touch::Space::intensityOverrideChanged, this, &QmlSpace::intensityOverrideChanged);
    connect(space, &Touch::Space::colourOverrideChanged, this, &QmlSpace::colourOverrideChanged);
    connect(space, &Touch::Space::colourTemperatureOverrideChanged, this,
            &QmlSpace::colourTemperatureOverrideChanged);
}

uint QmlSpace::spaceId() const { return m_space ? uint(m_space->id()) : NONE; }

uint QmlSpace::userNumber() const { return m_space ? uint(m_space->userNumber()) : NONE; }

QString QmlSpace::name() const { return m_space ? m_space->name() : QStringLiteral("Invalid Space"); }

std::vector<int> QmlSpace::sceneIds() const { return m_space ? m_space->sceneIds() : std::vector<int>(); }

std::vector<int> QmlSpace::childSpaces() const { return m_space ? m_space->childIds() : std::vector<int>(); }

std::vector<int> QmlSpace::descendantSpaces() const
{
    return m_space ? m_space->descendantIds() : std::vector<int>();
}

bool QmlSpace::hasParent() const { return m_space && m_space->parentSpace(); }

uint QmlSpace::parentSpace() const
{
    // A root space gives NONE just as a missing space does; hasParent is false in both cases.
    return m_space && m_space->parentSpace() ? uint(m_space->parentSpace()->id()) : NONE;
}

std::vector<int> QmlSpace::siblingSpaces() const { return m_space ? m_space->siblingIds() : std::vector<int>(); }

bool QmlSpace::available(quint8 type) const { return m_space && m_space->hasPageTemplate(type); }

bool QmlSpace::hasAnyPageTemplate() const { return m_space && hasAnyStationTemplate(*m_space); }

PageTemplateOptionFlags QmlSpace::options(quint8 type) const
{
    return m_space ? toQmlPageTemplateOptions(m_space->pageTemplateOptions(type)) : PageTemplateOptionFlags();
}

// The fallbacks differ by kind: 1.0 for the master, -1.0 for the numeric overrides and an invalid
// QColor for the colour.
double QmlSpace::intensityMaster() const { return m_space ? m_space->intensityMaster().localValue() : 1.0; }

void QmlSpace::setIntensityMaster(double value)
{
    // The value is passed on as it comes, with no range check here. Without a space it is dropped,
    // and the getter goes on giving 1.0.
    if (m_space)
        m_space->intensityMaster().setLocal(value);
}

double QmlSpace::intensityOverride() const { return m_space ? m_space->intensityOverride().localValue() : -1.0; }

void QmlSpace::setIntensityOverride(double value)
{
    if (m_space)
        m_space->intensityOverride().setLocal(value);
}

QColor QmlSpace::colourOverride() const { return m_space ? m_space->colourOverride().localValue() : QColor(); }

void QmlSpace::setColourOverride(const QColor &colour)
{
    if (m_space)
        m_space->colourOverride().setLocal(colour);
}

double QmlSpace::colourTemperatureOverride() const
{
    return m_space ? m_space->colourTemperatureOverride().localValue() : -1.0;
}

void QmlSpace::setColourTemperatureOverride(double value)
{
    if (m_space)
        m_space->colourTemperatureOverride().setLocal(value);
}

bool hasAnyStationTemplate(const Touch::Space &space)
{
    // One entry with a type below StationTemplatesEnd is enough. A space with no entries, or just
    // with types from that bound up, gives false.
    for (const Touch::PageTemplateEntry &entry : space.pageTemplates())
        if (entry.type < Touch::StationTemplatesEnd)
            return true;
    return false;
}

} // namespace Touch::V1
