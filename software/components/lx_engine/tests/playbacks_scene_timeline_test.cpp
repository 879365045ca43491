/*
 * Runs static scenes, timelines and bare look builds on the shared playback engine and checks
 * elements, outputs and reported events against hand-worked values. A test stores its fixtures,
 * looks and timelines first, then calls load(), which hooks up the recorders and reloads the
 * engine from the project. It then asks the engine for a playback, starts it and steps frames with
 * runTo(), where one tick is a hundredth of a second. Others build a look on a local TimedPlayback
 * with no stored content behind it. The engine outlives each test, so the settings a test changes
 * have to be put back.
 */
#include "playback_project.h"

#include "lx_engine/playback/look_template.h"
#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playel_dali.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/programming/built_in_curve_sets.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace {

// One call to queueEvent, kept as a plain value so that a whole event can be compared in a single
// expectation.
struct PlaybacksEvent
{
    uint32_t kind;
    int32_t id;
    int32_t value;
    int64_t time;
    bool operator==(const PlaybacksEvent &o) const
    {
        return std::tie(kind, id, value, time) == std::tie(o.kind, o.id, o.value, o.time);
    }
};

// Lets a failed expectation print the event's four numbers instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const PlaybacksEvent &e)
{
    return out << "(" << e.kind << "," << e.id << "," << e.value << "," << e.time << ")";
}

// Stands in for the engine's trigger manager and appends each event to a log in the order it
// arrives, so tests can check order as well as content. The engine owns this object while the test
// needs the log, so the log is shared: it stays readable after the engine has dropped the manager.
class PlaybacksRecordingTriggers : public AbstractTriggerManager
{
public:
    explicit PlaybacksRecordingTriggers(std::shared_ptr<std::vector<PlaybacksEvent>> log) : m_log(std::move(log)) {}
    void queueEvent(uint32_t kind, int32_t objectId, int32_t value, int64_t time) override
    {
        m_log->push_back({kind, objectId, value, time});
    }

private:
    std::shared_ptr<std::vector<PlaybacksEvent>> m_log;
};

// One level for one function of one fixel. The fade goes into the first time; a delay is not a
// parameter here, and tests that need one set the second time on the result. The order becomes the
// source index, which the build later uses in the element's key.
Lkel playbacksLevel(quint16 fixel, quint8 function, quint16 value, int fade = 0, quint16 order = 0)
{
    Lkel e(function, value);
    e.setFixelId(fixel);
    e.setFirstTime(fade);
    e.setSourceIndex(order);
    e.setSourceFlags(1);
    return e;
}

// The common ground of the tests: a project with default curves, paths and effect tables, makers
// for fixtures, scenes and timelines, and frame control over the shared engine. Content has to be
// stored before load(), because the engine reads it there; a playback fetched from the engine is
// asked for again after each load().
class PlaybacksShow : public PlaybackTest::Project
{
protected:
    void SetUp() override
    {
        PlaybackTest::Project::SetUp();
        Archive::EditTransaction edit(db);
        ensureDefaultDimmerCurves(db);
        ensureDefaultCrossfadePaths(db);
        ensureDefaultFxTables(db);
        edit.commit();
        events = std::make_shared<std::vector<PlaybacksEvent>>();
    }
    void TearDown() override
    {
        // The driver works on the engine, so it goes before the engine is unloaded.
        driver.reset();
        engine().unload();
        // The factories set by load() hold a lambda that captures this fixture object, so leaving
        // them in the shared engine would leave it with a dangling pointer for the next test. The
        // trigger manager and live inputs are likewise taken back out.
        engine().setFactories(PlaybackEngine::standardFactories());
        engine().setTriggerManager(nullptr);
        engine().setLiveInputs(nullptr);
        // Start mode 0 again, since the timecode test switches it to 1 and the engine would carry
        // that into later tests.
        PlaybackCommand mode(PlaybackCommand::SetTimelineStartMode);
        mode.setWords(0, 0);
        engine().executeCommand(mode);
        PlaybackTest::Project::TearDown();
    }

    static PlaybackEngine &engine() { return PlaybackEngine::instance(); }

    // A fixture of `count` elements, each with 8-bit intensity, cyan, magenta
    // and yellow; answers the element ids.
    QVector<quint32> fixture(int count, bool dali = false, const std::function<void(FixtureModel &)> &adjust = {})
    {
        // The model is stored first because the fixture refers to it by id. The element ids are
        // read from the fixture once setFixtureModel has given it the model, and they are the
        // fixel ids that looks, masks and element lookups use.
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Model");
        model->spec.geometry.clear();
        for (int i = 0; i < count; ++i) {
            model->spec.geometry.append({i * 65536, 0});
            FixtureModelElement element;
            element.index = quint16(i);
            // Functions 0 to 3 sit on consecutive byte offsets and default to 0, so a fixel that
            // falls back to its defaults reads 0 on each of them.
            for (quint32 f = 0; f <= 3; ++f) {
                Parameter p;
                p.type = Parameter::Ltp8;
                p.offset = quint16(f);
                p.defaultValue = f == 0 ? 0 : 0;
                ParamRange all;
                all.low = 0;
                all.high = 255;
                p.ranges.append(all);
                element.parameters.insert(f, p);
            }
            element.patchPoints.append(PatchPointData{0, 4});
            if (dali)
                element.flags = FixtureModelElement::Dali;
            model->elements.append(element);
        }
        // Called when the elements are complete and before the model is stored, so a test can
        // remove or add channels or set flags and have the fixture built from the changed model.
        if (adjust)
            adjust(*model);
        const Archive::ObjectId modelId = add(34, model);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        auto *f = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(f, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
        f->setFixtureModel(modelId, db);
        if (dali)
            f->setDaliColourKind(0);
        const QVector<quint32> ids = f->elementIds();
        edit.commit();
        return ids;
    }

    // Two elements; the one at hueIndex a hue-table element with a table for
    // function 5, and that function's channel when withChannel.
    QVector<quint32> hueTableFixture(int hueIndex, bool withChannel)
    {
        return fixture(2, false, [hueIndex, withChannel](FixtureModel &model) {
            FixtureModelElement &element = model.elements[hueIndex];
            element.flags = FixtureModelElement::HueTableElement;
            // The channel for function 5 is a copy of the intensity parameter, so it has the same
            // range, default and offset. Without it the element is still marked as a hue-table
            // element but has no channel for the table's function.
            if (withChannel)
                element.parameters.insert(5, element.parameters[0]);
            HueTable table;
            table.functionId = 5;
            model.hueTables.append(table);
        });
    }

    // The look built once by a playback of its own, from its template or
    // without one; check reads the elements before they go.
    void buildOnce(const Look &look, bool templated, const std::function<void()> &check)
    {
        LookTemplate prepared;
        TimedPlayback live(1);
        live.step(engine().clock());
        // INT_MAX as the fade means the look's own times apply. The template starts out empty and
        // lives only for this one build, so the templated and the plain route can be compared on
        // equal terms.
        live.buildLook(look, 0, 0, INT_MAX, true, false, templated ? &prepared : nullptr);
        check();
        // The playback is a local, and its elements are dropped here so that the next build on the
        // same fixels starts without them. This is why the expectations have to run inside check.
        engine().dropFromElements(&live);
    }

    Archive::ObjectId scene(const Look &look, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        auto *s = new StaticScene;
        s->look = look;
        return add(StaticScene::ARRAY_ID, s, id);
    }

    // Cues at the times with the looks; the timeline of the same id carries the flags.
    Archive::ObjectId timeline(const std::vector<std::pair<qint32, Look>> &cues, quint32 flags = 0,
                               std::vector<std::vector<CueMacro>> macros = {})
    {
        auto *cuelist = new Cuelist;
        for (size_t i = 0; i < cues.size(); ++i) {
            // Cues are appended, so the list passed in should be in time order; the returned index
            // is used to fill the cue just inserted. The macro list may be shorter than the cue
            // list, and the cues beyond it get no macros.
            const size_t at = cuelist->insertCue(cuelist->cues().size(), cues[i].first);
            cuelist->cueAt(at).look = cues[i].second;
            if (i < macros.size())
                cuelist->cueAt(at).macros = macros[i];
        }
        // The timeline is stored under the cuelist's id. The tests rely on this pairing: they look
        // the playback up by the cuelist's id and expect a TimelinePlayback, with the option flags
        // taken from the timeline.
        const Archive::ObjectId id = add(Cuelist::ARRAY_ID, cuelist);
        auto *t = new Timeline;
        t->options().optionFlags = flags;
        add(Timeline::ARRAY_ID, t, id);
        return id;
    }

    void load()
    {
        // The factories and the trigger manager are set before the reload, so that what the reload
        // creates already works with them. DALI frames end up in the dali vector and events in the
        // log instead of going to real outputs.
        engine().setFactories(standardPlaybackFactories([this](const DaliAddress &a) { dali.push_back(a); }));
        engine().setTriggerManager(std::make_unique<PlaybacksRecordingTriggers>(events));
        engine().reload(QString(), false);
        engine().resume();
        driver = std::make_unique<EngineFrameDriver>(engine());
        // Earlier tests leave the shared engine's clock anywhere: start at 0.
        driver->runFrame(BASE_TICK * 10);
        // Shifting by minus the current clock makes it 0 at driver time BASE_TICK. From then on
        // runTo(n) puts the engine clock at n, as long as nobody pauses, shifts or changes the
        // rate of the clock.
        engine().shiftClock(-engine().clock());
    }

    // One frame at this engine clock, in hundredths.
    void runTo(int64_t clock) { driver->runFrame(uint64_t(BASE_TICK + clock) * 10); }

    // The driver time that stands for clock 0 after load(). The offset is the same in load() and
    // runTo(), which is what keeps the two time scales aligned.
    static constexpr int64_t BASE_TICK = 100000;

    // Null when the engine has no playback for the id or it is of another type, so tests assert on
    // the result before using it where that matters.
    StaticScenePlayback *scenePlayback(Archive::ObjectId id)
    {
        return dynamic_cast<StaticScenePlayback *>(engine().staticScenePlayback(id));
    }
    TimelinePlayback *timelinePlayback(Archive::ObjectId id)
    {
        return dynamic_cast<TimelinePlayback *>(engine().cuelistPlayback(id));
    }
    PlayFixElement *element(quint32 id) { return dynamic_cast<PlayFixElement *>(engine().element(id)); }
    // The element with the highest layer for this function, or null when the fixel or the function
    // does not exist or holds none. On equal layers the later one in the list wins because of the
    // >= comparison. Each further build by a playback raises the layer, so this is the element of
    // its newest build.
    const PlayEl *lastElement(quint32 fixel, quint32 function)
    {
        PlayFixElement *e = element(fixel);
        PlayParam *p = e ? e->param(function) : nullptr;
        const PlayEl *newest = nullptr;
        if (p)
            for (const auto &e : p->elements())
                if (!newest || e->layer() >= newest->layer())
                    newest = e.get();
        return newest;
    }
    // A missing fixel or function counts as 0, the same as a function nothing plays on, so a count
    // of 0 does not prove that the channel exists.
    size_t elementCount(quint32 fixel, quint32 function)
    {
        PlayFixElement *e = element(fixel);
        PlayParam *p = e ? e->param(function) : nullptr;
        return p ? p->elements().size() : 0;
    }

    // Shared with the recording trigger manager that load() hands to the engine.
    std::shared_ptr<std::vector<PlaybacksEvent>> events;
    std::vector<DaliAddress> dali;
    std::unique_ptr<EngineFrameDriver> driver;
};

} // namespace

