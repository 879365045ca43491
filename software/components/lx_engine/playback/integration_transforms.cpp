/*
 * Turns a source's value into the value meant for a bound sink, and builds the objects that do so
 * from stored definitions. The factory finds a creator by the definition's kind, and the creator
 * copies the parameters into a new transform that wraps the sink. transform() checks the kind of
 * the incoming value and gives none() for a kind it does not handle; several transforms also
 * append sentences that explain the outcome. Raising, lowering and advancing start from the
 * target's current value, so their results depend on the sink's state as well as on the input.
 */
#include "lx_engine/playback/integration_transforms.h"

#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/project_reads.h"

#include "lx_objects/display_names.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag_set.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::vector<uint32_t> transformIds(const QVector<quint32> &ids)
{
    return std::vector<uint32_t>(ids.begin(), ids.end());
}

// The space's scenes in ascending user number; a repeated number keeps the
// first scene listed. Read on the engine thread, which owns the lists.
std::vector<uint32_t> transformSpaceScenes(uint32_t space, bool withoutOff)
{
    // With numbers 2, 1, 2 for ids 10, 11, 12 the sorted pairs are (1, 11), (2, 10), (2, 12) and
    // the result is 11, 10. Off scenes are dropped before the sort, so with withoutOff set an Off
    // scene cannot hide another scene of the same number.
    std::vector<std::pair<uint32_t, uint32_t>> numbered;
    for (uint32_t id : PlaybackEngine::instance().spaceEngine().spaceScenes(space)) {
        const Archive::ObjectPtr<Scene> scene = ProjectReads::object<Scene>(id);
        if (!scene || (withoutOff && scene->type == Scene::Off))
            continue;
        numbered.emplace_back(scene->id.number(), id);
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < numbered.size(); ++i)
        if (i == 0 || numbered[i].first != numbered[i - 1].first)
            ids.push_back(numbered[i].second);
    return ids;
}

// The list is fixed when the transform is built: scenes added to the space afterwards join it when
// the binding is wired again. Explicit ids are taken as stored, with their order and repeats kept.
std::vector<uint32_t> transformSceneList(uint32_t space, const SceneAdvanceTransformDefinition &d)
{
    if (d.content == SceneAdvanceTransformDefinition::AllScenes)
        return transformSpaceScenes(space, false);
    if (d.content == SceneAdvanceTransformDefinition::AllScenesExceptOff)
        return transformSpaceScenes(space, true);
    return transformIds(d.ids);
}

// A tag set that cannot be read gives an empty list, which AdvanceTransform::transform() answers
// with NO_OBJECT.
std::vector<uint32_t> transformTagList(uint32_t tagSet, const TagAdvanceTransformDefinition &d)
{
    if (d.content != TagAdvanceTransformDefinition::AllTags)
        return transformIds(d.ids);
    const Archive::ObjectPtr<TagSet> set = ProjectReads::object<TagSet>(tagSet);
    return set ? std::vector<uint32_t>(set->tagIds.begin(), set->tagIds.end()) : std::vector<uint32_t>();
}

uint32_t transformTargetObject(const std::shared_ptr<IntegrationSink> &target)
{
    return target ? target->key().objectId : Integration::NO_OBJECT;
}

// The two overloads choose the kind of a looked-up value by the map's value type: int32_t gives a
// Number, double a Level. They have to stand before transformLookup(), since argument-dependent
// lookup does not find functions for built-in types.
IntegrationValue transformValueOf(int32_t number)
{
    return IntegrationValue::number(number);
}

IntegrationValue transformValueOf(double level)
{
    return IntegrationValue::level(level);
}

// An object id looked up in a map; what is missing is said, except for -1.
template <class Map, class Missing>
IntegrationValue transformLookup(const Map &map, const IntegrationValue &value, QStringList &description,
                                 const char *empty, Missing missing)
{
    // Checked before the kind, so an empty map is reported whatever value arrives.
    if (map.empty()) {
        Integration::appendSentence(description, QString::fromLatin1(empty));
        return IntegrationValue::none();
    }
    if (value.kind() != IntegrationValue::ObjectId)
        return IntegrationValue::none();
    const uint32_t id = value.toObjectId();
    const auto it = map.find(id);
    if (it != map.end())
        return transformValueOf(it->second);
    if (id != Integration::NO_OBJECT)
        Integration::appendSentence(description, missing(id));
    return IntegrationValue::none();
}

} // namespace

