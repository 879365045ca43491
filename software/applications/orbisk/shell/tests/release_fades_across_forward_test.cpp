// A scene released by a trigger on a scheduled start, with the user
// skipping through the day with Forward: the fade runs from the scheduled
// moment, however quickly the presses follow one another.

#include "project_triggers_fixture.h"

#include <string>

namespace scheduled_days {

class ReleaseFadesAcrossForward : public ProjectTriggers
{
};

// Glow (75 %) plays from start-up; Bright's scheduled start at 12:01
// releases it over 20 s, by the Release Scene action or by a script. Ten
// seconds on the fade is half way (38 %) whether or not anything was read
// at 12:01, and over by 12:01:30.
TEST_F(ReleaseFadesAcrossForward, TheFadeRunsFromTheScheduledStart)
{
    const ObjectId script = addScript(1, QStringLiteral("get_scene(%1):release(20)").arg(numberOf(glow)));
    const struct
    {
        const char *name;
        ActionSetup release;
        bool readAtStart;
    } cases[] = {
        {"the action, read at the start", releaseScene(contentOf(glow), 2000), true},
        {"the action, straight through", releaseScene(contentOf(glow), 2000), false},
        {"a script, straight through", runScript(script), false},
    };
    addTrigger({1, Startup, 0, {startScene(contentOf(glow))}});
    const ObjectId releasing = addTrigger({2, SceneStart, quint32(contentOf(bright)), {cases[0].release}});
    schedule(bright, QDate(2026, 3, 23), {QTime(12, 1), {}, 3600, {}, {}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectId action = addAction(c.release);
        editTrigger(releasing, [&](Trigger &t) { t.actionIds = {quint32(action)}; });
        reopen();
        setClock(QDate(2026, 3, 23), QTime(12, 0, 30));
        play();
        expectDimmers(0, 75, "Glow from start-up");
        forwardTo(QTime(12, 1));
        if (c.readAtStart)
            expectDimmers(100, 75, "Bright's start", 2);
        forward();
        expectDimmers(100, 38, "ten seconds into Glow's release", 2);
        forwardTo(QTime(12, 1, 30));
        expectDimmers(100, 0, "Glow released");
        stop();
    }
}

} // namespace scheduled_days
