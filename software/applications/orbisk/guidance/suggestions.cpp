/*
 * Decides, from the open project's own data, whether a set of suggested first steps has been done,
 * and announces changes through completeChanged. Most steps rest on CountingSuggestion, which
 * takes a starting count and recounts when its array signals a change; scenes, tag links and the
 * patch keep their own state in the same pattern. Each subclass turns that stored state into a yes
 * or no in isComplete, which reads a member and does not touch the database. With no project open
 * there is no transponder, so array-based steps keep their starting value of zero and stay silent.
 */
#include "orbisk/guidance/suggestions.h"

#include "orbisk/appengine/array_changes.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_engine/appengine/usage_patch_tally.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/scene.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>

namespace {

constexpr quint32 suggestionFixtures = 2;
constexpr quint32 suggestionSpaces = 45;
constexpr quint32 suggestionTagSets = 46;
constexpr quint32 suggestionScheduleEvents = 52;
constexpr int suggestionTagsFeature = 42;

// The text must be a well-formed UUID, because QUuid turns malformed text into a null UUID without
// reporting it.
QUuid suggestionUuid(const char *text) { return QUuid(QLatin1String(text)); }

bool suggestionProjectOpen() { return Archive::currentDatabaseId() != Archive::NoId; }

// Watchers of the current database; none while no project is open.
std::unique_ptr<Archive::ArrayTransponder> suggestionTransponder(quint32 arrayId)
{
    // Callers take the null result as the sign that no project is open and install no callback.
    if (!suggestionProjectOpen())
        return nullptr;
    return std::make_unique<Archive::ArrayTransponder>(arrayId, 0);
}

// Zero stands for an empty array, no open project and a failed read alike, so callers need no
// error path of their own.
quint64 suggestionCount(quint32 arrayId)
{
    if (!suggestionProjectOpen())
        return 0;
    // The exception is caught here because this runs both in a constructor's initialiser and
    // inside a transponder callback, neither of which handles it.
    try {
        return Archive::arrayObjectCount(arrayId, 0);
    } catch (const Archive::archive_exception &) {
        return 0;
    }
}

// A null pointer counts as no scene, which lets scenesChanged pass on entries without checking
// them first.
bool countsAsScene(const Archive::ObjectPtr<Scene> &scene) { return scene && scene->type != Scene::Off; }

} // namespace

CountingSuggestion::CountingSuggestion(quint32 arrayId)
    : m_transponder(suggestionTransponder(arrayId)), m_count(suggestionCount(arrayId))
{
    if (!m_transponder)
        return;
    // The signal's content is ignored and the array is counted afresh, so the stored count cannot
    // drift from what the database reports. Capturing this is tied to ownership: the suggestion
    // owns the transponder that holds the callback.
    m_transponder->callback = [this, arrayId](const Archive::ArrayChangeSignal &) {
        const quint64 now = suggestionCount(arrayId);
        // A change that leaves the number of objects alone, such as one added and one removed
        // together, ends here without a signal.
        if (now == m_count)
            return;
        // This must be read before m_count is replaced, since isComplete works from count(). For
        // spaces going from 1 to 2 it gives false here and true afterwards.
        const bool wasComplete = isComplete();
        m_count = now;
        countChanged(wasComplete);
    };
}

// Defaulted here rather than in the header, where ArrayTransponder is only declared: unique_ptr
// needs the complete type to destroy it.
CountingSuggestion::~CountingSuggestion() = default;

// The default announces each change of the count, even when the answer is the same: going from 1
// to 2 fixtures sends true again. Receivers must accept repeats.
void CountingSuggestion::countChanged(bool) { emit completeChanged(isComplete()); }

AddFixtureSuggestion::AddFixtureSuggestion() : CountingSuggestion(suggestionFixtures) {}

QUuid AddFixtureSuggestion::uuid() const { return suggestionUuid("{6E33E16A-FBC7-4FA9-B50F-514FACD9C4F0}"); }
QString AddFixtureSuggestion::title() const { return tr("Add a fixture"); }