// ---- Levels

FractionPairTransform::FractionPairTransform(std::shared_ptr<IntegrationSink> target,
                                             const FractionPairTransformDefinition &d)
    : IntegrationTransform(std::move(target)), m_offLevel(d.offLevel), m_onLevel(d.onLevel)
{
}

// Either level may be NO_CHANGE. With an off level of NO_CHANGE and an on level of 0.8, on gives
// 0.8 and off gives none().
IntegrationValue FractionPairTransform::transform(const IntegrationValue &value, QStringList &)
{
    if (value.kind() != IntegrationValue::OnOff)
        return IntegrationValue::none();
    const double x = value.toOnOff() ? m_onLevel : m_offLevel;
    if (x == FractionPairTransformDefinition::NO_CHANGE)
        return IntegrationValue::none();
    return IntegrationValue::level(x);
}

FractionRaiseLowerTransform::FractionRaiseLowerTransform(std::shared_ptr<IntegrationSink> target,
                                                         const FractionRaiseLowerTransformDefinition &d)
    : IntegrationTransform(std::move(target)), m_step(d.step)
{
}

// An on value moves the level and an off value does nothing. The step is added to the target's
// current level, so a target that reports no level gives no result.
IntegrationValue FractionRaiseLowerTransform::transform(const IntegrationValue &value, QStringList &description)
{
    if (value.kind() != IntegrationValue::OnOff || !value.toOnOff())
        return IntegrationValue::none();
    const IntegrationValue current = targetValue(description);
    if (current.kind() != IntegrationValue::Level)
        return IntegrationValue::none();
    const double c = current.toLevel();
    if (m_step > 0)
        Integration::appendSentence(description,
                                    QStringLiteral("Raise %1% by %2%.").arg(c * 100.0).arg(m_step * 100.0));
    else if (m_step < 0)
        Integration::appendSentence(description,
                                    QStringLiteral("Lower %1% by %2%.").arg(c * 100.0).arg(-m_step * 100.0));
    // A level of 0.9 raised by 0.2 would be 1.1 and is held at 1.0, while the sentence still names
    // the full step: Raise 90% by 20%. A step of 0 adds no sentence and returns the current level.
    return IntegrationValue::level(std::clamp(c + m_step, 0.0, 1.0));
}

FractionThresholdTransform::FractionThresholdTransform(std::shared_ptr<IntegrationSink> target,
                                                       const FractionThresholdTransformDefinition &d)
    : IntegrationTransform(std::move(target)), m_threshold(d.threshold), m_onWhenAbove(d.above)
{
}

IntegrationValue FractionThresholdTransform::transform(const IntegrationValue &value, QStringList &description)
{
    if (value.kind() != IntegrationValue::Level)
        return IntegrationValue::none();
    // A level equal to the threshold counts as above.
    const bool above = value.toLevel() >= m_threshold;
    Integration::appendSentence(description, (above ? QStringLiteral("The level is above %1%.")
                                                    : QStringLiteral("The level is below %1%."))
                                                 .arg(m_threshold * 100.0));
    // The definition chooses which side means on. At threshold 0.5 a level of 0.7 gives on when
    // m_onWhenAbove is true and off when it is false; 0.3 gives the reverse.
    return IntegrationValue::onOff(above == m_onWhenAbove);
}

// ---- Advance

AdvanceTransform::AdvanceTransform(std::shared_ptr<IntegrationSink> target, std::vector<uint32_t> ids,
                                   uint8_t mode, uint32_t seed, const char *sentence)
    : IntegrationTransform(std::move(target)), m_ids(std::move(ids)), m_mode(mode), m_sentence(sentence)
{
    const size_t n = m_ids.size();
    // Shorter lists need no generator, and n - 2 would wrap around for them because size_t is
    // unsigned. transform() keeps to the same limit: it calls randomOther() with two or more ids
    // in random mode.
    if (m_mode == SceneAdvanceTransformDefinition::Random && n >= 2) {
        m_random = std::make_unique<std::mt19937>(seed);
        m_anyIndex = std::uniform_int_distribution<size_t>(0, n - 1);
        m_otherIndex = std::uniform_int_distribution<size_t>(0, n - 2);
    }
}

