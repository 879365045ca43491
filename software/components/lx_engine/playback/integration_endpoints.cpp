#include "lx_engine/playback/integration_endpoints.h"

#include "lx_engine/playback/engine_parts.h"
#include "lx_engine/playback/group_fader.h"
#include "lx_engine/playback/integration_runtime.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/project_reads.h"

#include "lx_objects/display_names.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag_set.h"

#include <algorithm>
#include <cmath>
#include <climits>

namespace {

constexpr uint32_t endpointSpaces = 45;
constexpr uint32_t endpointTagSets = 46;
constexpr uint32_t endpointControllers = 19;

IntegrationPropertyKey endpointKey(const QUuid &property, uint32_t array, uint32_t object)
{
    IntegrationPropertyKey key;
    key.propertyId = property;
    key.arrayId = array;
    key.objectId = object;
    key.index = 0;
    return key;
}

QString endpointSceneName(uint32_t id)
{
    return DisplayNames::sceneName(qint32(id));
}

QString endpointSpaceName(uint32_t id)
{
    return DisplayNames::spaceName(qint32(id));
}

QString endpointTagName(uint32_t id)
{
    return DisplayNames::tagName(qint32(id));
}

QString endpointTagSetName(uint32_t id)
{
    return DisplayNames::tagSetName(qint32(id));
}

int endpointPercent(uint32_t faderKey)
{
    return std::min(PlaybackAPI::groupFaderPercent(faderKey), 100);
}

// Normal and emergency tag of an Emergency set of exactly two tags.
std::pair<int32_t, int32_t> endpointEmergencyTags(uint32_t tagSet)
{
    const Archive::ObjectPtr<TagSet> set = ProjectReads::object<TagSet>(tagSet);
    if (!set || set->getType() != TagSet::Emergency || set->tagIds.size() != 2)
        return {-1, -1};
    return {int32_t(set->tagIds[0]), int32_t(set->tagIds[1])};
}

// None is ignored quietly; another kind than the sink takes is logged.
bool endpointAccepts(const IntegrationValue &value, IntegrationValue::Kind kind, const char *property,
                     QStringList &description)
{
    if (value.kind() == kind)
        return true;
    if (value.kind() != IntegrationValue::None) {
        Integration::appendSentence(description,
                                    QStringLiteral("Unexpected value type for %1.").arg(QLatin1String(property)));
        Integration::logDescription(description);
    }
    return false;
}

// "Activating <object> in <owner>", logged.
void endpointLogActivation(QStringList &description, const QString &object, const QString &owner)
{
    Integration::appendSentence(description, QStringLiteral("Activating ") + object + QStringLiteral(" in ") + owner);
    Integration::logDescription(description);
}

} // namespace

IntegrationTransform::IntegrationTransform(std::shared_ptr<IntegrationSink> target)
    : IntegrationSink(IntegrationPropertyKey()), m_target(std::move(target))
{
}

void IntegrationTransform::apply(const IntegrationValue &value, QStringList &description)
{
    if (!m_target)
        return;
    const IntegrationValue result = transform(value, description);
    m_target->apply(result, description);
}

IntegrationValue IntegrationTransform::targetValue(QStringList &description)
{
    return m_target ? m_target->currentValue(description) : IntegrationValue::none();
}

// ---- Spaces

NamedObjectSource::NamedObjectSource(const IntegrationPropertyKey &key, uint32_t owner, NameOf objectName,
                                     NameOf ownerName)
    : CachedValueIntegrationSource(key), m_owner(owner), m_objectName(objectName), m_ownerName(ownerName)
{
}

void NamedObjectSource::describe(unsigned int value, QStringList &description)
{
    if (value != Integration::NO_OBJECT)
        Integration::appendSentence(description,
                                    m_objectName(value) + QStringLiteral(" activated in ") + m_ownerName(m_owner));
}

IntegrationValue NamedObjectSource::toValue(unsigned int value)
{
    return value == Integration::NO_OBJECT ? IntegrationValue::none() : IntegrationValue::objectId(value);
}

