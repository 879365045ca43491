// Scenes renumbered, copied into another space and deleted as a programmer
// goes about it, with undo between: the numbers the usage tracker keeps and
// the scenes each space lists stay true to the project after every step.

#include "scene_test_support.h"

#include "orbisk/commands/scene_commands.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "tarnix_core/tarnix_app/tests/command_test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace CommandsTestSupport;
using Archive::ObjectId;

namespace {

class SceneNumbersAndCopies : public SceneProject
{
protected:
    bool renumber(ObjectId sceneId, quint32 number)
    {
        return CommandTestSupport::push(
            stack, std::make_unique<SetSceneNumberCommand>(sceneId, number, QStringLiteral("Set Scene Number")));
    }
    quint32 numberOf(ObjectId sceneId) const { return scene(sceneId)->id.number(); }
    bool numberFree(quint32 number) const
    {
        return UsageTracker::isUserNumberFree(Scene::ARRAY_ID, number, Archive::INVALID_OBJECT, db);
    }
    bool listedIn(ObjectId space, ObjectId sceneId) const
    {
        return UsageTracker::scenesInSpace(space, db).testBit(quint32(sceneId));
    }
};

TEST_F(SceneNumbersAndCopies, RenumberingRefusesTakenNumbersAndUndoGivesTheOldOneBack)
{
    const ObjectId first = staticScene(), second = staticScene(), third = staticScene();
    ASSERT_EQ(numberOf(first), 1u);
    ASSERT_EQ(numberOf(second), 2u);
    ASSERT_EQ(numberOf(third), 3u);

    EXPECT_FALSE(renumber(second, 3)) << "the third holds 3";
    EXPECT_FALSE(renumber(second, 2)) << "no change";
    EXPECT_EQ(numberOf(second), 2u);
    EXPECT_EQ(numberOf(third), 3u);

    ASSERT_TRUE(renumber(second, 7));
    EXPECT_EQ(numberOf(second), 7u);
    EXPECT_TRUE(numberFree(2));
    EXPECT_FALSE(numberFree(7));
    EXPECT_FALSE(renumber(first, 7));
    stack.undo();
    EXPECT_EQ(numberOf(second), 2u);
    EXPECT_FALSE(numberFree(2));
    EXPECT_TRUE(numberFree(7));
    ASSERT_TRUE(renumber(first, 7)) << "given back by the undo";
    stack.undo();
    stack.redo();
    EXPECT_EQ(numberOf(first), 7u);
    EXPECT_TRUE(numberFree(1));

    // Every space's Off scene goes without a number, and no scene takes
    // the number that stands for none.
    const ObjectId off = offScene();
    EXPECT_FALSE(renumber(off, 9));
    EXPECT_EQ(numberOf(off), 0u);
    EXPECT_TRUE(numberFree(9));
    EXPECT_FALSE(renumber(third, 0));
    EXPECT_EQ(numberOf(third), 3u);

    // The gap left by the renumbered scene is taken by no other scene's
    // copy while a number stays taken.
    auto copy = std::make_unique<CopySceneCommand>(third, at(40, 40), nullptr);
    CopySceneCommand *copied = copy.get();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(copy)));
    const quint32 copyNumber = numberOf(ObjectId(copied->sceneId()));
    for (const ObjectId other : {first, second, third})
        EXPECT_NE(copyNumber, numberOf(other));
}

TEST_F(SceneNumbersAndCopies, ADeletedSceneBroughtBackKeepsItsNumber)
{
    const ObjectId first = staticScene(), second = staticScene();
    const ObjectId moving = dynamicScene();
    const quint32 secondNumber = numberOf(second), movingNumber = numberOf(moving);
    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<DeleteSceneCommand>(sceneSet({second, moving}), nullptr)));
    EXPECT_TRUE(numberFree(secondNumber));
    EXPECT_TRUE(numberFree(movingNumber));
    EXPECT_FALSE(listedIn(spaces[0], second));
    stack.undo();
    ASSERT_TRUE(scene(second));
    EXPECT_EQ(numberOf(second), secondNumber);
    EXPECT_FALSE(numberFree(secondNumber));
    EXPECT_FALSE(numberFree(movingNumber));
    EXPECT_TRUE(listedIn(spaces[0], second));
    EXPECT_FALSE(renumber(first, secondNumber)) << "the scene brought back holds it";
    EXPECT_FALSE(renumber(first, movingNumber));
    stack.redo();
    EXPECT_TRUE(renumber(first, secondNumber)) << "free again once deleted again";
}