// Draws a random id other than current. The index runs over all but the last entry, and a hit on
// current is swapped for the last entry. With 5, 7, 9 and current 7, index 0 gives 5 and index 1
// gives 9, with equal chance; with current 9 the draw is between 5 and 7. A current id outside the
// list excludes nothing, so the whole list takes part. The list must hold at least two ids and
// m_random must exist.
uint32_t AdvanceTransform::randomOther(uint32_t current)
{
    const size_t n = m_ids.size();
    if (std::find(m_ids.begin(), m_ids.end(), current) == m_ids.end())
        return m_ids[m_anyIndex(*m_random)];
    const uint32_t picked = m_ids[m_otherIndex(*m_random)];
    const uint32_t result = picked == current ? m_ids[n - 1] : picked;
    if (result != current)
        return result;
    // Only a list naming the current id twice gets here: draw among the
    // others, or keep the current one when there is nothing else.
    std::vector<uint32_t> others;
    std::copy_if(m_ids.begin(), m_ids.end(), std::back_inserter(others), [&](uint32_t id) { return id != current; });
    if (others.empty())
        return current;
    return others[std::uniform_int_distribution<size_t>(0, others.size() - 1)(*m_random)];
}

// Keeps no answer apart from no object: a value that is not on/off gives none(), whereas off, an
// empty list or an unknown mode gives the object id NO_OBJECT.
IntegrationValue AdvanceTransform::transform(const IntegrationValue &value, QStringList &description)
{
    if (value.kind() != IntegrationValue::OnOff)
        return IntegrationValue::none();
    if (!value.toOnOff() || m_ids.empty())
        return IntegrationValue::objectId(Integration::NO_OBJECT);
    // A single id is the answer under whatever mode, with no look at the target and no sentence.
    if (m_ids.size() == 1)
        return IntegrationValue::objectId(m_ids.front());
    // m_mode is compared with the scene definition's constants for tag lists too, so both
    // definitions have to use the same mode values.
    if (m_mode != SceneAdvanceTransformDefinition::Sequential && m_mode != SceneAdvanceTransformDefinition::Random)
        return IntegrationValue::objectId(Integration::NO_OBJECT);
    const IntegrationValue c = targetValue(description);
    const uint32_t current = c.kind() == IntegrationValue::ObjectId ? c.toObjectId() : Integration::NO_OBJECT;
    const bool random = m_mode == SceneAdvanceTransformDefinition::Random;
    Integration::appendSentence(description, QString::fromLatin1(m_sentence).arg(random ? QStringLiteral("random")
                                                                                      : QStringLiteral("next")));
    if (random)
        return IntegrationValue::objectId(randomOther(current));
    // The end wraps to the start: with 4, 6, 9, current 6 gives 9, current 9 gives 4, and a
    // current id outside the list also gives 4.
    const auto at = std::find(m_ids.begin(), m_ids.end(), current);
    if (at == m_ids.end() || std::next(at) == m_ids.end())
        return IntegrationValue::objectId(m_ids.front());
    return IntegrationValue::objectId(*std::next(at));
}

// target is passed on without a move because it is also read for the scene list and for m_space.
// Moving it in the base's argument list could empty it before transformTargetObject() reads it, as
// the order in which arguments are evaluated is unspecified.
SceneAdvanceTransform::SceneAdvanceTransform(std::shared_ptr<IntegrationSink> target,
                                             const SceneAdvanceTransformDefinition &d, uint32_t seed)
    : AdvanceTransform(target, transformSceneList(transformTargetObject(target), d), d.mode, seed,
                       "Selecting %1 scene"),
      m_space(transformTargetObject(target))
{
}

// The tag set comes from the target's key and not from the definition: the sink's object id names
// the set whose tags are listed.
TagAdvanceTransform::TagAdvanceTransform(std::shared_ptr<IntegrationSink> target,
                                         const TagAdvanceTransformDefinition &d, uint32_t seed)
    : AdvanceTransform(target, transformTagList(transformTargetObject(target), d), d.mode, seed,
                       "Selecting %1 tag"),
      m_tagSet(transformTargetObject(target))
{
}