ActiveSceneSource::ActiveSceneSource(uint32_t space)
    : NamedObjectSource(endpointKey(IntegrationProperties::ActiveScene, endpointSpaces, space), space,
                        endpointSceneName, endpointSpaceName)
{
}

ActiveSceneSink::ActiveSceneSink(uint32_t space)
    : IntegrationSink(endpointKey(IntegrationProperties::ActiveScene, endpointSpaces, space)), m_space(space)
{
}

IntegrationValue ActiveSceneSink::currentValue(QStringList &description)
{
    const int32_t active = PlaybackAPI::spaceState(m_space).activeScene;
    Integration::appendSentence(description, QStringLiteral("Currently active scene in ") +
                                                 endpointSpaceName(m_space) + QStringLiteral(" is ") +
                                                 DisplayNames::sceneName(active));
    return IntegrationValue::objectId(uint32_t(active));
}

void ActiveSceneSink::apply(const IntegrationValue &value, QStringList &description)
{
    if (!endpointAccepts(value, IntegrationValue::ObjectId, "Active Scene", description))
        return;
    const uint32_t id = value.toObjectId();
    if (id == Integration::NO_OBJECT)
        return;
    const Archive::ObjectPtr<Scene> scene = ProjectReads::object<Scene>(id);
    if (!scene || scene->location.spaceId != m_space)
        return;
    endpointLogActivation(description, endpointSceneName(id), endpointSpaceName(m_space));
    PlaybackAPI::startScene(id, INT_MAX, PlaybackAPI::currentTime());
}

SpaceIntensityMasterSource::SpaceIntensityMasterSource(uint32_t space)
    : IntegrationSource(endpointKey(IntegrationProperties::IntensityMaster, endpointSpaces, space)),
      m_space(space), m_faderKey(GroupFaderKey::spaceKey(space))
{
}

IntegrationValue SpaceIntensityMasterSource::take(QStringList &description)
{
    clearChanged();
    const int percent = endpointPercent(m_faderKey);
    Integration::appendSentence(description, QStringLiteral("%1 intensity master changed to %2%")
                                                 .arg(endpointSpaceName(m_space))
                                                 .arg(double(percent), 0, 'f', 2));
    return IntegrationValue::level(percent / 100.0);
}

SpaceIntensityMasterSink::SpaceIntensityMasterSink(uint32_t space)
    : IntegrationSink(endpointKey(IntegrationProperties::IntensityMaster, endpointSpaces, space)),
      m_space(space), m_faderKey(GroupFaderKey::spaceKey(space))
{
}

IntegrationValue SpaceIntensityMasterSink::currentValue(QStringList &description)
{
    const int percent = endpointPercent(m_faderKey);
    Integration::appendSentence(
        description, QStringLiteral("%1 intensity master is %2%").arg(endpointSpaceName(m_space)).arg(percent));
    return IntegrationValue::level(percent / 100.0);
}

void SpaceIntensityMasterSink::apply(const IntegrationValue &value, QStringList &description)
{
    if (!endpointAccepts(value, IntegrationValue::Level, "Intensity Master", description))
        return;
    // A NaN level would give an undefined fader level: it counts as 0.
    double x = value.toLevel();
    x = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
    const int32_t level = int32_t(std::floor(x * 65536.0 + 0.5));
    Integration::appendSentence(description, QStringLiteral("Setting ") + endpointSpaceName(m_space) +
                                                 QStringLiteral(" intensity master to ") +
                                                 QString::number(x * 100.0, 'f', 2) + QStringLiteral("%"));
    Integration::logDescription(description);
    PlaybackAPI::setGroupFader(m_faderKey, PlaybackAPI::currentTime(), level, 0, 0);
}

// ---- Tag sets

ActiveTagSource::ActiveTagSource(uint32_t tagSet)
    : NamedObjectSource(endpointKey(IntegrationProperties::ActiveTag, endpointTagSets, tagSet), tagSet,
                        endpointTagName, endpointTagSetName)
{
}

ActiveTagSink::ActiveTagSink(uint32_t tagSet, AbstractTagEngine *tagEngine)
    : IntegrationSink(endpointKey(IntegrationProperties::ActiveTag, endpointTagSets, tagSet)), m_tagSet(tagSet),
      m_tagEngine(tagEngine)
{
}