// Follows a scene through start, build, release and a second release. The start only marks the
// scene active and reports it; the elements appear with the next frame, when the position has
// moved past 0.
TEST_F(PlaybacksShow, StaticSceneBuildsOnTheFirstFrameAfterItsStartAndReports)
{
    const QVector<quint32> fixels = fixture(1);
    Look look;
    look.appendElement(playbacksLevel(quint16(fixels[0]), 0, 200, 0));
    const Archive::ObjectId id = scene(look);
    load();
    runTo(100);
    StaticScenePlayback *playback = scenePlayback(id);
    ASSERT_NE(playback, nullptr);

    playback->startScene(engine().clock(), INT_MAX, true);
    EXPECT_TRUE(playback->isActive());
    EXPECT_FALSE(playback->isBuilt()) << "position 0 builds nothing";
    EXPECT_EQ(elementCount(fixels[0], 0), 0u);
    ASSERT_EQ(events->size(), 1u);
    // The event carries the clock at the start, 100, not the time of the frame that builds the
    // scene.
    EXPECT_EQ(events->back(), (PlaybacksEvent{PlaybackTriggerKind::StaticSceneStarted, int32_t(id), 0, 100}));

    runTo(106);
    EXPECT_TRUE(playback->isBuilt());
    EXPECT_EQ(elementCount(fixels[0], 0), 1u);
    // The frame at 106 builds the look and the level is read one frame later.
    runTo(112);
    EXPECT_EQ(element(fixels[0])->param(0)->output(), 200);

    playback->releaseAt(engine().clock(), 0);
    EXPECT_FALSE(playback->isActive());
    // A release ends the active state at once, but the scene still counts as started, because its
    // elements have yet to leave the stage during the following frames.
    EXPECT_TRUE(playback->isStarted());
    EXPECT_EQ(events->back().kind, PlaybackTriggerKind::StaticSceneReleased);

    // Released, not built, not on stage: a second release reports nothing.
    runTo(130);
    runTo(136);
    const size_t before = events->size();
    playback->releaseAt(engine().clock(), 0);
    EXPECT_EQ(events->size(), before);
}

// Clock and position are tied together by the rate: each change has to take the position reached
// so far as its new base, or the timeline would jump. The cues are empty, since only the time
// arithmetic matters here.
TEST_F(PlaybacksShow, RateChangesKeepThePositionAndSeeksMoveIt)
{
    Look look;
    const Archive::ObjectId id = timeline({{0, look}, {1000, look}});
    load();
    runTo(100);
    TimelinePlayback *playback = timelinePlayback(id);
    ASSERT_NE(playback, nullptr);
    playback->startTimeline(100, 0);
    runTo(200);
    EXPECT_EQ(playback->position(), 100);
    // The inverse of positionAt: position 100 falls on clock 200, because the timeline started at
    // clock 100 and runs at rate 1.0.
    EXPECT_EQ(playback->timeAt(100), 200);

    // Rates are 16.16 fixed point, so 0x20000 is 2.0. From clock 200 to 250 the position moves 50
    // * 2 = 100, from 100 to 200; after the change back to 1.0 the next 50 ticks add only 50.
    playback->setRate(0x20000);
    EXPECT_EQ(playback->positionAt(200), 100) << "no jump at the change";
    runTo(250);
    EXPECT_EQ(playback->position(), 200);
    playback->setRate(0x10000);
    runTo(300);
    EXPECT_EQ(playback->position(), 250) << "back at 1.0 the position stays continuous";

    // The argument is a fraction of the length in 16.16: 0x8000 is one half, and half of the 1000
    // long timeline is 500.
    playback->setPosition(0x8000);
    EXPECT_EQ(playback->loopPosition(), 500);
    playback->setPaused(true);
    runTo(400);
    EXPECT_EQ(playback->loopPosition(), 500) << "paused";
    // The pause covers clock 300 to 400. Resuming has to leave those 100 ticks out, so 50 ticks
    // later the position is 550 and not 650.
    playback->setPaused(false);
    runTo(450);
    EXPECT_EQ(playback->loopPosition(), 550);

    // A timeline on the time of day takes no rate.
    Timeline onDayClock;
    onDayClock.options().sourceBus = 1;
    TimelinePlayback dayClock(Archive::getObject<Cuelist>(id, 0));
    // The settings are given straight to a playback of its own, so the stored timeline keeps its
    // normal source. The rate set afterwards is ignored and stays 1.0.
    dayClock.takeSettings(onDayClock);
    dayClock.setRate(0x20000);
    EXPECT_EQ(dayClock.rate(), 0x10000);
}

// A start fade of 500 covers the first cue and is still running when the second cue comes at 100,
// with 400 left. That remainder is compared with the second look's fade time: 400 is longer than
// 200 and replaces the level's own fade, but it is shorter than 450, so there the level keeps its
// own 30.
TEST_F(PlaybacksShow, StartFadeSpansTheFirstCuesWhileItOutlastsTheirFades)
{
    const QVector<quint32> fixels = fixture(1);
    for (int nextFade : {200, 450}) {
        SCOPED_TRACE(nextFade);
        Look first, second;
        first.appendElement(playbacksLevel(quint16(fixels[0]), 0, 100, 30));
        second.appendElement(playbacksLevel(quint16(fixels[0]), 0, 200, 30));
        second.setFadeTime(nextFade);
        // The empty cue at 5000 keeps the timeline from reaching its end during the test, which
        // would bring the end handling into play.
        const Archive::ObjectId id = timeline({{0, first}, {100, second}, {5000, Look()}});
        load();
        runTo(100);
        TimelinePlayback *playback = timelinePlayback(id);
        playback->startTimeline(100, 500);
        runTo(106);
        ASSERT_NE(lastElement(fixels[0], 0), nullptr);
        EXPECT_EQ(lastElement(fixels[0], 0)->fadeTime(), 500);
        runTo(202);
        EXPECT_EQ(playback->currentCue(), 1);
        ASSERT_NE(lastElement(fixels[0], 0), nullptr);
        // The expected remainder is 400 although the frame runs at position 102: it is counted
        // from the cue's own time of 100, so a late frame does not shorten the fade.
        EXPECT_EQ(lastElement(fixels[0], 0)->fadeTime(), nextFade == 200 ? 400 : 30);
        // Each case stops its playback, drops the driver and unloads, so the next load() starts
        // without anything left on the fixel from the case before.
        playback->stop();
        driver.reset();
        engine().unload();
    }
}