// A copy placed in the other space belongs to that space alone and owns
// its own content; undoing it leaves both spaces as they were.
TEST_F(SceneNumbersAndCopies, ACopyIntoAnotherSpaceBelongsThere)
{
    const ObjectId still = staticScene(250);
    const ObjectId moving = dynamicScene(150);
    for (const ObjectId source : {still, moving}) {
        SCOPED_TRACE(source == still ? "static" : "dynamic");
        auto copy = std::make_unique<CopySceneCommand>(source, at(70, 80, spaces[1]), nullptr);
        CopySceneCommand *copied = copy.get();
        ASSERT_TRUE(CommandTestSupport::push(stack, std::move(copy)));
        const ObjectId twin = ObjectId(copied->sceneId());
        EXPECT_EQ(scene(twin)->location.spaceId, quint32(spaces[1]));
        EXPECT_EQ(scene(twin)->location.position, QPointF(70, 80));
        EXPECT_TRUE(listedIn(spaces[1], twin));
        EXPECT_FALSE(listedIn(spaces[0], twin));
        EXPECT_TRUE(listedIn(spaces[0], source));
        EXPECT_NE(scene(twin)->contentId, scene(source)->contentId);
        EXPECT_EQ(selectedScenes(), sceneSet({twin}));

        // The copy's fade is its own.
        ASSERT_TRUE(CommandTestSupport::push(
            stack, std::make_unique<SetSceneFadeTimeCommand>(sceneSet({twin}), std::chrono::milliseconds(4000))));
        if (source == still) {
            EXPECT_EQ(staticSceneOf(twin)->look.fadeTime(), 400);
            EXPECT_EQ(staticSceneOf(still)->look.fadeTime(), 250);
        } else {
            EXPECT_EQ(*LumekOperations::dynamicSceneFadeTime(*timelineOf(twin)), 4000u);
            EXPECT_EQ(*LumekOperations::dynamicSceneFadeTime(*timelineOf(moving)), 1500u);
        }
        const quint32 twinNumber = numberOf(twin);
        stack.undo();
        stack.undo();
        EXPECT_FALSE(scene(twin));
        EXPECT_FALSE(listedIn(spaces[1], twin));
        EXPECT_TRUE(numberFree(twinNumber));
    }
}

} // namespace

// The numbers of the scenes' timelines through deletion, undo and copies: a
// timeline brought back holds its number again, so a new one never shares
// it, and a deleted or undone copy's number is free again.
TEST_F(SceneNumbersAndCopies, TimelineNumbersStayUniqueThroughDeletionUndoAndCopies)
{
    const auto numberOfTimeline = [&](ObjectId sceneId) { return timelineOf(sceneId)->userId().number(); };
    const auto timelineNumberFree = [&](quint32 number) {
        return UsageTracker::isUserNumberFree(Timeline::ARRAY_ID, number, Archive::INVALID_OBJECT, db);
    };
    const auto distinct = [&](std::initializer_list<ObjectId> scenes) {
        std::set<quint32> numbers;
        for (const ObjectId s : scenes)
            numbers.insert(numberOfTimeline(s));
        return numbers.size() == scenes.size();
    };
    const ObjectId first = dynamicScene(), second = dynamicScene();
    const quint32 firstNumber = numberOfTimeline(first);
    ASSERT_TRUE(distinct({first, second}));

    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<DeleteSceneCommand>(sceneSet({first}), nullptr)));
    EXPECT_TRUE(timelineNumberFree(firstNumber));
    stack.undo();
    ASSERT_TRUE(scene(first));
    EXPECT_EQ(numberOfTimeline(first), firstNumber);
    EXPECT_FALSE(timelineNumberFree(firstNumber)) << "the timeline brought back holds its number";
    const ObjectId third = dynamicScene();
    EXPECT_TRUE(distinct({first, second, third}));

    auto copy = std::make_unique<CopySceneCommand>(second, at(70, 80, spaces[0]), nullptr);
    CopySceneCommand *copied = copy.get();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(copy)));
    const ObjectId twin = ObjectId(copied->sceneId());
    EXPECT_TRUE(distinct({first, second, third, twin}));
    const quint32 twinNumber = numberOfTimeline(twin);
    stack.undo();
    EXPECT_TRUE(timelineNumberFree(twinNumber)) << "an undone copy's number is free";
    stack.redo();
    EXPECT_EQ(numberOfTimeline(twin), twinNumber);
    EXPECT_FALSE(timelineNumberFree(twinNumber));
    EXPECT_TRUE(distinct({first, second, third, twin}));
}
