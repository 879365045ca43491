/*
 * Checks what each kind of transform delivers for a given input, and which sentences it adds to
 * the description. Most tests fill in a definition, pass it through run(), which puts a
 * RecordingSink behind the transform, and compare the delivered value and text. An input that a
 * transform can't use still reaches the target, as a none value. The last fixture uses a loaded
 * project instead, because the advance lists there come from the space's scenes and the tag set's
 * tags.
 */
#include "integrations_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <set>

using IntegrationsTest::RecordingSink;

namespace {

struct Delivery
{
    IntegrationValue result;
    QStringList sentences;
};

// GoogleTest builds a new fixture for each test, so a seed source set on the factory in one test
// doesn't reach another.
class IntegrationsTransforms : public ::testing::Test
{
protected:
    // What one value becomes on its way through a transform of the
    // definition to a target whose current value is given.
    Delivery run(const std::shared_ptr<IntegrationTransformDefinition> &definition, const IntegrationValue &value,
                 IntegrationValue current = {}, const QString &currentSentence = QStringLiteral("Current"))
    {
        // The sentence "Current." turns up in the result only if the transform reads the target's
        // current value. Expected lists without it therefore also prove that the target wasn't
        // asked.
        auto target = std::make_shared<RecordingSink>(IntegrationPropertyKey(), currentSentence);
        target->current = current;
        const auto transform = factory.create(definition, target);
        // EXPECT with an early return is used because the ASSERT macros need a function returning
        // void.
        EXPECT_TRUE(transform);
        if (!transform)
            return {};
        QStringList d;
        transform->apply(value, d);
        // Exactly one delivery is required, even where the expected result is none. A transform
        // that silently dropped its input would fail here, and at(0) would throw.
        EXPECT_EQ(target->applied.size(), 1u);
        return {target->applied.at(0), target->descriptions.at(0)};
    }

