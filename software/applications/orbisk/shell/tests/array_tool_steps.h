#pragma once

// The array tool of the whole engine reached as a designer reaches it: from
// a fixture model of the library being painted on the plan.

#include "editing_while_simulated_fixture.h"

#include "orbisk/commands/operations/fixture_array_tool.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/widgets/plan/array_creation_tool.h"
#include "orbisk/widgets/plan/array_creation_tool_undo_framework.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/states/lumek_state.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "lx_objects/fixture_instance.h"

#include <QUndoGroup>
#include <QUndoStack>

#include <algorithm>
#include <map>
#include <vector>

namespace editing_while_simulated {

// The project's model of the key put into the engine's fixture library,
// as a real project's models are there; whether the project had it.
inline bool addToTheLibrary(LumekAppEngine *engine, const FixtureModelKey &key, uint32_t db)
{
    const auto model = Archive::getObject<FixtureModel>(UsageTracker::fixtureModelForKey(key.word(), db), db);
    if (!model)
        return false;
    engine->fixtureLibrary()->addModel(*model, FixtureLibrary::UserSource, QString());
    return true;
}

class ArrayToolSteps : public EditingWhileSimulated
{
protected:
    ArrayCreationToolPropertyModel *array() const { return engine()->arrayCreationToolPropertyModel(); }
    bool inState(const char *name) const
    {
        return engine()->stateMachine()->state(QString::fromLatin1(name))->active();
    }
    // The project's dimmer painted from the library, where the array takes
    // the footprint of a model from.
    void paintTheDimmerFromTheLibrary()
    {
        ASSERT_TRUE(addToTheLibrary(engine(), dimmerKey, db));
        engine()->fixturePainter()->paintFromLibrary(dimmerKey, false);
        flushQueuedCalls(engine()->stateMachine());
        ASSERT_TRUE(inState("SingleFixturePainter"));
    }
    ArrayCreationToolUndoFramework *framework() const
    {
        return engine()->planScene()->arrayCreationTool()->undoFramework();
    }
    CommittableState *arrayState() const
    {
        return qobject_cast<CommittableState *>(engine()->stateMachine()->state(QStringLiteral("FixtureArrayPainter")));
    }
    // The library's dimmer painted, a press on the hall at the given plan
    // point dragged away and let go at once: the array tool opens with one
    // dimmer there and its first step on its own history. The painter comes
    // back with the shape of the last array; a rectangle is asked for after.
    void openTheToolAt(const QPointF &planPoint)
    {
        paintTheDimmerFromTheLibrary();
        if (HasFatalFailure())
            return;
        engine()->fixturePainter()->moveTo(planPoint, Qt::NoModifier);
        engine()->selectionManager()->setActiveSpace(hall);
        engine()->stateMachine()->postEvent(new ActivateFixtureArrayPainterEvent);
        flushQueuedCalls(engine()->stateMachine());
        engine()->planScene()->arrayCreationTool()->startAt(qint32(hall));
        engine()->planScene()->arrayCreationTool()->endInitialDrag();
        ASSERT_TRUE(inState("FixtureArrayPainter"));
        ASSERT_EQ(framework()->stack()->count(), 1);
        if (array()->value(FixtureArrayTool::ShapeProperty).toInt() != 0) {
            ASSERT_TRUE(array()->setValue(FixtureArrayTool::ShapeProperty, 0));
            flushQueuedCalls(engine()->stateMachine());
        }
        ASSERT_TRUE(inState("RectangularFixtureArrayPainter"));
        ASSERT_EQ(engine()->undoManager()->group()->activeStack(), framework()->stack());
    }

    // Each property as one edit of the panel; the tool keeps some settings
    // of the last array, so a value may already be held. The number of
    // edits that changed something.
    int set(const std::vector<std::pair<int, QVariant>> &values)
    {
        int changed = 0;
        for (const auto &[id, value] : values) {
            if (array()->value(id) == value)
                continue;
            EXPECT_TRUE(array()->setValue(id, value)) << "property " << id;
            flushQueuedCalls(engine()->stateMachine());
            ++changed;
        }
        return changed;
    }

    void commit()
    {
        arrayState()->commitAction()->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }

    struct Made
    {
        quint32 fixture;
        quint32 instanceId;
        FixtureInstance instance;
    };
    // The fixtures numbered from the given number on, by number.
    std::vector<Made> madeFrom(quint32 firstNumber) const
    {
        std::map<quint32, Made> byNumber;
        for (auto instances = Archive::objects<FixtureInstance>(db); instances.next();) {
            const auto fixture = Archive::getObject<Fixture>(instances->fixture, db);
            if (fixture && fixture->userObjectId().number() >= firstNumber)
                byNumber.emplace(fixture->userObjectId().number(),
                                 Made{instances->fixture, quint32(instances->objectId()), **instances});
        }
        std::vector<Made> made;
        for (const auto &entry : byNumber)
            made.push_back(entry.second);
        return made;
    }
    quint32 highestNumber() const
    {
        quint32 highest = 0;
        for (auto fixtures = Archive::objects<Fixture>(db); fixtures.next();)
            highest = std::max(highest, fixtures->userObjectId().number());
        return highest;
    }
};

} // namespace editing_while_simulated