QString AddFixtureSuggestion::description() const
{
    return tr("Fixtures form the core of your project, providing channel information and more.");
}

bool AddFixtureSuggestion::isComplete() const { return count() != 0; }
QUuid AddFixtureSuggestion::walkthroughUuid() const { return suggestionUuid("{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"); }

// The starting state is read directly from the patch, so isComplete is right before the first
// patchChanged arrives.
PatchFixtureSuggestion::PatchFixtureSuggestion(PatchCache &patchCache)
    : m_patchCache(patchCache), m_patched(!patchCache.records().empty())
{
    connect(&m_patchCache, &PatchCache::patchChanged, this, [this] {
        const bool patched = !m_patchCache.records().empty();
        // Only the step between an empty and a non-empty patch matters. Growing from 1 record to 5
        // is silent; dropping from 5 to 0 sends false.
        if (patched == m_patched)
            return;
        m_patched = patched;
        emit completeChanged(m_patched);
    });
}

QUuid PatchFixtureSuggestion::uuid() const { return suggestionUuid("{D6975A1A-ED8A-4599-B481-4B1C555DAD7F}"); }
QString PatchFixtureSuggestion::title() const { return tr("Patch a fixture"); }

QString PatchFixtureSuggestion::description() const
{
    return tr("Patching a fixture tells %1 how to talk to the physical light. Dragging fixtures to the patch will "
              "address them in selection order.")
        .arg(QStringLiteral("Orbisk"));
}

bool PatchFixtureSuggestion::isComplete() const { return m_patched; }
QUuid PatchFixtureSuggestion::walkthroughUuid() const
{
    return suggestionUuid("{6BB33B3E-13DC-4AB2-BE8A-475D75E75BC0}");
}

AddSpaceSuggestion::AddSpaceSuggestion() : CountingSuggestion(suggestionSpaces) {}

QUuid AddSpaceSuggestion::uuid() const { return suggestionUuid("{9B40399F-475F-4274-A120-0D1C12F40739}"); }
QString AddSpaceSuggestion::title() const { return tr("Add a space"); }
QString AddSpaceSuggestion::description() const { return tr("Logically group fixtures by their hierarchical location."); }
bool AddSpaceSuggestion::isComplete() const { return count() > 1; }
QUuid AddSpaceSuggestion::walkthroughUuid() const { return suggestionUuid("{146F029F-8EB6-4B64-8EA4-B993CE54C1AB}"); }

// Narrows the inherited behaviour to real transitions around the threshold of two. Going from 1 to
// 2 sends true, 2 to 3 sends nothing, and 2 to 1 sends false.
void AddSpaceSuggestion::countChanged(bool wasComplete)
{
    if (isComplete() != wasComplete)
        emit completeChanged(isComplete());
}

AddTagSuggestion::AddTagSuggestion() : CountingSuggestion(suggestionTagSets) {}

QUuid AddTagSuggestion::uuid() const { return suggestionUuid("{5473CBA8-0AE5-49A2-A84C-251BCD5476C9}"); }
QString AddTagSuggestion::title() const { return tr("Add a tag set"); }

QString AddTagSuggestion::description() const
{
    return tr("Tags allow you to set what the controller is doing at any given time.");
}

bool AddTagSuggestion::isComplete() const { return count() != 0; }
QUuid AddTagSuggestion::walkthroughUuid() const { return suggestionUuid("{BF616192-1D3C-48DF-A9AB-65EC83DE732B}"); }

// Scenes need a tally of their own instead of CountingSuggestion, because an array's object count
// would include the Off scenes.
AddSceneSuggestion::AddSceneSuggestion() : m_transponder(suggestionTransponder(Scene::ARRAY_ID))
{
    if (!m_transponder)
        return;
    try {
        for (auto cursor = Archive::objects<Scene>(0); cursor.next();)
            if (cursor->type != Scene::Off)
                ++m_count;
    } catch (const Archive::archive_exception &) {
        // A read that fails midway may already have counted some scenes; that partial number is
        // dropped. The callback is still installed below.
        m_count = 0;
    }
    m_transponder->callback = [this](const Archive::ArrayChangeSignal &signal) { scenesChanged(signal); };
}

