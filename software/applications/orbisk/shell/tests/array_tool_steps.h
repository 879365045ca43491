#pragma once

// The array tool of the whole engine reached as a designer reaches it: from
// a fixture model of the library being painted on the plan.

#include "editing_while_simulated_fixture.h"

#include "orbisk/commands/operations/fixture_array_tool.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/widgets/plan/fixture_painter.h"

#include "lx_objects/fixture_instance.h"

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