    IntegrationTransformFactory factory;
};

TEST_F(IntegrationsTransforms, TheFactoryKnowsTwelveKindsAndNothingElse)
{
    EXPECT_EQ(factory.creatorCount(), 12u);
    // A null definition gives a null transform, not an exception.
    EXPECT_EQ(factory.create(nullptr, std::make_shared<RecordingSink>()), nullptr);
}

TEST_F(IntegrationsTransforms, LevelPairGivesItsLevelsAndNothingForTheNoChangeMark)
{
    auto d = std::make_shared<FractionPairTransformDefinition>();
    // Only the off side carries the mark, so off yields none while on still yields 0.75.
    d->offLevel = FractionPairTransformDefinition::NO_CHANGE;
    d->onLevel = 0.75;
    EXPECT_TRUE(run(d, IntegrationValue::onOff(false)).result.isNone());
    EXPECT_EQ(run(d, IntegrationValue::onOff(true)).result, IntegrationValue::level(0.75));
    // The number 1 isn't read as "on": this transform takes on/off values only.
    EXPECT_TRUE(run(d, IntegrationValue::number(1)).result.isNone());
    d->onLevel = 1.5; // not clamped here
    EXPECT_EQ(run(d, IntegrationValue::onOff(true)).result, IntegrationValue::level(1.5));
}

TEST_F(IntegrationsTransforms, RaiseAndLowerStepFromTheTargetsLevel)
{
    struct Case
    {
        double step;
        double current;
        double result;
        QStringList sentences;
    };
    // The sum is kept within 0 and 1: 0.95 + 0.1 gives 1.0 and 0.125 - 0.5 gives 0.0. The sentence
    // names the starting level and the size of the step, not the clamped change. A step of 0
    // passes 0.4 through and adds no sentence of its own, though the target has still been read.
    const Case cases[] = {
        {0.1, 0.95, 1.0, {"Current.", "Raise 95% by 10%."}},
        {-0.25, 0.5, 0.25, {"Current.", "Lower 50% by 25%."}},
        {-0.5, 0.125, 0.0, {"Current.", "Lower 12.5% by 50%."}},
        {0.0, 0.4, 0.4, {"Current."}},
    };
    for (const Case &c : cases) {
        auto d = std::make_shared<FractionRaiseLowerTransformDefinition>();
        d->step = c.step;
        const Delivery out = run(d, IntegrationValue::onOff(true), IntegrationValue::level(c.current));
        EXPECT_EQ(out.result, IntegrationValue::level(c.result)) << c.step;
        EXPECT_EQ(out.sentences, c.sentences) << c.step;
    }
    auto d = std::make_shared<FractionRaiseLowerTransformDefinition>();
    d->step = 0.1;
    // Off doesn't step back the other way, it yields none. The same goes for a target whose
    // current value is an object id, since there is no level to step from.
    EXPECT_TRUE(run(d, IntegrationValue::onOff(false), IntegrationValue::level(0.5)).result.isNone());
    EXPECT_TRUE(run(d, IntegrationValue::onOff(true), IntegrationValue::objectId(1)).result.isNone());
}

TEST_F(IntegrationsTransforms, ThresholdComparesAtOrAbove)
{
    auto d = std::make_shared<FractionThresholdTransformDefinition>();
    d->threshold = 0.5;
    // With above false the answer is on when the level is below the threshold. The sentence
    // reports the comparison and not the answer: 0.5 counts as "above 50%" and gives off, 0.49 is
    // "below" and gives on.
    d->above = false;
    const Delivery at = run(d, IntegrationValue::level(0.5));
    EXPECT_EQ(at.result, IntegrationValue::onOff(false));
    EXPECT_EQ(at.sentences, QStringList{"The level is above 50%."});
    const Delivery below = run(d, IntegrationValue::level(0.49));
    EXPECT_EQ(below.result, IntegrationValue::onOff(true));
    EXPECT_EQ(below.sentences, QStringList{"The level is below 50%."});
    EXPECT_TRUE(run(d, IntegrationValue::onOff(true)).result.isNone());
}

TEST_F(IntegrationsTransforms, EqualityAnswersForObjectIdsOnly)
{
    auto scene = std::make_shared<SceneEqualityTransformDefinition>();
    scene->id = 4;
    EXPECT_EQ(run(scene, IntegrationValue::objectId(4)).sentences, QStringList{"The scene matches."});
    const Delivery other = run(scene, IntegrationValue::objectId(5));
    EXPECT_EQ(other.result, IntegrationValue::onOff(false));
    EXPECT_EQ(other.sentences, QStringList{"The scene doesn't match."});
    // The number 4 equals the configured id but is a different kind of value, so there is no
    // comparison, no on/off answer and no sentence.
    const Delivery foreign = run(scene, IntegrationValue::number(4));
    EXPECT_TRUE(foreign.result.isNone());
    EXPECT_TRUE(foreign.sentences.isEmpty());

    auto tag = std::make_shared<TagEqualityTransformDefinition>();
    tag->id = 2;
    EXPECT_EQ(run(tag, IntegrationValue::objectId(2)).result, IntegrationValue::onOff(true));
    EXPECT_EQ(run(tag, IntegrationValue::objectId(3)).sentences, QStringList{"The tag doesn't match."});
}

TEST_F(IntegrationsTransforms, SceneLookupChecksItsBoundsAndUnassignedNumbers)
{
    auto d = std::make_shared<SceneLookupTransformDefinition>();
    // An empty list has its own sentence, which takes precedence over the bounds message that
    // number 0 would otherwise get.
    const Delivery empty = run(d, IntegrationValue::number(0));
    EXPECT_TRUE(empty.result.isNone());
    EXPECT_EQ(empty.sentences, QStringList{"The scene lookup is empty."});

    // Numbers index the list from 0: 2 gives 9, while 1 hits the entry 0xFFFFFFFF, which counts as
    // unassigned. Both are within bounds, so their outcomes differ only by the stored id.
    d->ids = {7, 0xFFFFFFFF, 9};
    EXPECT_EQ(run(d, IntegrationValue::number(2)).result, IntegrationValue::objectId(9));
    // One past the end, one before the start and the smallest 32-bit value: negative numbers must
    // be caught by the bounds check and be printed with their sign.
    for (int n : {3, -1, std::numeric_limits<int32_t>::min()}) {
        const Delivery out = run(d, IntegrationValue::number(n));
        EXPECT_TRUE(out.result.isNone());
        EXPECT_EQ(out.sentences,
                  QStringList{QStringLiteral("The number %1 is out of bounds of the scene lookup [0, 2].").arg(n)});
    }
    EXPECT_EQ(run(d, IntegrationValue::number(1)).sentences,
              QStringList{"No scene has been assigned to number 1."});
    EXPECT_TRUE(run(d, IntegrationValue::level(1)).result.isNone());
}

TEST_F(IntegrationsTransforms, PairsGiveTheirIdsAndNothingForNone)
{
    auto scenes = std::make_shared<ScenePairTransformDefinition>();
    // offId keeps its default, which counts as no scene, so the off input below yields none.
    scenes->onId = 3;
    EXPECT_EQ(run(scenes, IntegrationValue::onOff(true)).result, IntegrationValue::objectId(3));
    EXPECT_TRUE(run(scenes, IntegrationValue::onOff(false)).result.isNone());
    auto tags = std::make_shared<TagPairTransformDefinition>();
    tags->offId = 1;
    EXPECT_EQ(run(tags, IntegrationValue::onOff(false)).result, IntegrationValue::objectId(1));
    // The number 0 isn't taken for "off", although an offId is set.
    EXPECT_TRUE(run(tags, IntegrationValue::number(0)).result.isNone());
}

TEST_F(IntegrationsTransforms, SequentialAdvanceStartsFromTheTargetsCurrentId)
{
    auto d = std::make_shared<SceneAdvanceTransformDefinition>();
    d->content = SceneAdvanceTransformDefinition::Custom;
    d->ids = {10, 11, 12};
    // Pairs of current id and expected id: 11 moves on to 12, the last entry 12 wraps to 10, and
    // an id outside the list, such as 99 or 0xFFFFFFFF, starts at the first entry.
    const std::pair<uint32_t, uint32_t> steps[] = {{11, 12}, {12, 10}, {99, 10}, {0xFFFFFFFF, 10}};
    for (const auto &step : steps) {
        const Delivery out = run(d, IntegrationValue::onOff(true), IntegrationValue::objectId(step.first));
        EXPECT_EQ(out.result, IntegrationValue::objectId(step.second)) << step.first;
        EXPECT_EQ(out.sentences, QStringList({"Current.", "Selecting next scene."}));
    }
    // Where nothing can be selected, the answer is the object id 0xFFFFFFFF. That holds for an off
    // input, for a mode of 7 with several entries, and for an empty list.
    EXPECT_EQ(run(d, IntegrationValue::onOff(false)).result, IntegrationValue::objectId(0xFFFFFFFF));
    d->mode = 7;
    EXPECT_EQ(run(d, IntegrationValue::onOff(true), IntegrationValue::objectId(10)).result,
              IntegrationValue::objectId(0xFFFFFFFF));

    // One entry: that entry, whatever the mode, without a sentence.
    d->ids = {10};
    // The mode is still 7 from above, which yielded no scene with three entries. The missing
    // "Current." shows that a single entry is answered without reading the target.
    const Delivery single = run(d, IntegrationValue::onOff(true), IntegrationValue::objectId(10));
    EXPECT_EQ(single.result, IntegrationValue::objectId(10));
    EXPECT_TRUE(single.sentences.isEmpty());
    d->ids.clear();
    EXPECT_EQ(run(d, IntegrationValue::onOff(true)).result, IntegrationValue::objectId(0xFFFFFFFF));
}

TEST_F(IntegrationsTransforms, RandomAdvanceIsRepeatableForASeedAndNeverRepeatsTheCurrentId)
{
    auto d = std::make_shared<TagAdvanceTransformDefinition>();
    d->content = TagAdvanceTransformDefinition::Custom;
    d->mode = TagAdvanceTransformDefinition::Random;

    // Two entries: always the other one.
    d->ids = {1, 2};
    // Leaving out the current id 1 leaves 2 as the sole candidate, so the result is certain
    // whatever the seed.
    const Delivery two = run(d, IntegrationValue::onOff(true), IntegrationValue::objectId(1));
    EXPECT_EQ(two.result, IntegrationValue::objectId(2));
    EXPECT_EQ(two.sentences, QStringList({"Current.", "Selecting random tag."}));

    // Makes a new transform for each call, with the seed source set beforehand, and collects 20
    // draws. The target's current id stays 3 throughout, as the sink doesn't take over what it
    // receives, so two runs differ only if the random sequence does.
    auto sequence = [&](uint32_t seed) {
        // The seed is captured by value because the factory keeps this function beyond the call.
        factory.setSeedSource([seed] { return seed; });
        auto target = std::make_shared<RecordingSink>();
        target->current = IntegrationValue::objectId(3);
        const auto transform = factory.create(d, target);
        QStringList desc;
        for (int i = 0; i < 20; ++i)
            transform->apply(IntegrationValue::onOff(true), desc);
        std::vector<uint32_t> ids;
        for (const IntegrationValue &v : target->applied)
            ids.push_back(v.toObjectId());
        return ids;
    };
    d->ids = {1, 2, 3, 4, 5};
    EXPECT_EQ(sequence(42), sequence(42));

    // Lists up to six long, with and without a repeated entry, from every
    // current id and from one outside: the result is in the list and is
    // never the current id while another exists.
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        factory.setSeedSource([seed] { return seed; });
        for (size_t n = 2; n <= 6; ++n) {
            for (bool repeated : {false, true}) {
                d->ids.clear();
                for (uint32_t i = 0; i < n; ++i)
                    d->ids.push_back(100 + i);
                // The repeated entry puts 100 at both ends, for n = 3 as {100, 101, 102, 100}.
                // Excluding just one position of the current id would still allow 100 to follow
                // 100.
                if (repeated)
                    d->ids.push_back(100);
                auto target = std::make_shared<RecordingSink>();
                // One transform serves all current ids of a list, so its draws continue one random
                // sequence instead of restarting for each.
                const auto transform = factory.create(d, target);
                const std::set<uint32_t> members(d->ids.begin(), d->ids.end());
                // Starts at 99, which isn't in the list, then takes each member: for n = 3 that is
                // 99, 100, 101 and 102. As n is at least 2, there is always a different id to
                // choose.
                for (uint32_t current = 99; current < 100 + n; ++current) {
                    target->current = IntegrationValue::objectId(current);
                    QStringList desc;
                    transform->apply(IntegrationValue::onOff(true), desc);
                    // The sink keeps gathering across this loop, so the newest delivery is the
                    // last one.
                    const uint32_t result = target->applied.back().toObjectId();
                    EXPECT_TRUE(members.count(result)) << seed << " " << n << " " << current;
                    EXPECT_NE(result, current) << seed << " " << n << " " << current;
                }
            }
        }
    }
}

