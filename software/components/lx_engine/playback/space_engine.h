#pragma once

// Plays scenes in spaces. Starting a scene makes it the space's active
// scene, replaces the space's playback, takes over the fixels the space
// controls and marks its dependent child spaces as overridden; every change
// of scene state is reported to the GUI once per frame.
//
// Threads: everything runs on the engine thread except spaceState, which
// other threads read under the space mutex. Nothing here takes another lock
// while holding the space mutex; events are posted after it is released.

#include "lx_engine/playback/engine_parts.h"
#include "lx_engine/playback/integration_endpoints.h"
#include "lx_engine/playback/space_state.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class Cuelist;
class Scene;
class StaticScene;
class TagSet;

struct SpaceRuntime
{
    int32_t parent = -1;
    bitvector children{30};
    bitvector overriders{30};
    // Shared with the space's playbacks as their fixel mask.
    std::shared_ptr<bitvector> sceneFixels = std::make_shared<bitvector>(2000);
    bitvector sceneDaliFixels{2000};
    bitvector allFixels{2000};
    bitvector allDaliFixels{2000};
    std::unique_ptr<PlaybackBase> current;
    std::unique_ptr<PlaybackBase> previous;
    std::set<GroupFaderState *> faders;
    int32_t faderLevel = 0x10000;
    bool stepped = true;
    // Registered with the integration runtime while the space exists.
    std::unique_ptr<SpaceIntegrationEndpoints> endpoints;
    int32_t reportedScene = -1;
};

class SpaceEngine : public AbstractSpaceEngine
{
public:
    static constexpr uint32_t SPACES = 30;
    static constexpr uint32_t FIXELS = 2000;

    // How the engine makes the playbacks of spaces; the defaults make the
    // real static-scene, timeline and plain playbacks.
    struct Makers
    {
        std::function<std::unique_ptr<PlaybackBase>(const Archive::ObjectPtr<StaticScene> &)> staticScene;
        std::function<std::unique_ptr<PlaybackBase>(const Archive::ObjectPtr<Cuelist> &)> timeline;
        std::function<std::unique_ptr<PlaybackBase>(uint32_t space)> plain;
    };

    SpaceEngine();
    explicit SpaceEngine(Makers makers);
    ~SpaceEngine() override;

    // AbstractSpaceEngine
    void stepPlaybacks(int64_t clock) override;
    void startScene(uint32_t sceneId, int32_t fadeTime, int64_t requestTime) override;
    void releaseScene(uint32_t sceneId, int32_t fadeTime, int64_t requestTime) override;
    void setOverride(int32_t space, const OverrideValues &values) override;
    void attachPlayback(uint32_t space, PlaybackBase *playback) override;
    void addSpaceFader(uint32_t space, GroupFaderState *state, const ElementCallback &perFixel) override;
    void removeSpaceFader(uint32_t space, GroupFaderState *state, const ElementCallback &perFixel) override;
    void refreshFaderLevels(const bitvector &spaces) override;
    void clearSpaceFaders() override;
    void resetStates() override;
    void reload() override;
    void clear() override;
    void rebuildHierarchy() override;
    void onScenesChanged(const ArchiveChanges<Scene> &changes) override;
    void onSpacesChanged(const ArchiveChanges<Space> &changes) override;
    void onStaticScenesChanged(const ArchiveChanges<StaticScene> &changes) override;
    void onCuelistsChanged(const ArchiveChanges<Cuelist> &changes) override;
    void onTimelinesChanged(const ArchiveChanges<Timeline> &changes) override;
    void onTagsChanged(const ArchiveChanges<Tag> &changes) override;
    void onTagSetsChanged(const ArchiveChanges<TagSet> &changes) override;
    void dropTimelineElements() override;
    void postChanges() override;
    SpaceState spaceState(uint32_t space) const override;
    std::vector<uint32_t> spaceScenes(uint32_t space) const override;