// One timeline with two cues is run 30 ticks past its last cue under different option flags. In
// each case it stops running and reports its end; the flags decide whether the last look is built,
// whether the playback stays active and therefore which level is left on the fixture.
TEST_F(PlaybacksShow, EndHandlingByFlags)
{
    const QVector<quint32> fixels = fixture(1);
    Look a, b;
    a.appendElement(playbacksLevel(quint16(fixels[0]), 0, 100));
    b.appendElement(playbacksLevel(quint16(fixels[0]), 0, 200));
    b.setFadeTime(0);
    struct Case
    {
        quint32 flags;
        bool active;
        bool released;
        uint16_t output;
    };
    const Case cases[] = {
        {0x00, false, true, 0},   // the last cue is built, then released
        {0x20, true, false, 200}, // hold at the end
        {0x02, true, false, 100}, // the last cue only fires its events
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        const Archive::ObjectId id = timeline({{0, a}, {100, b}}, c.flags, {{}, {CueMacro(2, 77)}});
        load();
        runTo(100);
        events->clear();
        TimelinePlayback *playback = timelinePlayback(id);
        playback->startTimeline(100, 0);
        runTo(106);
        // The frame jumps from position 6 to 130, over the last cue at 100. The events must still
        // carry the cue's own time and the overshoot rather than depend on a frame landing on the
        // cue.
        runTo(230);
        EXPECT_EQ(playback->isActive(), c.active);
        EXPECT_FALSE(playback->isRunning());
        std::vector<uint32_t> kinds;
        for (const PlaybacksEvent &e : *events)
            kinds.push_back(e.kind);
        // The order matters: the last cue's event comes before the release, and the release before
        // the end. With a hold there is no release event in between.
        std::vector<uint32_t> expected = {PlaybackTriggerKind::TimelineStarted, PlaybackTriggerKind::CueTrigger};
        if (c.released)
            expected.push_back(PlaybackTriggerKind::TimelineReleased);
        expected.push_back(PlaybackTriggerKind::TimelineEnded);
        EXPECT_EQ(kinds, expected);
        ASSERT_GE(events->size(), 2u);
        EXPECT_EQ((*events)[1].value, 77);
        EXPECT_EQ((*events)[1].time, 200) << "the cue event at the cue's time";
        // The timeline started at 100 and is 100 long, so at clock 230 it is 230 - 100 - 100 = 30
        // past its last cue.
        EXPECT_EQ(events->back().value, 30) << "elapsed past the last cue";
        runTo(236);
        runTo(242);
        EXPECT_EQ(element(fixels[0])->param(0)->output(), c.output);
        playback->stop();
        driver.reset();
        engine().unload();
    }
}

// A pass that ends between two frames must not lose the surplus, or a looping timeline would drift
// a little later with each pass. At clock 230 the position is 130: one full pass of 100 moves into
// the loop base and 30 remains as the position within the new pass.
TEST_F(PlaybacksShow, LoopKeepsItsOvershoot)
{
    Look look;
    const Archive::ObjectId id = timeline({{0, look}, {100, look}}, 0x04);
    load();
    runTo(100);
    TimelinePlayback *playback = timelinePlayback(id);
    playback->startTimeline(100, 0);
    runTo(106);
    runTo(230);
    EXPECT_TRUE(playback->isRunning());
    EXPECT_EQ(playback->loopBase(), 100);
    EXPECT_EQ(playback->loopPosition(), 30);
    EXPECT_EQ(playback->currentCue(), 0);
    std::vector<uint32_t> kinds;
    for (const PlaybacksEvent &e : *events)
        kinds.push_back(e.kind);
    // A loop is reported as a release and an end followed by a new start. The new start carries
    // the 30 ticks by which the pass was overrun.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{PlaybackTriggerKind::TimelineStarted, PlaybackTriggerKind::TimelineReleased,
                                            PlaybackTriggerKind::TimelineEnded, PlaybackTriggerKind::TimelineStarted}));
    EXPECT_EQ(events->back().value, 30);

    // Every cue at 0: one pass per frame, never a spin.
    const Archive::ObjectId still = timeline({{0, look}}, 0x04);
    // The second timeline was stored after the first load, so the engine has to reload before it
    // can be asked for that playback.
    driver.reset();
    engine().unload();
    load();
    runTo(100);
    timelinePlayback(still)->startTimeline(100, 0);
    runTo(106);
    EXPECT_FALSE(timelinePlayback(still)->isRunning());
}

// After running on to the third cue, the timeline is set back between the second and the third.
// What the third cue put on stage has to go and the level of the second has to show again.
TEST_F(PlaybacksShow, BackwardSeekRebuildsTheCuesUpToThePosition)
{
    const QVector<quint32> fixels = fixture(1);
    Look a, b, c;
    a.appendElement(playbacksLevel(quint16(fixels[0]), 0, 10));
    b.appendElement(playbacksLevel(quint16(fixels[0]), 0, 20));
    c.appendElement(playbacksLevel(quint16(fixels[0]), 0, 30));
    const Archive::ObjectId id = timeline({{0, a}, {100, b}, {200, c}, {1000, Look()}});
    load();
    runTo(100);
    TimelinePlayback *playback = timelinePlayback(id);
    playback->startTimeline(100, 0);
    runTo(106);
    runTo(350);
    EXPECT_EQ(playback->currentCue(), 2);
    // The seek target is 150 of 1000 as a 16.16 fraction. The 500 is half the divisor and rounds
    // to nearest: 9830.4 becomes 9830, which is close enough to 150 to lie well between the cues
    // at 100 and 200.
    playback->setPosition(int32_t((150 * 65536 + 500) / 1000));
    // The current cue is right as soon as the call returns, without waiting for a frame; the
    // output follows with the next frame.
    EXPECT_EQ(playback->currentCue(), 1);
    EXPECT_TRUE(playback->isActive());
    runTo(356);
    EXPECT_EQ(element(fixels[0])->param(0)->output(), 20);
}

// Three fixels show the three outcomes: programmed and in the mask gets its level, in the mask but
// not in the look goes to its defaults over the look's fade of 70, and outside the mask gets
// nothing even though the look sets it.
TEST_F(PlaybacksShow, LookBuildFiltersByMaskAndFadesTheRestToDefaults)
{
    const QVector<quint32> fixels = fixture(3);
    Look look;
    look.setFadeTime(70);
    look.appendElement(playbacksLevel(quint16(fixels[0]), 0, 200));
    look.appendElement(playbacksLevel(quint16(fixels[2]), 0, 200));
    load();
    runTo(100);
    TimedPlayback space(5);
    auto mask = std::make_shared<bitvector>(2000);
    // The second argument is not the value of the bit: the fixels set here with false are the ones
    // inside the mask, as the expectations below show.
    mask->setBit(fixels[0], false);
    mask->setBit(fixels[1], false);
    space.setFixelMask(mask);
    space.step(engine().clock());
    space.buildLook(look, space.position(), 0, INT_MAX, true, false);
    EXPECT_EQ(elementCount(fixels[0], 0), 1u);
    EXPECT_EQ(elementCount(fixels[2], 0), 0u) << "outside the mask";
    ASSERT_EQ(elementCount(fixels[1], 0), 1u) << "unprogrammed: to its default";
    EXPECT_EQ(lastElement(fixels[1], 0)->fadeTime(), 70);
    // The return to default covers the colour functions as well as the intensity.
    EXPECT_EQ(elementCount(fixels[1], 1), 1u);
    EXPECT_EQ(space.buildCounter(), 1u);
    engine().dropFromElements(&space);
}

// A playback that builds one look after another on its space, as the live
// edit of a scene does with each change: a fixel it programmed in an earlier
// look keeps that programming, whether or not the fixel has a dimmer, and
// only fixels it never held go to their defaults.
TEST_F(PlaybacksShow, ALaterLookKeepsWhatEarlierLooksProgrammedWithOrWithoutADimmer)
{
    const QVector<quint32> dimmed = fixture(1);
    // Function 0 is removed from each element, which leaves fixels with colour channels and no
    // dimmer. The rule under test must not depend on an intensity element to tell that a fixel was
    // programmed.
    const QVector<quint32> colourOnly = fixture(3, false, [](FixtureModel &model) {
        for (FixtureModelElement &element : model.elements)
            element.parameters.remove(0);
    });
    const quint16 dimmer = quint16(dimmed[0]), first = quint16(colourOnly[0]), second = quint16(colourOnly[1]),
                  never = quint16(colourOnly[2]);
    load();
    runTo(100);
    TimedPlayback live(1);
    auto mask = std::make_shared<bitvector>(2000);
    for (quint16 fixel : {dimmer, first, second, never})
        mask->setBit(fixel, true);
    live.setFixelMask(mask);
    live.step(engine().clock());
    // Builds one look on the playback's current position and runs two frames, so that with a fade
    // of 0 the levels have settled before they are read. Each call adds a further build to the
    // same playback, which is the situation under test.
    const auto build = [&](std::initializer_list<Lkel> levels) {
        Look look;
        look.setFadeTime(0);
        for (const Lkel &level : levels)
            look.appendElement(level);
        live.buildLook(look, live.position(), 0, INT_MAX, false, false);
        runTo(engine().clock() + 6);
        runTo(engine().clock() + 6);
    };
    const auto cyan = [&](quint16 fixel) { return int(element(fixel)->param(1)->output()); };

    build({playbacksLevel(dimmer, 0, 200), playbacksLevel(dimmer, 1, 90), playbacksLevel(first, 1, 120)});
    ASSERT_EQ(int(element(dimmer)->param(0)->output()), 200);
    ASSERT_EQ(cyan(first), 120);
    build({playbacksLevel(second, 1, 60)});
    EXPECT_EQ(cyan(second), 60);
    EXPECT_EQ(cyan(first), 120) << "a colour fixel of the earlier look";
    EXPECT_EQ(int(element(dimmer)->param(0)->output()), 200);
    EXPECT_EQ(cyan(dimmer), 90);
    // Equal layers mean that both elements come from the latest build. The fixel that was never
    // programmed is given its default again each time, while the ones programmed earlier are left
    // alone.
    EXPECT_EQ(lastElement(never, 1)->layer(), lastElement(second, 1)->layer()) << "never programmed: its default, each build";
    build({playbacksLevel(dimmer, 0, 50)});
    EXPECT_EQ(cyan(first), 120);
    EXPECT_EQ(cyan(second), 60);
    engine().dropFromElements(&live);
}