// ---- Equality

EqualityTransform::EqualityTransform(std::shared_ptr<IntegrationSink> target, uint32_t id, const char *matches,
                                     const char *differs)
    : IntegrationTransform(std::move(target)), m_id(id), m_matches(matches), m_differs(differs)
{
}

// A differing id is a real answer, off; none() is kept for values that are not object ids.
IntegrationValue EqualityTransform::transform(const IntegrationValue &value, QStringList &description)
{
    if (value.kind() != IntegrationValue::ObjectId)
        return IntegrationValue::none();
    const bool same = value.toObjectId() == m_id;
    Integration::appendSentence(description, QString::fromLatin1(same ? m_matches : m_differs));
    return IntegrationValue::onOff(same);
}

SceneEqualityTransform::SceneEqualityTransform(std::shared_ptr<IntegrationSink> target,
                                               const SceneEqualityTransformDefinition &d)
    : EqualityTransform(std::move(target), d.id, "The scene matches.", "The scene doesn't match.")
{
}

TagEqualityTransform::TagEqualityTransform(std::shared_ptr<IntegrationSink> target,
                                           const TagEqualityTransformDefinition &d)
    : EqualityTransform(std::move(target), d.id, "The tag matches.", "The tag doesn't match.")
{
}

// ---- Lookups

SceneLookupTransform::SceneLookupTransform(std::shared_ptr<IntegrationSink> target,
                                           const SceneLookupTransformDefinition &d)
    : IntegrationTransform(std::move(target)), m_scenesByNumber(transformIds(d.ids))
{
}

IntegrationValue SceneLookupTransform::transform(const IntegrationValue &value, QStringList &description)
{
    if (m_scenesByNumber.empty()) {
        Integration::appendSentence(description, QStringLiteral("The scene lookup is empty"));
        return IntegrationValue::none();
    }
    if (value.kind() != IntegrationValue::Number)
        return IntegrationValue::none();
    const int32_t n = value.toNumber();
    // With three entries last is 2, so the number 3 is reported as out of bounds of [0, 2]. The
    // empty list has returned above, so last is at least 0 here. The signed type keeps a negative
    // n from being compared as a large unsigned number.
    const int64_t last = int64_t(m_scenesByNumber.size()) - 1;
    if (n < 0 || n > last) {
        Integration::appendSentence(
            description,
            QStringLiteral("The number %1 is out of bounds of the scene lookup [0, %2].").arg(n).arg(last));
        return IntegrationValue::none();
    }
    const uint32_t id = m_scenesByNumber[size_t(n)];
    // NO_OBJECT marks a gap: the number lies in the range but has no scene.
    if (id == Integration::NO_OBJECT) {
        Integration::appendSentence(description, QStringLiteral("No scene has been assigned to number %1.").arg(n));
        return IntegrationValue::none();
    }
    return IntegrationValue::objectId(id);
}

SceneNumberTransform::SceneNumberTransform(std::shared_ptr<IntegrationSink> target,
                                           const SceneNumberTransformDefinition &d)
    : IntegrationTransform(std::move(target)), m_numbersByScene(d.numbers.begin(), d.numbers.end())
{
}

IntegrationValue SceneNumberTransform::transform(const IntegrationValue &value, QStringList &description)
{
    return transformLookup(m_numbersByScene, value, description, "The number lookup is empty.", [](uint32_t id) {
        return QStringLiteral("Scene %1 has not been assigned a number.").arg(DisplayNames::sceneName(qint32(id)));
    });
}

TagFractionTransform::TagFractionTransform(std::shared_ptr<IntegrationSink> target,
                                           const TagFractionTransformDefinition &d)
    : IntegrationTransform(std::move(target)), m_levelsByTag(d.levels.begin(), d.levels.end())
{
}

// The double overload of transformValueOf() makes the result a Level. The stored level is passed
// on as it is, without clamping.
IntegrationValue TagFractionTransform::transform(const IntegrationValue &value, QStringList &description)
{
    return transformLookup(m_levelsByTag, value, description, "The level lookup is empty.", [](uint32_t id) {
        return QStringLiteral("Tag %1 has not been assigned a level.").arg(DisplayNames::tagName(qint32(id)));
    });
}

