/*
 * Wraps a sink in an object that converts values on their way to it, so a binding can join
 * endpoints whose value kinds differ. Scene and tag variants of advancing, equality and pairs
 * share a base that holds the logic, and differ in what their constructors pass to it. Apart from
 * the random generator of AdvanceTransform, the transforms declared here add no state that changes
 * between calls. IntegrationTransformFactory picks the class by the definition's kind and supplies
 * the seed where one is taken.
 */
#pragma once

// The run-time transforms of integration bindings, one per stored
// definition class, and the factory that makes them while bindings are
// wired. Parameters are copied at creation and never change afterwards.

#include "lx_engine/playback/integration_endpoints.h"

#include "lx_objects/integrations/integration_transform_definition.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

// Turns on/off into one of two levels; a side whose level is NO_CHANGE gives none().
class FractionPairTransform : public IntegrationTransform
{
public:
    FractionPairTransform(std::shared_ptr<IntegrationSink> target, const FractionPairTransformDefinition &d);
    IntegrationValue transform(const IntegrationValue &value, QStringList &description) override;

private:
    double m_offLevel;
    double m_onLevel;
};

class FractionRaiseLowerTransform : public IntegrationTransform
{
public:
    FractionRaiseLowerTransform(std::shared_ptr<IntegrationSink> target,
                                const FractionRaiseLowerTransformDefinition &d);
    IntegrationValue transform(const IntegrationValue &value, QStringList &description) override;

private:
    // Signed fraction of the full level: 0.1 raises by 10%, -0.1 lowers by 10%.
    double m_step;
};

class FractionThresholdTransform : public IntegrationTransform
{
public:
    FractionThresholdTransform(std::shared_ptr<IntegrationSink> target,
                               const FractionThresholdTransformDefinition &d);
    IntegrationValue transform(const IntegrationValue &value, QStringList &description) override;

private:
    double m_threshold;
    // True gives on at or above m_threshold, false gives on below it.
    bool m_onWhenAbove;
};

// Sequential or random stepping through a list of scene or tag ids.
class AdvanceTransform : public IntegrationTransform
{
public:
    IntegrationValue transform(const IntegrationValue &value, QStringList &description) override;
    const std::vector<uint32_t> &ids() const { return m_ids; }

protected:
    // seed: the random generator's seed; used in random mode only.
    AdvanceTransform(std::shared_ptr<IntegrationSink> target, std::vector<uint32_t> ids, uint8_t mode,
                     uint32_t seed, const char *sentence);

private:
    // Needs at least two ids and a generator, which transform() makes sure of before the call.
    // Returns current itself only when the list holds no other id.
    uint32_t randomOther(uint32_t current);

    // May hold repeated ids when they come straight from a definition. Sequential mode steps
    // through them in this order.
    std::vector<uint32_t> m_ids;
    uint8_t m_mode;
    // The pointer is kept and not the text, so the text must outlive the transform; the derived
    // classes pass string literals. Its %1 takes the word random or next.
    const char *m_sentence;
    // Null unless the mode is random and the list has two or more ids.
    std::unique_ptr<std::mt19937> m_random;
    // Covers the whole list, for a current id that is not in it.
    std::uniform_int_distribution<size_t> m_anyIndex;
    // Stops one short of the last index; the last id stands in when the draw hits the current one.
    std::uniform_int_distribution<size_t> m_otherIndex;
};

class SceneAdvanceTransform : public AdvanceTransform
{
public:
    SceneAdvanceTransform(std::shared_ptr<IntegrationSink> target, const SceneAdvanceTransformDefinition &d,
                          uint32_t seed);
    uint32_t space() const { return m_space; }

private:
    // Object id from the target's key, or NO_OBJECT without a target.
    uint32_t m_space;
};

class TagAdvanceTransform : public AdvanceTransform
{
public:
    TagAdvanceTransform(std::shared_ptr<IntegrationSink> target, const TagAdvanceTransformDefinition &d,
                        uint32_t seed);
    uint32_t tagSet() const { return m_tagSet; }

private:
    uint32_t m_tagSet;
};