// A reference's elements take its key (the build's counter over its source
// index) unless that key is 0; the next fixel's elements have their own.
TEST_F(PlaybacksShow, ReferencedElementsTakeTheReferencesKeyAndTheNextFixelItsOwn)
{
    const QVector<quint32> fixels = fixture(2);
    Look referenced;
    referenced.appendElement(playbacksLevel(quint16(fixels[0]), 1, 55, 0, 5));
    const Archive::ObjectId sceneId = scene(referenced);
    load();
    runTo(100);
    struct Case
    {
        quint16 referenceIndex;
        int builds;
        quint16 sceneKey, sceneLayer;
    };
    // With index 7 on the first build the reference's key is 7 and replaces the scene's 5. With
    // index 0 on the first build, counter and index are both 0, so the scene element keeps its own
    // 5. On the second build the counter is 1, which makes the key non-zero again: the element
    // takes index 0 and layer 1.
    for (const Case &c : {Case{7, 1, 7, 0}, Case{0, 1, 5, 0}, Case{0, 2, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "reference " << c.referenceIndex << ", builds " << c.builds);
        Look look;
        Lkel reference;
        reference.setFixelId(quint16(fixels[0]));
        reference.setType(Lkel::LKEL_REFERENCE);
        // A reference carries the scene's id in its value, so that id must fit into 16 bits.
        reference.setValue(quint16(sceneId));
        reference.setSourceIndex(c.referenceIndex);
        look.appendElement(reference);
        look.appendElement(playbacksLevel(quint16(fixels[1]), 0, 99, 0, 3));
        TimedPlayback live(1);
        live.step(engine().clock());
        for (int i = 0; i < c.builds; ++i)
            live.buildLook(look, 0, 0, INT_MAX, true, false);
        const PlayEl *scened = lastElement(fixels[0], 1);
        const PlayEl *own = lastElement(fixels[1], 0);
        ASSERT_TRUE(scened && own);
        EXPECT_EQ(scened->cueKey(), c.sceneKey);
        EXPECT_EQ(scened->layer(), c.sceneLayer);
        // The second fixel's level is set directly in the look, so it shows its own index 3
        // whatever key the reference before it had. Only its layer follows the number of builds.
        EXPECT_EQ(own->cueKey(), 3);
        EXPECT_EQ(own->layer(), c.builds - 1);
        engine().dropFromElements(&live);
    }
}

// One look mixes entries that can be resolved with ones that cannot. An entry whose scene, frame,
// sequence or flicker is absent is passed over without an element and without disturbing the
// entries around it.
TEST_F(PlaybacksShow, ReferencesAddTheSceneElementsAndMissingOnesAreSkipped)
{
    const QVector<quint32> fixels = fixture(2);
    Look referenced;
    referenced.appendElement(playbacksLevel(quint16(fixels[0]), 1, 55));
    referenced.appendElement(playbacksLevel(quint16(fixels[1]), 1, 66));
    const Archive::ObjectId sceneId = scene(referenced);

    Look look;
    Lkel reference;
    reference.setFixelId(quint16(fixels[0]));
    reference.setType(Lkel::LKEL_REFERENCE);
    reference.setValue(quint16(sceneId));
    look.appendElement(reference);
    // Two steps each for functions 2 and 3. It is the look's first sequence, so a sequence entry
    // with value 0 refers to it, while value 4 further down points past the end.
    LookSequence steps;
    steps.append(2, 10);
    steps.append(2, 200);
    steps.append(3, 10);
    steps.append(3, 200);
    look.appendSequence(steps);
    Lkel flickerColour;
    flickerColour.setFixelId(quint16(fixels[0]));
    flickerColour.setChannel(2);
    flickerColour.setType(Lkel::LKEL_FLICKER_COLOUR);
    flickerColour.setValue(0);
    look.appendElement(flickerColour);
    // Copied from the flicker colour, so it keeps the fixel and the value 0, which for a sequence
    // entry means the sequence appended above.
    Lkel steppedYellow = flickerColour;
    steppedYellow.setChannel(3);
    steppedYellow.setType(Lkel::LKEL_SEQUENCE_REF);
    look.appendElement(steppedYellow);
    Lkel missing = reference;
    missing.setFixelId(quint16(fixels[1]));
    // No scene is stored under this id.
    missing.setValue(140);
    look.appendElement(missing);
    Lkel frame;
    frame.setFixelId(quint16(fixels[1]));
    frame.setChannel(2);
    frame.setType(Lkel::LKEL_FRAME_REF);
    frame.setValue(77);
    look.appendElement(frame);
    Lkel sequence;
    sequence.setFixelId(quint16(fixels[1]));
    sequence.setChannel(3);
    sequence.setType(Lkel::LKEL_SEQUENCE_REF);
    sequence.setValue(4);
    look.appendElement(sequence);
    // Added after functions 2 and 3 of the same fixel and so out of function order. The build
    // walks each fixel's functions upwards and does not go back, so this level is not picked up.
    // Looks therefore need their elements in ascending function order within a fixel.
    look.appendElement(playbacksLevel(quint16(fixels[1]), 0, 99));
    load();
    runTo(100);
    TimedPlayback live(1);
    live.step(engine().clock());
    live.buildLook(look, 0, 0, INT_MAX, true, false);
    EXPECT_EQ(elementCount(fixels[0], 1), 1u);
    EXPECT_EQ(elementCount(fixels[0], 2), 0u) << "a flicker colour without its flicker";
    EXPECT_EQ(elementCount(fixels[0], 3), 1u);
    ASSERT_EQ(live.videoTimers().size(), 1u) << "the sequence runs on the build's timer";
    EXPECT_EQ(live.videoTimers().front()->users, 1);
    // The referenced scene also sets this fixel, but the entry that refers to it belongs to the
    // first one, so only that fixel's levels are taken over.
    EXPECT_EQ(elementCount(fixels[1], 1), 0u) << "only the referencing fixel's run";
    EXPECT_EQ(elementCount(fixels[1], 2), 0u);
    EXPECT_EQ(elementCount(fixels[1], 3), 0u);
    EXPECT_EQ(elementCount(fixels[1], 0), 0u) << "intensity comes before the cursor";
    runTo(106);
    EXPECT_EQ(element(fixels[0])->param(1)->output(), 55);
    engine().dropFromElements(&live);
}

// Both inputs give colours additively while the fixture mixes with cyan, magenta and yellow, so
// the values are inverted on the way in. Intensity is passed on as it is.
TEST_F(PlaybacksShow, OverridesAndDaliLevels)
{
    const QVector<quint32> fixels = fixture(1);
    const QVector<quint32> daliFixels = fixture(1, true);
    load();
    runTo(100);
    TimedPlayback live(0);
    live.step(engine().clock());

    OverrideValues values;
    values.words[0] = 0x10000;
    values.words[1] = 0x10000;
    values.words[2] = -3;
    values.words[5] = 0;
    live.applyOverrideToList({fixels[0]}, values);
    runTo(106);
    // The playback is not one the engine steps itself, so the test moves it to the current clock
    // before the next frame.
    live.step(engine().clock());
    runTo(112);
    EXPECT_EQ(element(fixels[0])->param(0)->output(), 255) << "full intensity";
    EXPECT_EQ(element(fixels[0])->param(1)->output(), 0) << "full red is no cyan";
    EXPECT_EQ(element(fixels[0])->param(2)->output(), 0);
    EXPECT_EQ(elementCount(fixels[0], 3), 0u) << "-1 leaves yellow alone";

    PlayFixElement *d = element(daliFixels[0]);
    // A fixel flagged as DALI gets its own kind of element, whose entries have a target level to
    // compare with.
    ASSERT_NE(dynamic_cast<DaliPlayFixElement *>(d), nullptr);
    std::map<quint32, DaliEl> map;
    map[daliFixels[0]].levels[2] = 10;
    map[daliFixels[0]].levels[0] = 40;
    map[daliFixels[0]].option = 255;
    live.applyDali(map);
    const auto *magenta = dynamic_cast<const DaliPlayEl *>(lastElement(daliFixels[0], 2));
    ASSERT_NE(magenta, nullptr);
    // An incoming level of 10 becomes 255 - 10 = 245 on the magenta channel, while the intensity
    // of 40 below stays 40.
    EXPECT_EQ(magenta->target(), 245);
    const auto *intensity = dynamic_cast<const DaliPlayEl *>(lastElement(daliFixels[0], 0));
    ASSERT_NE(intensity, nullptr);
    EXPECT_EQ(intensity->target(), 40);
    engine().dropFromElements(&live);
}

TEST_F(PlaybacksShow, PixelContentExpandsToEveryPlacedElementInTheMask)
{
    const QVector<quint32> fixels = fixture(3);
    const Archive::ObjectId fixtureId = Archive::getObject<FixtureElement>(fixels[0], 0)->fixtureId();
    auto *matrix = new PixelMatrix;
    matrix->setSize({4, 1});
    PixmatFixtureInfo whole;
    whole.fixtureId = fixtureId;
    // All bits set stands for the fixture as a whole, so a single placement covers its three
    // elements.
    whole.elementId = 0xFFFFFFFF;
    whole.position = {0, 0};
    matrix->addPlacement(whole, db);
    const Archive::ObjectId matrixId = add(PixelMatrix::ARRAY_ID, matrix);

    Lkel pixels;
    pixels.setType(Lkel::LKEL_PREPARED_FRAMES);
    // The matrix id travels in the 8-bit channel field, so it only arrives intact while it is
    // below 256.
    pixels.setChannel(quint8(matrixId));
    pixels.setSourceFlags(1);
    pixels.setSecondTime(0); // no frame array: only the intensity levels
    Look look;
    look.appendElement(pixels);
    load();
    runTo(100);
    // Held by pointer so that the test can delete it while its elements are still on stage and
    // look at what remains.
    auto space = std::make_unique<TimedPlayback>(3);
    auto mask = std::make_shared<bitvector>(2000);
    mask->setBit(fixels[0], false);
    mask->setBit(fixels[1], false);
    space->setFixelMask(mask);
    space->step(engine().clock());
    space->buildLook(look, space->position(), 0, INT_MAX, true, false);
    runTo(106);
    EXPECT_EQ(element(fixels[0])->param(0)->output(), 255);
    EXPECT_EQ(element(fixels[1])->param(0)->output(), 255);
    EXPECT_EQ(elementCount(fixels[2], 0), 0u) << "outside the mask";
    EXPECT_EQ(elementCount(fixels[0], 1), 0u) << "the frame array is missing";
    space.reset();
    EXPECT_EQ(elementCount(fixels[0], 0), 0u) << "a deleted playback leaves no elements behind";
    // One more frame after the deletion, to run the engine over the fixels once the playback is
    // gone.
    runTo(112);
}

// The first cue's macro names the marker at 0 and so starts tracking. The next marker with a
// usable clock time lies at position 1000 and is due at clock 1000, and the timeline picks its
// rate to arrive there on time.
TEST_F(PlaybacksShow, MarkerTrackingStretchesTheTimelineToReachTheNextMarkerOnTime)
{
    Look look;
    const Archive::ObjectId id = timeline({{0, look}, {2000, look}}, 0, {{CueMacro(6, 1u << 16 | 5)}});
    {
        Archive::EditTransaction edit(db);
        auto t = Archive::editObject<Timeline>(id, db);
        t->waypoints().insert(TimedNumber{0, 1u << 16 | 5});
        t->waypoints().insert(TimedNumber{500, 3u << 16 | 7}); // no clock reference: passed over
        t->waypoints().insert(TimedNumber{1000, 2u << 16 | 0xFFFF});
        edit.commit();
    }
    load();
    runTo(100);
    TimelinePlayback *playback = timelinePlayback(id);
    playback->startTimeline(100, 0);
    // From the start at clock 100 there are 900 ticks left to cover 1000 positions, which gives
    // 1000 / 900 or about 1.11, in 16.16 and cut to a whole number 72817. The macro fires within
    // the start, so the rate is set before a frame has run.
    EXPECT_EQ(playback->rate(), int32_t(1000 * 65536 / 900));
    EXPECT_EQ(playback->position(), 0);
    runTo(1000);
    // The cut-off rate leaves the position a fraction short of 1000, so a difference of 1 is
    // allowed.
    EXPECT_NEAR(playback->position(), 1000, 1) << "the marker at 1000 is reached at clock time 1000";
}

// The sun a marker waits for is that of the day the schedule runs on, so a
// simulated winter's day stretches the show to its own early sunset.
TEST_F(PlaybacksShow, MarkerTrackingTakesTheSunOfTheScheduleDay)
{
    Look look;
    const Archive::ObjectId id = timeline({{0, look}, {2000, look}}, 0, {{CueMacro(6, 1u << 16 | 5)}});
    {
        Archive::EditTransaction edit(db);
        auto t = Archive::editObject<Timeline>(id, db);
        t->waypoints().insert(TimedNumber{0, 1u << 16 | 5});
        // The marker number has the section in its upper half and the point in its lower half:
        // section 2, point 7, the one given a sunset below.
        t->waypoints().insert(TimedNumber{1000, 2u << 16 | 7});
        WaypointSection section;
        section.points[7].kind = 1; // sunset
        t->waypointSections()[2] = section;
        edit.commit();
    }
    load();
    LocationData site;
    site.latitude.degrees = 60;
    site.longitude.degrees = 10;
    site.utcOffsetMinutes = 60;
    engine().astronomicalCalculator().setLocation(site);
    runTo(100);

    // The marker at 1000 is due at sunset; the timeline starts at clock 100.
    const auto rateFor = [&](const QDateTime &day) {
        const QDateTime sunset = engine().astronomicalCalculator().sunset(day);
        EXPECT_TRUE(sunset.isValid());
        // Milliseconds since midnight are brought to hundredths and the start at clock 100 is
        // taken off. The resulting rates are small whole numbers: a sunset at 18:00 is 6480000
        // hundredths and gives 65536000 / 6479900 = 10. Two days must have clearly different
        // sunsets to differ here at all.
        return int32_t(int64_t(1000) * 65536 / (sunset.time().msecsSinceStartOfDay() / 10 - 100));
    };
    // Half a year from today: the sunsets lie hours apart at this latitude.
    const QDate simulated = QDate::currentDate().addMonths(6);
    PlaybackCommand clock(PlaybackCommand::SetScheduleClock);
    clock.setWords(int32_t(simulated.toJulianDay()), 9 * 3600 * 1000);
    // Sent before the start, because the rate is worked out when the first cue fires.
    engine().executeCommand(clock);
    TimelinePlayback *playback = timelinePlayback(id);
    playback->startTimeline(100, 0);
    const int32_t simulatedRate = rateFor(QDateTime(simulated, QTime(9, 0)));
    const int32_t todaysRate = rateFor(QDateTime::currentDateTime());
    // Guards the test itself: if both days led to the same rate, the next expectation would pass
    // whichever day was used.
    ASSERT_GT(std::abs(simulatedRate - todaysRate), 0);
    EXPECT_EQ(playback->rate(), simulatedRate);

    // A reset forgets the simulated day: the next run is told its own, and
    // until then the computer's is today.
    EXPECT_EQ(engine().scheduleDateTime().date(), simulated);
    engine().executeCommand(PlaybackCommand(PlaybackCommand::Restart));
    EXPECT_EQ(engine().scheduleDateTime().date(), QDate::currentDate());
}

namespace {

// Live inputs the test sets by hand between frames. Every channel reads the same level, and
// timecode is reported as present on each source, running only on source 0 and standing at 0 on
// the others.
class PlaybacksFakeInputs : public AbstractLiveInputs
{
public:
    uint8_t channelByte(int, int, int, int) const override { return level; }
    bool timecode(int source, int &hours, int &minutes, int &seconds, int &frames, int &fps) const override
    {
        hours = 0;
        minutes = 0;
        seconds = source == 0 ? secondsOnBus0 : 0;
        frames = 0;
        fps = 25;
        return true;
    }
    uint8_t level = 0;
    int secondsOnBus0 = 0;
};

} // namespace

// With an outside source the position is read from the input at each frame rather than counted
// from the clock. It can therefore jump in either direction, and the cues have to follow it both
// ways.
TEST_F(PlaybacksShow, TimecodeAndAudioSourcesDriveThePosition)
{
    const QVector<quint32> fixels = fixture(1);
    Look a, b, c;
    a.appendElement(playbacksLevel(quint16(fixels[0]), 0, 10));
    b.appendElement(playbacksLevel(quint16(fixels[0]), 0, 20));
    const Archive::ObjectId timecode = timeline({{0, a}, {1000, b}, {3000, c}});
    const Archive::ObjectId audio = timeline({{0, a}, {1000, c}});
    for (auto [id, bus] : {std::pair<Archive::ObjectId, quint8>{timecode, 100}, {audio, 200}}) {
        Archive::EditTransaction edit(db);
        Archive::editObject<Timeline>(id, db)->options().sourceBus = bus;
        edit.commit();
    }
    load();
    auto inputs = std::make_unique<PlaybacksFakeInputs>();
    // The engine takes ownership, so this pointer is good only until TearDown replaces the live
    // inputs.
    PlaybacksFakeInputs *in = inputs.get();
    engine().setLiveInputs(std::move(inputs));
    PlaybackCommand mode(PlaybackCommand::SetTimelineStartMode);
    mode.setWords(1, 0);
    engine().executeCommand(mode);
    runTo(100);

    TimelinePlayback *tc = timelinePlayback(timecode);
    in->secondsOnBus0 = 5;
    tc->startTimeline(engine().clock(), 0);
    EXPECT_EQ(tc->startTime(), 0) << "an outside source counts from 0";
    // Five seconds of timecode are 500 hundredths, short of the cue at 1000. Twelve seconds are
    // 1200 and reach it, and two seconds are 200 and fall back before it.
    EXPECT_EQ(tc->position(), 500);
    EXPECT_EQ(tc->currentCue(), 0);
    tc->setRate(0x20000);
    EXPECT_EQ(tc->rate(), 0x10000) << "the source sets the pace";
    in->secondsOnBus0 = 12;
    runTo(106);
    EXPECT_EQ(tc->currentCue(), 1);
    in->secondsOnBus0 = 2;
    runTo(112);
    EXPECT_EQ(tc->currentCue(), 0) << "timecode running backwards seeks back";
    runTo(118);
    EXPECT_EQ(element(fixels[0])->param(0)->output(), 10);

    TimelinePlayback *level = timelinePlayback(audio);
    in->level = 255;
    level->startTimeline(engine().clock(), 0);
    // The range of 0 to 255 is spread over the timeline's length of 1000 but stops at 999, so a
    // full level does not trigger the end of the timeline.
    EXPECT_EQ(level->position(), 999) << "full level is the last hundredth before the end";
    in->level = 0;
    runTo(124);
    EXPECT_EQ(level->position(), 0);

    tc->stop();
    level->stop();
}

// The first cue at 0 fires within startTimeline, so each start sends the frame once with no need
// to run a frame. Simulation holds it back unless live output has a consumer.
TEST_F(PlaybacksShow, DaliCueEventsGoToTheLiveOutput)
{
    DaliMacro frame;
    for (int i = 0; i < 10; ++i)
        frame.setByte(i, quint8(i + 1));
    CueMacro event;
    event.setDaliMacro(frame);
    const Archive::ObjectId id = timeline({{0, Look()}, {500, Look()}}, 0, {{event}});
    load();
    runTo(100);
    timelinePlayback(id)->startTimeline(100, 0);
    ASSERT_EQ(dali.size(), 1u);
    EXPECT_EQ(dali[0].bytes, (std::array<quint8, 10>{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));

    engine().setTimelineSimulation(true);
    timelinePlayback(id)->startTimeline(engine().clock(), 0);
    EXPECT_EQ(dali.size(), 1u) << "not while simulating";

    // A simulation with live output on shows on the real lights.
    QObject consumer;
    OutputLive::setConsumer(&consumer);
    timelinePlayback(id)->startTimeline(engine().clock(), 0);
    // The consumer is a local object, so it is withdrawn again before it goes out of scope, and
    // simulation is switched off because the engine is shared.
    OutputLive::setConsumer(nullptr);
    engine().setTimelineSimulation(false);
    EXPECT_EQ(dali.size(), 2u) << "while simulating with live output on";
}

// The look sets just the intensity in the first pass, and the build adds elements for the other
// functions, including the table's function 5. In the second pass the look sets function 5 itself,
// and then function 1 is left alone.
TEST_F(PlaybacksShow, HueTableFixturesGetEveryFunctionUnlessTheLookSetsATableFunction)
{
    const QVector<quint32> fixels = fixture(1, false, [](FixtureModel &model) {
        FixtureModelElement &element = model.elements[0];
        element.flags = FixtureModelElement::HueTableElement;
        Parameter amber = element.parameters[0];
        element.parameters.insert(5, amber);
        HueTable table;
        table.functionId = 5;
        model.hueTables.append(table);
    });
    load();
    runTo(100);
    for (bool addressesTable : {false, true}) {
        SCOPED_TRACE(addressesTable);
        Look look;
        look.appendElement(playbacksLevel(quint16(fixels[0]), 0, 100));
        if (addressesTable)
            look.appendElement(playbacksLevel(quint16(fixels[0]), 5, 30));
        TimedPlayback live(1);
        live.step(engine().clock());
        live.buildLook(look, 0, 0, INT_MAX, true, false);
        // One element in both passes. The playback of the first pass goes out of scope with its
        // elements, otherwise the second pass would find two here.
        EXPECT_EQ(elementCount(fixels[0], 5), 1u);
        EXPECT_EQ(elementCount(fixels[0], 1), addressesTable ? 0u : 1u);
    }
}

// A hue-table fixel is completed when the build moves on to the next fixel,
// with or without the look's template; the next fixel gets nothing of it.
TEST_F(PlaybacksShow, HueTableFixelIsCompletedWhenTheBuildMovesToTheNextFixel)
{
    // The first element is the hue-table one and the second is ordinary, so the build has to
    // finish the first just as it switches to the second.
    const QVector<quint32> fixels = hueTableFixture(0, false);
    load();
    runTo(100);
    Look look;
    look.appendElement(playbacksLevel(quint16(fixels[0]), 0, 100));
    look.appendElement(playbacksLevel(quint16(fixels[1]), 0, 50));
    for (bool templated : {false, true}) {
        SCOPED_TRACE(templated);
        buildOnce(look, templated, [&] {
            EXPECT_EQ(elementCount(fixels[0], 1), 1u) << "completed on leaving the hue-table fixel";
            EXPECT_EQ(elementCount(fixels[1], 1), 0u);
            EXPECT_EQ(elementCount(fixels[1], 0), 1u);
        });
    }
}

// What a fixel's elements start from (its fade kind, its element) is its
// own: a colour's path is the same after another fixel as built alone.
TEST_F(PlaybacksShow, AFixelsPathsDoNotDependOnTheFixelBuiltBefore)
{
    // Either the fixel before or the fixel under test is the hue-table one, so a kind carried over
    // would show in both directions.
    for (int hueElement : {0, 1}) {
        const QVector<quint32> fixels = fixture(2, false, [hueElement](FixtureModel &model) {
            model.elements[hueElement].flags = FixtureModelElement::HueTableElement;
        });
        load();
        runTo(100);
        for (bool templated : {false, true}) {
            SCOPED_TRACE(testing::Message() << "hue-table element " << hueElement << ", template " << templated);
            const Lkel colour = playbacksLevel(quint16(fixels[1]), 1, 80, 100);
            Look after, alone;
            // The first fixel's intensity fades down; the second has none.
            after.appendElement(playbacksLevel(quint16(fixels[0]), 0, 0, 100));
            after.appendElement(playbacksLevel(quint16(fixels[0]), 1, 80, 100));
            after.appendElement(colour);
            alone.appendElement(colour);
            const auto pathOf = [&](const Look &look) {
                // Stays at -1 when no element was built, and the check on the expected path
                // catches that. Two missing elements would otherwise compare as equal.
                int path = -1;
                buildOnce(look, templated, [&] {
                    if (const PlayEl *e = lastElement(fixels[1], 1))
                        path = e->path();
                });
                return path;
            };
            const int expected = pathOf(alone);
            EXPECT_NE(expected, -1);
            EXPECT_EQ(pathOf(after), expected);
        }
        engine().unload();
    }
}

// A function with a hue table takes the fade kind's own path, which the
// fixel's element decides, also when another fixel was built before it.
TEST_F(PlaybacksShow, AHueTableFunctionFadingDownTakesItsPathAfterAnotherFixel)
{
    const QVector<quint32> fixels = hueTableFixture(1, true);
    load();
    runTo(100);
    Look look;
    // The ordinary first fixel fades up and the hue-table fixel fades its intensity down. If the
    // first fixel's state were still in use, function 5 would be given the path for the wrong
    // direction.
    look.appendElement(playbacksLevel(quint16(fixels[0]), 0, 100, 100));
    look.appendElement(playbacksLevel(quint16(fixels[1]), 0, 0, 100));
    look.appendElement(playbacksLevel(quint16(fixels[1]), 5, 30, 100));
    for (bool templated : {false, true}) {
        SCOPED_TRACE(templated);
        buildOnce(look, templated, [&] {
            const PlayEl *e = lastElement(fixels[1], 5);
            ASSERT_NE(e, nullptr);
            EXPECT_TRUE(e->hasFlag(PlayEl::PathChosen));
            EXPECT_EQ(e->path(), 3) << "the fade-down path";
        });
    }
}

// A timeline as the timeline simulator drives it through the engine's
// commands (start, clock pause and resume, clock rate, clock shift, release),
// read frame by frame against levels worked out from the cue times alone.
TEST_F(PlaybacksShow, ASimulatedTimelineFadesHoldsAndLoopsOnItsCueTimes)
{
    const QVector<quint32> fixels = fixture(1);
    const quint16 fixel = quint16(fixels[0]);
    Look dark, up, delayedDown, out;
    dark.appendElement(playbacksLevel(fixel, 0, 0, 0));
    up.appendElement(playbacksLevel(fixel, 0, 200, 100));
    Lkel delayed = playbacksLevel(fixel, 0, 50, 100);
    // A delay of 50 before the fade of 100: the cue at 300 leaves the level alone until 350 and
    // reaches 50 at 450.
    delayed.setSecondTime(50);
    delayedDown.appendElement(delayed);
    out.appendElement(playbacksLevel(fixel, 0, 0, 200));
    // Loop at the end.
    const Archive::ObjectId id = timeline({{0, dark}, {100, up}, {300, delayedDown}, {500, out}, {800, Look()}}, 0x04);

    // Linear fades between the levels the cues set, over one 800 pass.
    const auto expected = [](int64_t position) -> int {
        const int64_t p = position % 800;
        const auto ramp = [p](int64_t start, int64_t length, int from, int to) {
            return from + double(to - from) * double(p - start) / double(length);
        };
        if (p < 100)
            return 0;
        if (p < 200)
            return int(std::lround(ramp(100, 100, 0, 200)));
        if (p < 350)
            return 200;
        if (p < 450)
            return int(std::lround(ramp(350, 100, 200, 50)));
        if (p < 500)
            return 50;
        if (p < 700)
            return int(std::lround(ramp(500, 200, 50, 0)));
        return 0;
    };

    load();
    runTo(100);
    // Sends a command the way the simulator does. The id is set on each of them, although the
    // clock commands concern the engine's clock and not one timeline.
    const auto run = [&](PlaybackCommand::Code code, int32_t word = 0) {
        PlaybackCommand command(code);
        command.id = id;
        command.setWords(word, 0);
        engine().executeCommand(command);
    };
    const auto output = [&] { return int(element(fixels[0])->param(0)->output()); };
    engine().setTimelineSimulation(true);
    {
        PlaybackCommand start(PlaybackCommand::StartTimeline);
        start.id = id;
        start.param1 = 0;
        engine().executeCommand(start);
    }
    TimelinePlayback *playback = timelinePlayback(id);
    ASSERT_NE(playback, nullptr);
    const int64_t startClock = engine().clock();
    // The driver's time, which only moves forward. The engine clock parts from it once it is
    // paused, sped up or shifted, so the expected level is worked out from the engine clock
    // instead.
    int64_t tick = 100;
    const auto position = [&] { return engine().clock() - startClock; };
    const auto check = [&](const char *what) {
        EXPECT_NEAR(output(), expected(position()), 1) << what << " at position " << position();
    };

    // Two passes and a half: fades start and end on their cues, the delay
    // holds the level, and each pass starts again from the first cue.
    for (; tick <= 100 + 2000; tick += 10) {
        runTo(tick);
        check("playing");
    }
    EXPECT_TRUE(playback->isRunning());
    // 2000 ticks have been played, so two passes of 800 lie behind and the base is 1600.
    EXPECT_EQ(playback->loopBase(), 1600);

    // Pause in the middle of a fade: every level holds, then goes on from there.
    ASSERT_EQ(position() % 800, 400) << "in the delayed fade";
    const int paused = output();
    run(PlaybackCommand::PauseClock);
    for (int i = 0; i < 30; ++i) {
        runTo(tick += 10);
        EXPECT_EQ(output(), paused) << "paused";
    }
    run(PlaybackCommand::ResumeClock);
    EXPECT_EQ(position() % 800, 400) << "resumes where it stopped";
    for (int i = 0; i < 10; ++i) {
        runTo(tick += 5);
        check("resumed");
    }

    // Twice the rate: the position and the fades go twice as fast.
    run(PlaybackCommand::SetClockRate, 0x20000);
    const int64_t before = position();
    for (int i = 0; i < 20; ++i) {
        runTo(tick += 5);
        check("at twice the rate");
    }
    // Twenty frames of 5 ticks are 100 ticks of driver time, which the doubled clock turns into
    // 200.
    EXPECT_EQ(position() - before, 200);
    run(PlaybackCommand::SetClockRate, 0x10000);

    // Scrubbing back into a hold, or forward from settled levels into a
    // fade, gives those times' levels.
    for (const int64_t target : {2400 + 260, 2400 + 250, 2400 + 400, 2400 + 480, 2400 + 600}) {
        SCOPED_TRACE(target);
        PlaybackCommand shift(PlaybackCommand::ShiftClock);
        // The command takes a distance, not a target, so the current position is taken off first.
        shift.setWords(int32_t(target - position()), 0);
        engine().executeCommand(shift);
        ASSERT_EQ(position(), target);
        runTo(tick += 1);
        check("scrubbed");
    }

    // Stop releases every level at once.
    run(PlaybackCommand::ReleaseTimeline);
    engine().setTimelineSimulation(false);
    runTo(tick += 6);
    EXPECT_FALSE(playback->isActive());
    EXPECT_EQ(output(), 0);
    playback->stop();
}

// Two static scenes on one fixture: the later one takes the channels of
// equal priority, a scene of higher priority keeps them, and releasing the
// one on top gives them back to the one below.
TEST_F(PlaybacksShow, ScenesOnTheSameFixtureMergeByPriorityThenLatest)
{
    const QVector<quint32> fixels = fixture(1);
    const quint16 fixel = quint16(fixels[0]);
    const auto sceneOf = [&](quint16 intensity, quint16 cyan, qint16 priority) {
        Look look;
        look.appendElement(playbacksLevel(fixel, 0, intensity, 0));
        look.appendElement(playbacksLevel(fixel, 1, cyan, 0));
        auto *s = new StaticScene;
        s->look = look;
        // The priority is stored with the scene, so each case needs scenes of its own, added
        // before its load().
        s->value16 = priority;
        return add(StaticScene::ARRAY_ID, s);
    };
    struct Case
    {
        const char *name;
        qint16 firstPriority, secondPriority;
        int intensity, cyan;
    } cases[] = {
        {"equal priority: the later scene", 0, 0, 60, 30},
        {"the earlier scene ranks higher", 5, 0, 180, 90},
        {"the later scene ranks higher", 0, 5, 60, 30},
    };
    for (const Case &c : cases) {
        // The first scene is shown alone before the second starts, so that a wrong result later
        // can be put down to the merge.
        SCOPED_TRACE(c.name);
        const Archive::ObjectId first = sceneOf(180, 90, c.firstPriority);
        const Archive::ObjectId second = sceneOf(60, 30, c.secondPriority);
        load();
        runTo(100);
        scenePlayback(first)->startScene(engine().clock(), 0, true);
        runTo(106);
        runTo(112);
        EXPECT_EQ(element(fixels[0])->param(0)->output(), 180);
        scenePlayback(second)->startScene(engine().clock(), 0, true);
        runTo(118);
        runTo(124);
        EXPECT_EQ(element(fixels[0])->param(0)->output(), c.intensity);
        EXPECT_EQ(element(fixels[0])->param(1)->output(), c.cyan);

        // The one on top goes: the other scene's levels come back.
        const bool secondOnTop = c.intensity == 60;
        scenePlayback(secondOnTop ? second : first)->releaseAt(engine().clock(), 0);
        runTo(130);
        runTo(136);
        EXPECT_EQ(element(fixels[0])->param(0)->output(), secondOnTop ? 180 : 60);
        EXPECT_EQ(element(fixels[0])->param(1)->output(), secondOnTop ? 90 : 30);
        scenePlayback(first)->stop();
        scenePlayback(second)->stop();
        driver.reset();
        engine().unload();
    }
}

// A cue whose level waits for its delay keeps the level of the cue before it
// until the delay is over, whatever cues came before that one.
TEST_F(PlaybacksShow, ADelayedCueHoldsThePreviousLevelThroughItsDelay)
{
    const QVector<quint32> fixels = fixture(1);
    const quint16 fixel = quint16(fixels[0]);
    Look dark, up, delayedDown;
    dark.appendElement(playbacksLevel(fixel, 0, 0, 0));
    up.appendElement(playbacksLevel(fixel, 0, 200, 100));
    Lkel delayed = playbacksLevel(fixel, 0, 50, 100);
    delayed.setSecondTime(50);
    delayedDown.appendElement(delayed);
    const struct
    {
        const char *name;
        std::vector<std::pair<qint32, Look>> cues;
    } cases[] = {
        {"the fade-in first", {{100, up}, {300, delayedDown}, {800, Look()}}},
        {"after a blackout cue", {{0, dark}, {100, up}, {300, delayedDown}, {800, Look()}}},
    };
    // Up from 0 to 200 over 100..200, held, down to 50 over 350..450.
    const struct
    {
        int64_t position;
        // The sample at 325 lies inside the delay and catches a level that drops too early. At 400
        // the fade is half done: 200 - 150 / 2 = 125.
        int level;
    } samples[] = {{50, 0},   {150, 100}, {200, 200}, {300, 200}, {325, 200},
                   {350, 200}, {400, 125}, {450, 50},  {600, 50}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Archive::ObjectId id = timeline(c.cues);
        load();
        runTo(100);
        timelinePlayback(id)->startTimeline(100, INT_MAX);
        for (const auto &sample : samples) {
            runTo(100 + sample.position);
            EXPECT_NEAR(element(fixels[0])->param(0)->output(), sample.level, 1) << "at " << sample.position;
        }
        timelinePlayback(id)->stop();
        driver.reset();
        engine().unload();
    }
}

// An intensity effect repeats on its own cycle time, and the clock rate
// makes it go round faster in real time, not change its cycle.
TEST_F(PlaybacksShow, AnEffectRepeatsOnItsCycleTime)
{
    const QVector<quint32> fixels = fixture(1);
    // The cycle is 120 ticks at rate 1.0, which the checks below measure from the output alone.
    Lkel wave = playbacksLevel(quint16(fixels[0]), 0, 120, 0);
    wave.setFiveBitField(1);
    wave.setParam(60);
    wave.setScaledValues(120, 0, 0);
    Look look;
    look.appendElement(wave);
    const Archive::ObjectId id = timeline({{0, look}, {5000, Look()}});
    load();
    runTo(100);
    timelinePlayback(id)->startTimeline(100, INT_MAX);
    std::map<int64_t, int> at;
    // Sampled every 5 ticks over three cycles, so a level can be compared with the one a full
    // cycle later.
    for (int64_t t = 200; t <= 200 + 3 * 120; t += 5) {
        runTo(t);
        at[t] = element(fixels[0])->param(0)->output();
    }
    const auto [low, high] = std::minmax_element(at.begin(), at.end(),
                                                 [](const auto &a, const auto &b) { return a.second < b.second; });
    // A constant level would pass the repeat check below, so the test first makes sure there is
    // movement.
    EXPECT_GT(high->second - low->second, 20) << "the level moves";
    int halfCycleDiffers = 0;
    for (int64_t t = 200; t + 120 <= 200 + 3 * 120; t += 5) {
        EXPECT_NEAR(at[t + 120], at[t], 1) << "one cycle on from " << t;
        // A cycle of 60 would also repeat after 120. Finding levels that differ half a cycle apart
        // rules that out.
        halfCycleDiffers += std::abs(at[t + 60] - at[t]) > 2;
    }
    EXPECT_GT(halfCycleDiffers, 0) << "the cycle is not shorter";

    // Twice the clock rate: one cycle takes half the ticks.
    PlaybackCommand rate(PlaybackCommand::SetClockRate);
    rate.setWords(0x20000, 0);
    engine().executeCommand(rate);
    int64_t tick = 600;
    std::vector<int> twice;
    // Twenty-five samples, 5 ticks apart, cover two shortened cycles of 60 ticks. A cycle is then
    // 12 samples, so each sample is compared with the one 12 places on.
    for (int i = 0; i <= 2 * 60 / 5; ++i, tick += 5) {
        runTo(tick);
        twice.push_back(element(fixels[0])->param(0)->output());
    }
    for (size_t i = 0; i + 12 < twice.size(); ++i)
        EXPECT_NEAR(twice[i + 12], twice[i], 1) << "sixty ticks are one cycle at twice the rate";
    // TearDown does not touch the clock rate, so it is set back to 1.0 here for the tests that
    // follow.
    rate.setWords(0x10000, 0);
    engine().executeCommand(rate);
    timelinePlayback(id)->stop();
}

// A timeline's first cue, one second in, sets red with a one-second fade on
// a colour fixture without a dimmer and on one with a dimmer. Started with
// the content's own fade, the colour of the first fades in over the cue's
// fade, while the second fades its intensity up and takes its colour at the
// start; a start fade of 0 is the first cue's fade, so it lands at once.
TEST_F(PlaybacksShow, AFirstCueFadesInOnItsOwnTimesUnlessTheStartSetsAFade)
{
    const quint16 colourOnly = quint16(fixture(1, false, [](FixtureModel &m) {
        m.elements[0].parameters.remove(0);
    })[0]);
    const quint16 dimmed = quint16(fixture(1)[0]);
    Look red;
    // Both fixtures get the same levels, intensity included, though the first has no channel for
    // it. Any difference in how they come in is thus due to the dimmer and not to the look.
    for (const quint16 fixel : {colourOnly, dimmed}) {
        red.appendElement(playbacksLevel(fixel, 0, 255, 100));
        red.appendElement(playbacksLevel(fixel, 1, 0, 100));
        red.appendElement(playbacksLevel(fixel, 2, 255, 100));
        red.appendElement(playbacksLevel(fixel, 3, 255, 100));
    }
    const Archive::ObjectId id = timeline({{100, red}, {1000, Look()}});
    // The cue's own fade: 0 up to 100, full from 200, and at 150 half of 255, or 127.5, which
    // rounds to 128.
    const auto ramp = [](int64_t t) { return int(std::lround(255.0 * double(std::clamp<int64_t>(t - 100, 0, 100)) / 100)); };
    // A step at the cue's time, for colour hidden behind a dimmer that is still dark and for a
    // start fade of 0.
    const auto full = [](int64_t t) { return t >= 100 ? 255 : 0; };

    struct Case
    {
        const char *what;
        int32_t startFade;
        quint16 fixel;
        quint32 function;
        std::function<int(int64_t)> level;
    } cases[] = {
        {"own times, colour without dimmer", INT_MAX, colourOnly, 2, ramp},
        {"own times, dimmer", INT_MAX, dimmed, 0, ramp},
        {"own times, colour under a dimmer", INT_MAX, dimmed, 2, full},
        {"start fade 0, colour without dimmer", 0, colourOnly, 2, full},
        {"start fade 0, dimmer", 0, dimmed, 0, full},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load();
        TimelinePlayback *playback = timelinePlayback(id);
        ASSERT_NE(playback, nullptr);
        // load() leaves the clock at 0, so starting at 0 makes clock and position equal and the
        // cue falls due at 100.
        playback->startTimeline(0, c.startFade);
        for (int64_t t = 0; t <= 300; t += 10) {
            runTo(t);
            ASSERT_NE(element(c.fixel)->param(c.function), nullptr);
            EXPECT_NEAR(int(element(c.fixel)->readParam(c.function)->output()), c.level(t), 1) << "at " << t;
        }
        playback->stop();
        driver.reset();
        engine().unload();
    }
}

// A space's static scene activated twice, so that the first playback still
// lies under the second. A commit that moves a fixture to another space and
// takes it from the look lets it go at once; one that only takes a fixture
// from the look fades it to its default with the look's fade; the fixture
// the look keeps holds its level throughout.
TEST_F(PlaybacksShow, ANewLookReachesEveryFixtureOfAReactivatedScene)
{
    addSpace(0, 1, Space::Dependent, 0xFFFFFFFF);
    addSpace(1, 2, Space::Dependent, 0xFFFFFFFF);
    std::vector<quint16> fixels;
    for (Archive::ObjectId instance = 0; instance < 3; ++instance) {
        fixels.push_back(quint16(fixture(1)[0]));
        // Each single-element fixture gets an instance of its own, so one can be moved to another
        // space without the others. Instance 1 belongs to the second fixel.
        addInstance(instance, Archive::getObject<FixtureElement>(fixels.back(), db)->fixtureId(), 0);
    }
    const quint16 kept = fixels[0], moved = fixels[1], dropped = fixels[2];
    Look look;
    look.appendElement(playbacksLevel(kept, 0, 200));
    look.appendElement(playbacksLevel(moved, 0, 150));
    look.appendElement(playbacksLevel(dropped, 0, 100));
    look.setFadeTime(100);
    const Archive::ObjectId content = scene(look);
    addScene(0, 1, Scene::Static, 0, content);
    load();
    PlaybackTest::ChangesFeed feed(engine(), db);
    const auto level = [&](quint16 fixel) { return int(element(fixel)->readParam(0)->output()); };
    // Commits the changes and then tells the engine that a commit has finished; the engine picks
    // them up in the frames that follow.
    const auto edit = [&](const std::function<void()> &edits) {
        Archive::EditTransaction transaction(db);
        edits();
        transaction.commit();
        engine().onCommitFinished();
    };
    const auto takeFromLook = [&](quint16 fixel) {
        bitvector bits(2000);
        bits.setBit(fixel, true);
        Archive::editObject<StaticScene>(content, db)->look.removeElements(bits);
    };

    engine().spaceEngine().startScene(0, 0, 0);
    runTo(10);
    runTo(20);
    // The same scene again while it is already running. The first playback now lies beneath the
    // second with the same levels, and both have to follow a change, or the old level would show
    // through from below.
    engine().spaceEngine().startScene(0, 0, 20);
    runTo(30);
    runTo(40);
    ASSERT_EQ(std::vector<int>({level(kept), level(moved), level(dropped)}), std::vector<int>({200, 150, 100}));

    edit([&] {
        // The move and the change of look go into one commit, so the engine sees them together.
        // The fixture is no longer the space's to fade, and its level is gone within two frames.
        Archive::editObject<FixtureInstance>(1, db)->location.spaceId = 1;
        takeFromLook(moved);
    });
    runTo(50);
    runTo(60);
    EXPECT_EQ(level(moved), 0) << "moved out of the space";
    EXPECT_EQ(level(kept), 200);
    EXPECT_EQ(level(dropped), 100);

    // The commit is applied by one frame and the new look built by the next.
    edit([&] { takeFromLook(dropped); });
    runTo(70);
    runTo(80);
    // The fade to the default begins with the build at clock 80, so the level is still 100 here.
    // With the look's fade of 100 it is half way at 130 and done at 180.
    EXPECT_EQ(level(dropped), 100);
    runTo(130);
    EXPECT_NEAR(level(dropped), 50, 2) << "half way to its default";
    runTo(180);
    EXPECT_EQ(level(dropped), 0);
    EXPECT_EQ(level(kept), 200);
    EXPECT_EQ(level(moved), 0);
}