AddSceneSuggestion::~AddSceneSuggestion() = default;

// Adjusts the tally by the signal's additions and removals instead of walking all scenes again.
// Adding three scenes, one of them Off, while removing one ordinary scene gives 2 - 1, so m_count
// grows by 1.
void AddSceneSuggestion::scenesChanged(const Archive::ArrayChangeSignal &signal)
{
    const ArrayChanges<Scene> changes(signal);
    qint32 difference = 0;
    for (const auto &scene : changes.added)
        difference += countsAsScene(scene) ? 1 : 0;
    for (const auto &scene : changes.removed)
        difference -= countsAsScene(scene) ? 1 : 0;
    // Off scenes coming or going, or equal numbers added and removed, leave the tally as it was
    // and send nothing.
    if (difference == 0)
        return;
    m_count += difference;
    emit completeChanged(isComplete());
}

QUuid AddSceneSuggestion::uuid() const { return suggestionUuid("{43A1B26C-A128-483B-A7ED-911B59E360EB}"); }
QString AddSceneSuggestion::title() const { return tr("Add a scene"); }

QString AddSceneSuggestion::description() const
{
    return tr("Scenes allow you to create static or dynamic effects for your fixtures.");
}

bool AddSceneSuggestion::isComplete() const { return m_count > 0; }
QUuid AddSceneSuggestion::walkthroughUuid() const { return suggestionUuid("{DB6B7A89-1D48-4533-82EA-E20586F520DC}"); }

TagSceneSuggestion::TagSceneSuggestion() : m_transponder(suggestionTransponder(Scene::ARRAY_ID))
{
    if (!m_transponder)
        return;
    // The baseline is taken before the callback exists, so the first scene change is compared with
    // the links already present. Without a project the count stays 0.
    m_links = qint64(UsageTracker::tagSceneLinkCount());
    // Changes to the scene array trigger the recount. The links themselves are not in the signal,
    // so the total is asked for again and compared with the last one.
    m_transponder->callback = [this](const Archive::ArrayChangeSignal &) {
        const qint64 links = qint64(UsageTracker::tagSceneLinkCount());
        if (links == m_links)
            return;
        m_links = links;
        emit completeChanged(isComplete());
    };
}

TagSceneSuggestion::~TagSceneSuggestion() = default;

QUuid TagSceneSuggestion::uuid() const { return suggestionUuid("{F6B89C0E-5AE8-4C70-91BB-C2CE67FAFA2A}"); }
QString TagSceneSuggestion::title() const { return tr("Tag a scene"); }

QString TagSceneSuggestion::description() const
{
    return tr("Link your scene to tags for them to start automatically as tags change.");
}

bool TagSceneSuggestion::isComplete() const { return m_links != 0; }
QUuid TagSceneSuggestion::walkthroughUuid() const { return suggestionUuid("{E35361A4-ECD3-41C7-911F-3EC449BA4193}"); }

// A null features manager means tags count as on; they are off only when a manager is given and
// reports the feature as disabled. The answer is stored once, so description does not consult the
// manager again.
ScheduleEventSuggestion::ScheduleEventSuggestion(GuiFeaturesManager *features)
    : CountingSuggestion(suggestionScheduleEvents), m_features(features),
      m_tagsOn(!(features && features->isDisabled(suggestionTagsFeature)))
{
}

QUuid ScheduleEventSuggestion::uuid() const { return suggestionUuid("{3239410E-9DA5-4FA2-8C60-70C1C3264F5B}"); }
QString ScheduleEventSuggestion::title() const { return tr("Schedule an event"); }

QString ScheduleEventSuggestion::description() const
{
    return m_tagsOn ? tr("Use the calendar to schedule scene and tag activations.")
                    : tr("Use the calendar to schedule scene activations.");
}

bool ScheduleEventSuggestion::isComplete() const { return count() != 0; }
QUuid ScheduleEventSuggestion::walkthroughUuid() const
{
    return suggestionUuid("{6C036C85-071A-4B45-83F0-E13DB1FF9B9A}");
}