TEST_F(IntegrationsTransforms, NumberAndLevelLookupsNameWhatIsMissing)
{
    auto numbers = std::make_shared<SceneNumberTransformDefinition>();
    const Delivery emptyNumbers = run(numbers, IntegrationValue::objectId(1));
    EXPECT_EQ(emptyNumbers.sentences, QStringList{"The number lookup is empty."});
    // Stored numbers may be negative and are delivered unchanged.
    numbers->numbers[1] = -5;
    EXPECT_EQ(run(numbers, IntegrationValue::objectId(1)).result, IntegrationValue::number(-5));
    // The id 0xFFFFFFFF means no scene here: it yields none without a sentence, even though the
    // table has entries.
    const Delivery none = run(numbers, IntegrationValue::objectId(0xFFFFFFFF));
    EXPECT_TRUE(none.result.isNone());
    EXPECT_TRUE(none.sentences.isEmpty());
    // The table has an entry for 1, but a plain number isn't an object id and isn't looked up.
    EXPECT_TRUE(run(numbers, IntegrationValue::number(1)).result.isNone());

    auto levels = std::make_shared<TagFractionTransformDefinition>();
    EXPECT_EQ(run(levels, IntegrationValue::objectId(1)).sentences, QStringList{"The level lookup is empty."});
    // Entries are found by tag id, so 2 finds its level without entries for 0 and 1.
    levels->levels[2] = 0.25;
    EXPECT_EQ(run(levels, IntegrationValue::objectId(2)).result, IntegrationValue::level(0.25));
    EXPECT_TRUE(run(levels, IntegrationValue::onOff(true)).result.isNone());
}