IntegrationValue ActiveTagSink::currentValue(QStringList &description)
{
    const int32_t active = m_tagEngine ? m_tagEngine->activeTagOf(m_tagSet) : -1;
    Integration::appendSentence(description, QStringLiteral("Currently active tag in ") +
                                                 endpointTagSetName(m_tagSet) + QStringLiteral(" is ") +
                                                 DisplayNames::tagName(active));
    return IntegrationValue::objectId(uint32_t(active));
}

void ActiveTagSink::apply(const IntegrationValue &value, QStringList &description)
{
    if (!endpointAccepts(value, IntegrationValue::ObjectId, "Active Tag", description))
        return;
    const uint32_t tag = value.toObjectId();
    if (tag == Integration::NO_OBJECT || !m_tagEngine || m_tagEngine->tagSetOf(tag) != int32_t(m_tagSet))
        return;
    endpointLogActivation(description, endpointTagName(tag), endpointTagSetName(m_tagSet));
    m_tagEngine->activateTag(tag, INT_MAX, PlaybackAPI::currentTime());
}

EmergencySource::EmergencySource(uint32_t tagSet)
    : CachedValueIntegrationSource(endpointKey(IntegrationProperties::Emergency, endpointControllers, 0)),
      m_emergencyTag(endpointEmergencyTags(tagSet).second)
{
}

void EmergencySource::describe(unsigned int value, QStringList &description)
{
    if (m_emergencyTag == -1)
        return;
    Integration::appendSentence(description, value == uint32_t(m_emergencyTag)
                                                 ? QStringLiteral("Entered emergency state")
                                                 : QStringLiteral("Exited emergency state"));
}

IntegrationValue EmergencySource::toValue(unsigned int value)
{
    if (m_emergencyTag == -1)
        return IntegrationValue::none();
    return IntegrationValue::onOff(value == uint32_t(m_emergencyTag));
}

EmergencySink::EmergencySink(uint32_t tagSet, AbstractTagEngine *tagEngine)
    : IntegrationSink(endpointKey(IntegrationProperties::Emergency, endpointControllers, 0)), m_tagEngine(tagEngine)
{
    const auto tags = endpointEmergencyTags(tagSet);
    m_normalTag = tags.first;
    m_emergencyTag = tags.second;
}

void EmergencySink::apply(const IntegrationValue &value, QStringList &description)
{
    if (!endpointAccepts(value, IntegrationValue::OnOff, "Emergency", description))
        return;
    const bool on = value.toOnOff();
    Integration::appendSentence(description, on ? QStringLiteral("Entering emergency state")
                                                : QStringLiteral("Exiting emergency state"));
    Integration::logDescription(description);
    const int32_t tag = on ? m_emergencyTag : m_normalTag;
    if (tag != -1 && m_tagEngine)
        m_tagEngine->activateTag(uint32_t(tag), INT_MAX, PlaybackAPI::currentTime());
}

// ---- The endpoints of one space

SpaceIntegrationEndpoints::SpaceIntegrationEndpoints(uint32_t space, IntegrationRuntime *runtime)
    : m_runtime(runtime), m_activeSceneSource(std::make_shared<ActiveSceneSource>(space)),
      m_activeSceneSink(std::make_shared<ActiveSceneSink>(space)),
      m_intensitySource(std::make_shared<SpaceIntensityMasterSource>(space)),
      m_intensitySink(std::make_shared<SpaceIntensityMasterSink>(space))
{
    if (!m_runtime)
        return;
    m_runtime->addSource(m_activeSceneSource);
    m_runtime->addSink(m_activeSceneSink);
    m_runtime->addSource(m_intensitySource);
    m_runtime->addSink(m_intensitySink);
}

SpaceIntegrationEndpoints::~SpaceIntegrationEndpoints()
{
    if (!m_runtime)
        return;
    m_runtime->removeSource(m_activeSceneSource);
    m_runtime->removeSink(m_activeSceneSink);
    m_runtime->removeSource(m_intensitySource);
    m_runtime->removeSink(m_intensitySink);
}