// Compares the incoming object id with a fixed one and gives the outcome as on/off.
class EqualityTransform : public IntegrationTransform
{
public:
    IntegrationValue transform(const IntegrationValue &value, QStringList &description) override;

protected:
    EqualityTransform(std::shared_ptr<IntegrationSink> target, uint32_t id, const char *matches,
                      const char *differs);

private:
    uint32_t m_id;
    const char *m_matches;
    const char *m_differs;
};

class SceneEqualityTransform : public EqualityTransform
{
public:
    SceneEqualityTransform(std::shared_ptr<IntegrationSink> target, const SceneEqualityTransformDefinition &d);
};

class TagEqualityTransform : public EqualityTransform
{
public:
    TagEqualityTransform(std::shared_ptr<IntegrationSink> target, const TagEqualityTransformDefinition &d);
};

class SceneLookupTransform : public IntegrationTransform
{
public:
    SceneLookupTransform(std::shared_ptr<IntegrationSink> target, const SceneLookupTransformDefinition &d);
    IntegrationValue transform(const IntegrationValue &value, QStringList &description) override;

private:
    // The index is the incoming number, counted from 0; NO_OBJECT marks a number without a scene.
    std::vector<uint32_t> m_scenesByNumber;
};

class SceneNumberTransform : public IntegrationTransform
{
public:
    SceneNumberTransform(std::shared_ptr<IntegrationSink> target, const SceneNumberTransformDefinition &d);
    IntegrationValue transform(const IntegrationValue &value, QStringList &description) override;

private:
    std::map<uint32_t, int32_t> m_numbersByScene;
};

class PairTransform : public IntegrationTransform
{
public:
    IntegrationValue transform(const IntegrationValue &value, QStringList &description) override;

protected:
    PairTransform(std::shared_ptr<IntegrationSink> target, uint32_t offId, uint32_t onId);

private:
    // NO_OBJECT in either id makes transform() give none() for that side.
    uint32_t m_offId;
    uint32_t m_onId;
};

class ScenePairTransform : public PairTransform
{
public:
    ScenePairTransform(std::shared_ptr<IntegrationSink> target, const ScenePairTransformDefinition &d);
};

class TagPairTransform : public PairTransform
{
public:
    TagPairTransform(std::shared_ptr<IntegrationSink> target, const TagPairTransformDefinition &d);
};

class TagFractionTransform : public IntegrationTransform
{
public:
    TagFractionTransform(std::shared_ptr<IntegrationSink> target, const TagFractionTransformDefinition &d);
    IntegrationValue transform(const IntegrationValue &value, QStringList &description) override;

private:
    // Levels by tag id; an id without an entry gives none().
    std::map<uint32_t, double> m_levelsByTag;
};

class IntegrationTransformFactory
{
public:
    using Creator = std::function<std::shared_ptr<IntegrationTransform>(
        const std::shared_ptr<const IntegrationTransformDefinition> &, const std::shared_ptr<IntegrationSink> &)>;
    using SeedSource = std::function<uint32_t()>;

    // Fills the twelve creators; random advances are seeded from the
    // system's nondeterministic source.
    IntegrationTransformFactory();
    // The creators refer to this factory's seed source.
    IntegrationTransformFactory(const IntegrationTransformFactory &) = delete;
    IntegrationTransformFactory &operator=(const IntegrationTransformFactory &) = delete;

    // Null when no creator is known for the definition's class.
    std::shared_ptr<IntegrationTransform> create(const std::shared_ptr<const IntegrationTransformDefinition> &definition,
                                                 const std::shared_ptr<IntegrationSink> &target) const;
    // Tests make random advances repeatable with a seed source of their own.
    void setSeedSource(SeedSource source) { m_seedSource = std::move(source); }
    size_t creatorCount() const { return m_creators.size(); }

private:
    // seeded decides whether the creator asks m_seedSource; if not, a transform that takes a seed
    // gets 0.
    template <class Definition, class Transform> void add(bool seeded);

    // Keyed by the address of a definition class's KIND, not by its contents.
    std::map<const IntegrationTransformKind *, Creator> m_creators;
    // Creators reach this through the factory's this pointer, so a creator must not be called
    // after the factory is gone.
    SeedSource m_seedSource;
};