// Lists read from the project: the space's scenes and the tag set's tags.
class IntegrationsTransformLists : public IntegrationsTest::Project
{
};

// The lists hold archive ids ordered by scene number. Scene 5 has number 1 and scene 4 has number
// 2, which gives {5, 4}. Scene 6 also has number 1 and is left out, as one scene stands for each
// number. The off scene 3 has number 5 and comes last when it is included.
TEST_F(IntegrationsTransformLists, AdvanceContentReadsTheSpacesScenesByNumberAndTheSetsTags)
{
    addSpace(0, 1, QStringLiteral("Lobby"));
    addScene(3, 5, QStringLiteral("Off"), 0, Scene::Off);
    addScene(4, 2, QStringLiteral("Two"), 0);
    addScene(5, 1, QStringLiteral("One"), 0);
    addScene(6, 1, QStringLiteral("Also one"), 0);
    addTag(0, QStringLiteral("A"));
    addTag(1, QStringLiteral("B"));
    addTag(2, QStringLiteral("C"));
    // The tags are deliberately not in ascending order, so the final check can tell the set's own
    // order from a sorted one.
    addTagSet<OccupancyTagSet>(0, QStringLiteral("Presence"), {2, 0, 1});
    open();

    const auto target = integration->findSink(sceneKey(0));
    ASSERT_TRUE(target);
    auto scenes = std::make_shared<SceneAdvanceTransformDefinition>();
    // A custom id that names no scene in the project. It must not appear while the content is read
    // from the space, and must come through unchanged once the content is Custom.
    scenes->ids = {77};
    scenes->content = SceneAdvanceTransformDefinition::AllScenesExceptOff;
    auto made = std::dynamic_pointer_cast<AdvanceTransform>(integration->transformFactory().create(scenes, target));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ids(), (std::vector<uint32_t>{5, 4}));
    // Each change of content needs a new transform, since the test reads the list from the one
    // just made.
    scenes->content = SceneAdvanceTransformDefinition::AllScenes;
    made = std::dynamic_pointer_cast<AdvanceTransform>(integration->transformFactory().create(scenes, target));
    EXPECT_EQ(made->ids(), (std::vector<uint32_t>{5, 4, 3}));
    scenes->content = SceneAdvanceTransformDefinition::Custom;
    made = std::dynamic_pointer_cast<AdvanceTransform>(integration->transformFactory().create(scenes, target));
    EXPECT_EQ(made->ids(), (std::vector<uint32_t>{77}));

    // The content is left at its default, which reads the tags from the set behind the target's
    // key.
    auto tagList = std::make_shared<TagAdvanceTransformDefinition>();
    made = std::dynamic_pointer_cast<AdvanceTransform>(
        integration->transformFactory().create(tagList, integration->findSink(tagKey(0))));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ids(), (std::vector<uint32_t>{2, 0, 1}));
}

} // namespace
