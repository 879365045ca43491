#pragma once

// Keeps the active tags, at most one per tag set, and while tag automation
// is on chooses for every space the scene whose tags best match them.
//
// Threads: everything runs on the engine thread. Only the active tags and
// their snapshot are read elsewhere (activeTags, activeTagOf, the change
// event), under the tag mutex, which is never held across a call to the
// space engine, the log or the integration runtime.

#include "lx_engine/playback/engine_parts.h"
#include "lx_engine/playback/integration_endpoints.h"

#include "tarnix_core/util/bitvector.h"

#include <QEvent>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class IntegrationRuntime;

namespace PlaybackAPI {

// The active tags, and those activated since the previous event; 200 bits
// each, indexed by tag ObjectId.
class ActiveTagsChangeEvent : public QEvent
{
public:
    ActiveTagsChangeEvent(bitvector active, bitvector activated);
    static QEvent::Type eventType();

    bitvector activeTags;
    bitvector activatedTags;
};

} // namespace PlaybackAPI

class TagEngine : public AbstractTagEngine
{
public:
    static constexpr uint32_t TAGS = 200;
    static constexpr uint32_t TAG_SETS = 20;
    static constexpr uint32_t SPACES = 30;
    static constexpr uint32_t SCENES = 150;
    using TagBits = std::bitset<TAGS>;

    struct Candidate
    {
        uint32_t scene;
        uint64_t score;
        bool operator==(const Candidate &o) const { return scene == o.scene && score == o.score; }
    };

    // The runtime may be null: the tag sets then have no endpoints.
    TagEngine(AbstractSpaceEngine &spaceEngine, IntegrationRuntime *runtime);
    ~TagEngine() override;
    TagEngine(const TagEngine &) = delete;
    TagEngine &operator=(const TagEngine &) = delete;

    // AbstractTagEngine
    void sceneStarted(uint32_t scene, int32_t fadeTime, int64_t requestTime) override;
    void sceneReleased(uint32_t scene, int32_t fadeTime, int64_t requestTime) override;
    int32_t tagSetOf(uint32_t tag) const override;
    int32_t activeTagOf(uint32_t tagSet) const override;
    bool isTagActive(uint32_t tag) const override;
    void activateTag(uint32_t tag, int32_t fadeTime, int64_t requestTime) override;
    void onScenesChanged(const ArchiveChanges<Scene> &changes) override;
    void onSpacesChanged(const ArchiveChanges<Space> &changes) override;
    void onTagsChanged(const ArchiveChanges<Tag> &changes) override;
    void onTagSetsChanged(const ArchiveChanges<TagSet> &changes) override;
    void applyChanges(int64_t requestTime) override;
    void enableAutomation(const std::function<QDateTime()> &callback) override;
    void disableAutomation() override;
    void publishChanges() override;
    // Rebuilds the tables from the project and applies the default tags.
    void rebuild() override;
    void reset() override;
    void activeTags(std::vector<uint32_t> &tags) const override;

    bool automationOn() const { return m_automation; }
    bool isDirty() const { return m_dirty; }
    // -1 for none or an id outside the spaces.
    int32_t currentScene(uint32_t space) const;
    int32_t manualScene(uint32_t space) const;
    std::vector<Candidate> candidates(uint32_t space) const;

private:
    struct TagSetEntry
    {
        bool present = false;
        int32_t defaultTag = -1;
        int32_t fadeTime = 0;
        TagBits members;
        std::vector<uint32_t> spaces;
        std::shared_ptr<CachedValueIntegrationSource<unsigned int>> source;
        std::shared_ptr<IntegrationSink> sink;
    };
    struct SpaceEntry
    {
        bool present = false;
        int32_t parent = -1;
        std::vector<uint32_t> scenes;
    };
    struct SceneEntry
    {
        int32_t space = -1;
        TagBits required;
        std::vector<TagBits> anyOf;
    };
    struct SpaceRun
    {
        std::vector<Candidate> candidates;
        int32_t manual = -1;
        int32_t current = -1;
    };

    void clearTables();
    void buildTables();
    void applyDefaultTags();
    void evaluateSpace(uint32_t space, int32_t fadeTime, int64_t requestTime);
    void evaluateAllSpaces(int32_t fadeTime, int64_t requestTime);
    // The score of an accepted scene; false when it does not match.
    bool matchScene(const SceneEntry &scene, const TagBits &active, uint64_t &score) const;
    void startScene(SpaceRun &run, uint32_t scene, int32_t fadeTime, int64_t requestTime);
    void takeSnapshot();
    int32_t spaceOfScene(uint32_t scene) const;

    AbstractSpaceEngine &m_spaceEngine;
    IntegrationRuntime *m_runtime;

    std::array<int32_t, TAGS> m_tagToSet;
    std::array<TagSetEntry, TAG_SETS> m_tagSets;
    std::vector<TagBits> m_exclusiveSets;
    std::array<SpaceEntry, SPACES> m_spaces;
    std::array<SceneEntry, SCENES> m_scenes;
    std::array<SpaceRun, SPACES> m_runs;

    mutable std::mutex m_tagMutex;
    TagBits m_active;
    TagBits m_snapshot;
    bool m_snapshotValid = false;

    bool m_automation = false;
    bool m_dirty = false;
};