// ---- Pairs

PairTransform::PairTransform(std::shared_ptr<IntegrationSink> target, uint32_t offId, uint32_t onId)
    : IntegrationTransform(std::move(target)), m_offId(offId), m_onId(onId)
{
}

// Unlike in AdvanceTransform, an unset side gives none() and not the object id NO_OBJECT, so a
// pair can be filled on one side alone.
IntegrationValue PairTransform::transform(const IntegrationValue &value, QStringList &)
{
    if (value.kind() != IntegrationValue::OnOff)
        return IntegrationValue::none();
    const uint32_t id = value.toOnOff() ? m_onId : m_offId;
    return id == Integration::NO_OBJECT ? IntegrationValue::none() : IntegrationValue::objectId(id);
}

ScenePairTransform::ScenePairTransform(std::shared_ptr<IntegrationSink> target,
                                       const ScenePairTransformDefinition &d)
    : PairTransform(std::move(target), d.offId, d.onId)
{
}

TagPairTransform::TagPairTransform(std::shared_ptr<IntegrationSink> target, const TagPairTransformDefinition &d)
    : PairTransform(std::move(target), d.offId, d.onId)
{
}

// ---- Factory

template <class Definition, class Transform> void IntegrationTransformFactory::add(bool seeded)
{
    // The address of Definition::KIND is the key, so a definition class needs a KIND object of its
    // own; two classes sharing one would replace each other's creator.
    m_creators[&Definition::KIND] = [this, seeded](const std::shared_ptr<const IntegrationTransformDefinition> &d,
                                                   const std::shared_ptr<IntegrationSink> &target)
        -> std::shared_ptr<IntegrationTransform> {
        const auto *definition = dynamic_cast<const Definition *>(d.get());
        if (!definition)
            return nullptr;
        if constexpr (std::is_constructible_v<Transform, std::shared_ptr<IntegrationSink>, const Definition &,
                                              uint32_t>) {
            // The seed source is called when a transform is built, not when the creator is
            // registered, so setSeedSource() affects the transforms made after it. The seed is 0
            // when seeded is false or the source is empty.
            const uint32_t seed = seeded && m_seedSource ? m_seedSource() : 0;
            return std::make_shared<Transform>(target, *definition, seed);
        } else {
            return std::make_shared<Transform>(target, *definition);
        }
    };
}

IntegrationTransformFactory::IntegrationTransformFactory()
    : m_seedSource([] { return std::random_device()(); })
{
    add<FractionPairTransformDefinition, FractionPairTransform>(false);
    add<FractionRaiseLowerTransformDefinition, FractionRaiseLowerTransform>(false);
    add<FractionThresholdTransformDefinition, FractionThresholdTransform>(false);
    // The flag is true for the two advance transforms, whose random mode uses the seed.
    add<SceneAdvanceTransformDefinition, SceneAdvanceTransform>(true);
    add<SceneEqualityTransformDefinition, SceneEqualityTransform>(false);
    add<SceneLookupTransformDefinition, SceneLookupTransform>(false);
    add<SceneNumberTransformDefinition, SceneNumberTransform>(false);
    add<ScenePairTransformDefinition, ScenePairTransform>(false);
    add<TagAdvanceTransformDefinition, TagAdvanceTransform>(true);
    add<TagEqualityTransformDefinition, TagEqualityTransform>(false);
    add<TagFractionTransformDefinition, TagFractionTransform>(false);
    add<TagPairTransformDefinition, TagPairTransform>(false);
}

std::shared_ptr<IntegrationTransform>
IntegrationTransformFactory::create(const std::shared_ptr<const IntegrationTransformDefinition> &definition,
                                    const std::shared_ptr<IntegrationSink> &target) const
{
    if (!definition)
        return nullptr;
    // Kinds are matched by address, so kind() has to return the very object whose address add()
    // used as the key.
    const auto it = m_creators.find(definition->kind());
    return it == m_creators.end() ? nullptr : it->second(definition, target);
}