    // Spaces registered afterwards get integration endpoints; null for none.
    void setIntegrationRuntime(IntegrationRuntime *runtime) { m_integration = runtime; }

    // Project data, for the engine's users on the engine thread.
    const SpaceRuntime *runtime(uint32_t space) const
    {
        return space < SPACES ? m_runtimes[space].get() : nullptr;
    }
    int32_t offScene(uint32_t space) const { return space < SPACES ? m_offScenes[space] : -1; }
    // -1 when absent.
    int32_t spaceForNumber(uint32_t number) const;
    int32_t sceneForNumber(uint32_t number) const;
    int32_t spaceOfStaticScene(uint32_t staticScene) const;
    int32_t spaceOfCuelist(uint32_t cuelist) const;
    const std::map<uint32_t, std::pair<uint32_t, std::map<uint32_t, uint32_t>>> &tagSetIndex() const
    {
        return m_tagSetIndex;
    }

    // "Dependent", "Independent", "Independent Except Off" or "Unknown".
    static QString typeName(quint8 type);

private:
    using Visit = std::function<void(uint32_t child)>;

    SpaceRuntime *runtimeOf(uint32_t space) { return space < SPACES ? m_runtimes[space].get() : nullptr; }
    void retire(SpaceRuntime &runtime);
    void setCurrent(SpaceRuntime &runtime, std::unique_ptr<PlaybackBase> playback);
    void stopAndDelete(std::unique_ptr<PlaybackBase> &playback);
    template <class Kind> void stopPlaybacksOf(SpaceRuntime &runtime, uint32_t contentId);
    template <class Kind, class Content> void stopPlaybacksOfVanished();
    // The registered space's runtime, or where the content plays when no
    // space is registered for it; -1 registers none.
    template <class Kind> SpaceRuntime *runtimeOfContent(int32_t registered, uint32_t content);
    // Depth first through the children sets; a space is visited once, so a
    // damaged hierarchy cannot loop.
    void forEachDescendant(uint32_t space, const Visit &visit);
    // The caller holds the space mutex.
    void record(uint32_t space, int32_t scene, uint8_t state);
    void refreshLevel(uint32_t space, bitvector &visited);
    void applyDaliOff(PlaybackBase &playback, const bitvector &fixels, int32_t fade);
    void registerSpace(uint32_t index, quint8 type, uint32_t parent, uint32_t number);
    void registerScene(uint32_t id, const Scene &scene);
    void registerTagSet(uint32_t id, const TagSet &set);
    void deleteRuntime(uint32_t space);
    // Under the space mutex: the overrider no longer overrides the space;
    // when nothing else does, the space's own state shows again.
    void dropOverrider(uint32_t space, uint32_t overrider);
    // Under the space mutex: the space's active scene no longer exists.
    void forgetActiveScene(uint32_t space);

    Makers m_makers;
    IntegrationRuntime *m_integration = nullptr;
    mutable std::mutex m_spaceMutex;
    std::array<SpaceState, SPACES> m_states{};
    bitvector m_changedSpaces{SPACES};
    std::vector<SceneStateChange> m_sceneChanges;
    std::map<uint32_t, OverrideValues> m_overrideReport;
    std::array<std::unique_ptr<SpaceRuntime>, SPACES> m_runtimes;
    std::vector<SpaceRuntime *> m_creationOrder;
    int64_t m_lastClock = 0;

    std::array<std::vector<uint32_t>, SPACES> m_sceneLists;
    std::array<int32_t, SPACES> m_offScenes;
    std::map<uint32_t, uint32_t> m_spaceIndex;
    std::map<uint32_t, uint32_t> m_sceneIndex;
    std::map<uint32_t, std::pair<uint32_t, std::map<uint32_t, uint32_t>>> m_tagSetIndex;
    std::map<uint32_t, uint32_t> m_staticSceneSpaces;
    std::map<uint32_t, uint32_t> m_cuelistSpaces;
};
