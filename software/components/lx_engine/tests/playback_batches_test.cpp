// BatchPlaybacks played with the steady parameters in batches against the same
// frames walked parameter by parameter: every parameter's walk state and
// output, every element's state and the playbacks' on-stage flags must be
// the same, whatever happens to the playbacks while batches play.

#include "playback_project.h"

#include "lx_engine/playback/group_fader.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/play_batches.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/playback/playparam.h"

#include "tarnix_core/archive/transponders.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace PlaybackBatchesTest {

using PlaybackTest::EngineProject;

constexpr int kBatchPixels = 6;
constexpr int kBatchFrames = 260;

// Where a pointer into the parameter's list points, as a position, so that
// two loads of the project compare.
int64_t batchPositionOf(const PlayParamBase &param, const PlayEl *element)
{
    if (!element)
        return -1;
    const auto &elements = param.elements();
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].get() == element)
            return int64_t(i);
    return -2;
}

int64_t batchOwnerPosition(const PlayParamBase &param)
{
    if (!param.owner)
        return -1;
    const auto &elements = param.elements();
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i]->playback() == param.owner)
            return int64_t(i);
    return -2;
}

struct BatchScene
{
    Archive::ObjectId chase = Archive::INVALID_OBJECT;
    Archive::ObjectId over = Archive::INVALID_OBJECT;
    QVector<quint32> pixels;
    std::vector<Archive::ObjectId> fixtures;
    Archive::ObjectId model = Archive::INVALID_OBJECT;
    // The same pixel with a 16-bit cyan.
    Archive::ObjectId wideModel = Archive::INVALID_OBJECT;
    // The same pixel without cyan: the colours after it move up a place.
    Archive::ObjectId narrowModel = Archive::INVALID_OBJECT;
};

struct BatchPlaybacks
{
    TimelinePlayback *chase = nullptr;
    TimelinePlayback *over = nullptr;
    // Gives every pixel the wide model, committed; whether the engine's
    // pixels took it.
    std::function<void()> widen;
    std::function<bool()> widened;
    // The wide model to every third pixel.
    std::function<void()> widenSome;
    // Gives every pixel the model without cyan, or the first model back.
    std::function<void()> narrow;
    std::function<void()> restore;
    // Inverts, or not, the function's channel of every other pixel, from
    // the first or the second.
    std::function<void(uint32_t function, bool inverted)> invert;
    std::function<void(int first, uint32_t function, bool inverted)> invertFrom;
    // The fixture master of every other pixel.
    std::function<void(int32_t level)> master;
    // The dimmer curve of every other pixel from the first.
    std::function<void(int first, uint16_t curve)> curve;
    // The fader as a master of every pixel from the first, two apart, or
    // taken off them again.
    std::function<void(int first, GroupFaderState *fader, bool added)> groupMaster;
    // The chase released from the function's channel alone, of every other
    // pixel from the first, the other channels of the pixel chasing on.
    std::function<void(int first, uint32_t function, int32_t fade)> releaseChannel;
    // The plan feedback has read the pixel's channels.
    std::function<void(int pixel)> feedbackRead;
    // The pixel's fixture element deleted, committed: the engine's
    // elements behind it move up a place.
    std::function<void(int pixel)> removePixel;
    // The chase timeline's release time edited, committed, while it plays.
    std::function<void(qint32 time)> releaseTime;
    // The chase timeline's first cue edited, committed, while it plays.
    std::function<void(const std::function<void(Look &)> &)> editFirstCue;
};

void countBatchChange(int32_t, uint32_t, void *context)
{
    ++*static_cast<int *>(context);
}

// The change hook's calls by fixture element and function, in the order
// they came.
std::vector<std::pair<int32_t, uint32_t>> batchHookLog;

void logBatchChange(int32_t fixtureObjectId, uint32_t functionId, void *)
{
    batchHookLog.emplace_back(fixtureObjectId, functionId);
}

// The chase's timing and the pixel it plays on.
struct BatchChase
{
    quint32 cycle = 90;
    // Each pixel's phase offset is this times its index; 0: the index
    // modulo 3.
    quint32 offsetStep = 0;
    // A 16-bit cyan from the start, where a phase one off shows; the yellow
    // chase then has two values, so its steps reach the last.
    bool wide = false;
    // The colours of one pixel chase with different timings: every other
    // pixel's magenta a phase offset further, every third pixel's yellow
    // with its own hold.
    bool mixedTiming = false;
    // The second timeline also lays a level on every other pixel's magenta,
    // between the colours that chase with it.
    bool overColour = false;
    // Pixels two apart chase with one timing, except the last two, whose
    // hold differs: the same phase offset, other levels.
    bool sharedTimings = false;
    // Every other pixel has a dimmer curve, the others none, in the same
    // batches.
    bool curved = false;
    // Every other pixel's yellow chase bounces, which no batch plays: it
    // walks every frame beside its pixel's batched colours.
    bool bouncedYellow = false;
    // A colour temperature chases beside the three colours: members of four
    // channels.
    bool fourChannels = false;
    // The last chased channel's values go past full and below zero, so that
    // its levels leave the channel's range.
    bool beyondFull = false;
    // The pixels' intensities fade in steps of three levels apart, each
    // cue's by the same amount: one fade, other starts and targets.
    bool unevenLevels = false;
    // The intensity chases too, instead of the first cue's level, with
    // values past full and below zero.
    bool chasedIntensity = false;
    // The last pixel's intensity fades in to another level than the
    // others', in the same fade.
    bool lastLevelApart = false;
    // Every other pixel's colours chase again from the second cue, with the
    // same sequence and timing on that cue's clock: beside the first cue's
    // chase on the other pixels, a batch apart.
    bool secondCueChase = false;
    // Only the last colour of every other pixel chases again from the
    // second cue: it moves to the other batch without a walk, and the
    // members it leaves keep their other colours.
    bool lastColourAgain = false;
    // The cyan fades to a level in the first cue and to another in the
    // second, over the first's, instead of chasing (16-bit where wide).
    bool fadedCyan = false;
    // Every other pixel's intensity in the second cue waits before it
    // fades.
    bool delayedLevels = false;
    // More timings than a batch's table of reused levels has room for.
    int pixels = kBatchPixels;
    // The chase timeline's second cue and its end, where it loops.
    int secondCue = 130;
    int loopEnd = 250;
    // The chase timeline's release time, which its loop's end fades with.
    qint32 releaseTime = 200;
    // Every other pixel's chase waits this long after its cue.
    int chaseDelay = 0;
    // The second pixel chases from the second cue instead of the first: the
    // next pass's first cue has no element for its colours.
    bool secondPixelLate = false;
    // The chase timeline has the first cue alone before its end.
    bool oneCue = false;
    // The first cue's intensity fade, and the second's (0: a tick longer
    // for each pixel).
    int levelFade = 61;
    int secondLevelFade = 0;
    // Every pixel's colours chase from the second cue only: the next pass's
    // first cue fades the intensities while the colours fade out.
    bool lateColours = false;
    // Every other pixel's intensity chases from the second cue instead of
    // fading to its level there.
    bool secondCueChasedIntensity = false;
};

// The functions a pixel of the scene may have; a missing one reads as such.
constexpr uint32_t kBatchFunctions[] = {0, 1, 2, 3, 4};

struct BatchCase
{
    const char *name;
    std::function<void(int frame, BatchPlaybacks &, PlaybackEngine &)> event;
    BatchChase chase = {};
    int frames = kBatchFrames;
    // Frames after which nothing but the drivers reads: the records are
    // read again only after them, and are then what the walk wrote.
    int quietFrom = 0;
    int quietTo = 0;
    // And every frame but each this many.
    int readEvery = 1;
};

void PrintTo(const BatchCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlaybackBatches : public EngineProject, public ::testing::WithParamInterface<BatchCase>
{
protected:
    void SetUp() override
    {
        PlaybackTest::application();
        EngineProject::SetUp();
    }
    void TearDown() override
    {
        PlayBatches::setEnabled(true);
        setParamChangeHook(nullptr, nullptr);
        EngineProject::TearDown();
    }

    // One-pixel fixtures with intensity and three colours; a looping timeline
    // crossfades the intensity between cues while a sequence chases the
    // colours, and a second timeline can lay a level over half the pixels.
    BatchScene build()
    {
        BatchScene scene;
        add(Controller::ARRAY_ID, new Controller, 1);
        const BatchChase &shape = GetParam().chase;
        const bool fourth = shape.fourChannels;
        scene.wideModel = addPixelModel(true, true, fourth);
        scene.narrowModel = addPixelModel(false, false, fourth);
        const Archive::ObjectId modelId = shape.wide ? scene.wideModel : addPixelModel(false, true, fourth);
        scene.model = modelId;
        const std::vector<quint8> colours = fourth ? std::vector<quint8>{1, 2, 3, 4} : std::vector<quint8>{1, 2, 3};
        const quint16 channels = quint16(1 + colours.size());
        // As many pixels as fit one universe's slots with every channel.
        constexpr int kUniversePixels = 80;
        std::vector<Universe *> universes;
        Look up, down, over;
        LookSequence chase;
        std::vector<quint8> chased = colours;
        if (shape.chasedIntensity || shape.secondCueChasedIntensity) {
            if (shape.chasedIntensity)
                chased.insert(chased.begin(), 0);
            for (qint32 v : {0x18000, -0x6000, 0x11000, 0x8000})
                chase.append(0, v);
        }
        for (quint8 f : colours) {
            if (shape.wide && f == 3) {
                chase.append(f, 0x10000);
                chase.append(f, 0x2000);
                continue;
            }
            if (shape.beyondFull && f == colours.back()) {
                for (qint32 v : {0x18000, -0x6000, 0x11000, 0x8000})
                    chase.append(f, v);
                continue;
            }
            for (qint32 v : {0, 0x10000, 0x4000 * f, 0xC000})
                chase.append(f, v);
        }
        up.appendSequence(chase);
        if (shape.secondCueChase || shape.secondPixelLate || shape.lastColourAgain || shape.secondCueChasedIntensity ||
            shape.lateColours)
            down.appendSequence(chase);
        for (int i = 0; i < shape.pixels; ++i) {
            if (i % kUniversePixels == 0)
                universes.push_back(
                    new Universe(1, UniverseKey{UniverseKey::ArtNet, quint32(2 + universes.size()), 0}));
            Universe *universe = universes.back();
            Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
            const quint32 fixel = addFixtureOfModel(modelId, {}, &fixtureId).front();
            scene.fixtures.push_back(fixtureId);
            scene.pixels.append(fixel);
            PatchRecord record;
            record.first = fixel;
            record.second = 0;
            record.third = quint16(channels * (i % kUniversePixels));
            record.fourth = channels;
            universe->addPatchRecord(record);
            const auto level = [fixel](quint8 function, quint16 value, int fade) {
                Lkel e(function, value);
                e.setFixelId(quint16(fixel));
                e.setFirstTime(fade);
                e.setSourceFlags(1);
                return e;
            };
            // Fades that end between frames.
            const quint16 rise = shape.unevenLevels ? quint16(20 * (i % 3)) : 0;
            const quint16 upLevel = shape.lastLevelApart && i == shape.pixels - 1 ? 180 : 250;
            if (!shape.chasedIntensity)
                up.appendElement(level(0, shape.unevenLevels ? 200 + rise : upLevel, shape.levelFade));
            Lkel downLevel = level(0, 30 + rise, shape.secondLevelFade ? shape.secondLevelFade : 97 + i);
            if (shape.delayedLevels && i % 2 == 1)
                downLevel.setSecondTime(12);
            if (!(shape.secondCueChasedIntensity && i % 2 == 1))
                down.appendElement(downLevel);
            if (shape.fadedCyan) {
                up.appendElement(level(1, shape.wide ? 0xA000 : 200, 40));
                down.appendElement(level(1, shape.wide ? 0x3000 : 60, 50 + i));
            }
            if (i % 2 == 0)
                over.appendElement(level(0, 120, 33));
            if (shape.overColour && i % 2 == 1)
                over.appendElement(level(2, 70, 0));
            for (quint8 f : chased) {
                if (shape.fadedCyan && f == 1)
                    continue;
                Lkel step;
                step.setFixelId(quint16(fixel));
                step.setChannel(f);
                step.setType(Lkel::LKEL_SEQUENCE_REF);
                step.setValue(0);
                step.setSourceFlags(1);
                if (i == shape.pixels - 1)
                    step.setFirstTime(25);
                if (shape.chaseDelay && i % 2 == 0)
                    step.setSecondTime(shape.chaseDelay);
                quint32 offset = shape.offsetStep ? quint32(i) * shape.offsetStep % shape.cycle : quint32(i % 3);
                quint32 hold = quint32(i * 13);
                if (shape.mixedTiming && f == 2 && i % 2 == 1)
                    offset = (offset + 1) % shape.cycle;
                if (shape.mixedTiming && f == 3 && i % 3 == 2)
                    hold = 2000;
                if (shape.sharedTimings) {
                    offset = quint32(i % 2);
                    hold = i >= 4 ? 500 : 0;
                }
                step.setScaledValues(shape.cycle, offset, hold);
                if (shape.bouncedYellow && f == 3 && i % 2 == 1)
                    step.setLowBits(0x4);
                if ((shape.secondPixelLate && i == 1) || shape.lateColours)
                    down.appendElement(step);
                else
                    up.appendElement(step);
                if ((shape.secondCueChase || (shape.lastColourAgain && f == chased.back())) && i % 2 == 1)
                    down.appendElement(step);
            }
            if (shape.secondCueChasedIntensity && i % 2 == 1) {
                Lkel step;
                step.setFixelId(quint16(fixel));
                step.setChannel(0);
                step.setType(Lkel::LKEL_SEQUENCE_REF);
                step.setValue(0);
                step.setSourceFlags(1);
                step.setScaledValues(shape.cycle, quint32(i % 3), quint32(i * 13));
                down.appendElement(step);
            }
        }
        for (Universe *universe : universes)
            add(Universe::ARRAY_ID, universe);
        const auto timeline = [this](const std::vector<std::pair<int, Look>> &cues, qint16 priority,
                                     qint32 releaseTime = 200) {
            auto *cuelist = new Cuelist;
            for (size_t k = 0; k < cues.size(); ++k)
                cuelist->cueAt(cuelist->insertCue(int(k), cues[k].first)).look = cues[k].second;
            const Archive::ObjectId id = add(Cuelist::ARRAY_ID, cuelist);
            auto *t = new Timeline;
            t->options().optionFlags = 0x04; // loop
            t->options().priority = priority;
            t->options().defaultReleaseTime = releaseTime;
            add(Timeline::ARRAY_ID, t, id);
            return id;
        };
        scene.chase = shape.oneCue
                          ? timeline({{0, up}, {shape.loopEnd, Look()}}, 0, shape.releaseTime)
                          : timeline({{0, up}, {shape.secondCue, down}, {shape.loopEnd, Look()}}, 0, shape.releaseTime);
        scene.over = timeline({{0, over}, {400, Look()}}, 4);
        return scene;
    }

    // To every step-th fixture.
    void assignModel(const BatchScene &scene, Archive::ObjectId model, size_t step = 1)
    {
        Archive::EditTransaction edit(db);
        for (size_t i = 0; i < scene.fixtures.size(); i += step)
            Archive::editObject<Fixture>(scene.fixtures[i], db)->reassignFixtureModel(model, db);
        edit.commit();
    }

    // Fixture elements a play deleted, put back after it.
    std::vector<std::pair<quint32, Archive::ObjectPtr<FixtureElement>>> removed;
    // The chase's first cue as it was before a play edited it.
    std::optional<Look> firstCue;

    // Every frame's state, in one row of numbers per frame.
    std::vector<std::vector<int64_t>> play(const BatchScene &scene, bool batched, size_t &mostMembers)
    {
        PlayBatches::setEnabled(batched);
        // A model reassigned by the last play took the curves with it.
        if (GetParam().chase.curved) {
            Archive::EditTransaction edit(db);
            for (size_t i = 0; i < scene.fixtures.size(); i += 2)
                Archive::editObject<Fixture>(scene.fixtures[i], db)->setDimmerCurve(1);
            edit.commit();
        }
        load();
        BatchPlaybacks frames;
        frames.chase = dynamic_cast<TimelinePlayback *>(engine().cuelistPlayback(scene.chase));
        frames.over = dynamic_cast<TimelinePlayback *>(engine().cuelistPlayback(scene.over));
        EXPECT_NE(frames.chase, nullptr);
        EXPECT_NE(frames.over, nullptr);
        // The application's handler for the array, during the commit.
        const auto delivered = [this](Archive::ArrayId array, const std::function<void()> &edits) {
            Archive::ArrayTransponder feed(array, db);
            feed.callback = [](const Archive::ArrayChangeSignal &signal) {
                PlaybackEngine::instance().onArrayChanged(signal);
            };
            edits();
            QCoreApplication::sendPostedEvents();
            engine().onCommitFinished();
        };
        const auto reassign = [this, &scene, delivered](Archive::ObjectId model, size_t step = 1) {
            delivered(Fixture::ARRAY_ID, [&] { assignModel(scene, model, step); });
        };
        frames.widen = [reassign, &scene] { reassign(scene.wideModel); };
        frames.widenSome = [reassign, &scene] { reassign(scene.wideModel, 3); };
        frames.narrow = [reassign, &scene] { reassign(scene.narrowModel); };
        frames.restore = [reassign, &scene] { reassign(scene.model); };
        frames.invertFrom = [this, &scene](int first, uint32_t function, bool inverted) {
            for (int i = first; i < scene.pixels.size(); i += 2) {
                auto *element = dynamic_cast<PlayFixElement *>(engine().element(scene.pixels[i]));
                PlayParam *p = element ? element->param(function) : nullptr;
                ASSERT_NE(p, nullptr);
                p->setInverted(inverted);
            }
        };
        frames.invert = [&frames](uint32_t function, bool inverted) { frames.invertFrom(0, function, inverted); };
        frames.master = [this, &scene](int32_t level) {
            for (int i = 1; i < scene.pixels.size(); i += 2) {
                auto *element = dynamic_cast<PlayFixElement *>(engine().element(scene.pixels[i]));
                ASSERT_NE(element, nullptr);
                element->setMasterLevel(level);
            }
        };
        frames.curve = [this, &scene](int first, uint16_t curve) {
            for (int i = first; i < scene.pixels.size(); i += 2) {
                auto *element = dynamic_cast<PlayFixElement *>(engine().element(scene.pixels[i]));
                ASSERT_NE(element, nullptr);
                element->setDimmerCurve(curve);
            }
        };
        frames.groupMaster = [this, &scene](int first, GroupFaderState *fader, bool added) {
            for (int i = first; i < scene.pixels.size(); i += 2) {
                auto *element = dynamic_cast<PlayFixElement *>(engine().element(scene.pixels[i]));
                ASSERT_NE(element, nullptr);
                if (added)
                    element->addMaster(fader);
                else
                    element->removeMaster(fader);
            }
        };
        frames.releaseChannel = [this, &scene, &frames](int first, uint32_t function, int32_t fade) {
            for (int i = first; i < scene.pixels.size(); i += 2) {
                auto *element = dynamic_cast<PlayFixElement *>(engine().element(scene.pixels[i]));
                PlayParam *p = element ? element->param(function) : nullptr;
                ASSERT_NE(p, nullptr);
                p->releasePlayback(frames.chase, frames.chase->time(), fade);
            }
        };
        frames.feedbackRead = [this, &scene](int pixel) {
            auto *element = dynamic_cast<PlayFixElement *>(engine().element(scene.pixels[pixel]));
            ASSERT_NE(element, nullptr);
            for (uint32_t f : kBatchFunctions)
                if (PlayParam *p = element->param(f))
                    p->clearNotified();
        };
        frames.removePixel = [this, &scene, delivered](int pixel) {
            delivered(FixtureElement::ARRAY_ID, [&] {
                Archive::EditTransaction edit(db);
                const quint32 element = scene.pixels[pixel];
                removed.emplace_back(element, Archive::getObject<FixtureElement>(element, db));
                Archive::removeObject(FixtureElement::ARRAY_ID,
                                      Archive::editObject(FixtureElement::ARRAY_ID, element, db), db);
                edit.commit();
            });
        };
        frames.releaseTime = [this, &scene, delivered](qint32 time) {
            delivered(Timeline::ARRAY_ID, [&] {
                Archive::EditTransaction edit(db);
                Archive::editObject<Timeline>(scene.chase, db)->options().defaultReleaseTime = time;
                edit.commit();
            });
        };
        frames.editFirstCue = [this, &scene, delivered](const std::function<void(Look &)> &edit) {
            delivered(Cuelist::ARRAY_ID, [&] {
                Archive::EditTransaction transaction(db);
                Look &look = Archive::editObject<Cuelist>(scene.chase, db)->cueAt(0).look;
                if (!firstCue)
                    firstCue = look;
                edit(look);
                transaction.commit();
            });
        };
        frames.widened = [this, &scene] {
            for (quint32 fixel : scene.pixels) {
                auto *element = dynamic_cast<PlayFixElement *>(engine().element(fixel));
                const PlayParam *cyan = element ? element->param(1) : nullptr;
                if (!cyan || !cyan->description().sixteenBit)
                    return false;
            }
            return true;
        };
        std::vector<std::vector<int64_t>> rows;
        if (!frames.chase || !frames.over)
            return rows;
        runTo(0);
        frames.chase->startTimeline(engine().clock(), 0);
        mostMembers = 0;
        batchHookLog.clear();
        int copyFaults = 0;
        for (int frame = 0; frame < GetParam().frames; ++frame) {
            GetParam().event(frame, frames, engine());
            runTo(4 + 4 * frame);
            mostMembers = std::max(mostMembers, PlayBatches::memberCount());
            std::vector<int64_t> row;
            row.push_back(frames.chase->onStageNow());
            row.push_back(frames.over->onStageNow());
            for (const auto &call : batchHookLog)
                row.insert(row.end(), {call.first, call.second});
            batchHookLog.clear();
            for (quint32 fixel : scene.pixels) {
                auto *element = dynamic_cast<PlayFixElement *>(engine().element(fixel));
                if (!element) {
                    row.push_back(-100);
                    continue;
                }
                const bool quiet = (frame >= GetParam().quietFrom && frame < GetParam().quietTo) ||
                                   frame % GetParam().readEvery != 0;
                for (uint32_t f : kBatchFunctions) {
                    const PlayParam *p = quiet ? element->param(f) : element->readParam(f);
                    if (!p) {
                        row.push_back(-101);
                        continue;
                    }
                    // The drivers read the output's copy: it must follow every write.
                    const int read = *p->outputByte(true) << 8 | *p->outputByte(false);
                    if (quiet) {
                        row.push_back(read);
                        continue;
                    }
                    if (read != p->output() && copyFaults++ == 0)
                        ADD_FAILURE() << "the drivers read " << read << " for function " << f
                                      << " of pixel " << fixel << " whose output is " << p->output() << " at frame "
                                      << frame;
                    const int64_t previousOwner =
                        p->previousOwner == frames.chase ? 1 : p->previousOwner == frames.over ? 2 : p->previousOwner ? 3 : 0;
                    row.insert(row.end(), {read, p->output(), p->published(), p->value, p->plainValue, p->lastValue, p->previousValue,
                                           previousOwner, batchOwnerPosition(*p), batchPositionOf(*p, p->ownerElement),
                                           batchPositionOf(*p, p->lastVisited()), batchPositionOf(*p, p->waiting), p->fxSum,
                                           p->stackCount});
                    for (uint16_t k = 0; k < p->stackCount; ++k)
                        row.push_back(batchPositionOf(*p, p->stack[k]));
                    for (const auto &e : p->elements())
                        row.insert(row.end(), {e->kind(), e->stateWord(), e->startTime(), e->fadeTime(),
                                               e->playback() == frames.over, PlaybackTest::chaseStartLevel(*e)});
                }
            }
            rows.push_back(std::move(row));
        }
        driver.reset();
        engine().unload();
        // The next play starts from the same project.
        if (!removed.empty()) {
            Archive::EditTransaction edit(db);
            for (const auto &[element, kept] : removed) {
                Archive::ObjectId id = element;
                Archive::ObjectPtr<Archive::ObjectBase> handle(kept->clone(), 0, 0);
                Archive::addObject(FixtureElement::ARRAY_ID, id, handle, db);
            }
            edit.commit();
            removed.clear();
        }
        assignModel(scene, scene.model);
        if (firstCue) {
            Archive::EditTransaction edit(db);
            Archive::editObject<Cuelist>(scene.chase, db)->cueAt(0).look = *firstCue;
            edit.commit();
            firstCue.reset();
        }
        return rows;
    }
};

TEST_P(PlaybackBatches, FramesMatchTheWalk)
{
    const BatchScene scene = build();
    size_t batchedMembers = 0, walkedMembers = 0;
    const auto batched = play(scene, true, batchedMembers);
    const auto walked = play(scene, false, walkedMembers);
    const int frames = GetParam().frames;
    ASSERT_EQ(batched.size(), size_t(frames));
    ASSERT_EQ(walked.size(), size_t(frames));
    EXPECT_GE(batchedMembers, size_t(GetParam().chase.pixels * 3)) << "the chase and the levels play in batches";
    EXPECT_EQ(walkedMembers, 0u);
    for (int frame = 0; frame < frames; ++frame) {
        const auto &a = batched[size_t(frame)], &b = walked[size_t(frame)];
        ASSERT_EQ(a.size(), b.size()) << "frame " << frame;
        for (size_t k = 0; k < a.size(); ++k)
            ASSERT_EQ(a[k], b[k]) << "frame " << frame << ", entry " << k;
    }
}

// The playback's elements move to the priority's place in every list.
void placeAt(PlaybackEngine &engine, TimelinePlayback *playback, qint16 priority)
{
    playback->setPriority(priority);
    engine.attachToElements(playback);
}

int batchHookCalls = 0;
// Outside the engine, like a group fader's state: its level is set here.
GroupFaderState batchGroupFader;

const BatchCase kBatchCases[] = {
    {"Steady", [](int, BatchPlaybacks &, PlaybackEngine &) {}},
    // Long enough for a batch's table of reused levels to start over.
    {"LongRun", [](int, BatchPlaybacks &, PlaybackEngine &) {}, BatchChase{}, 4200},
    {"Release",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 45)
             f.chase->releaseAt(engine.clock(), 40);
         if (frame == 120)
             f.chase->startTimeline(engine.clock(), 20);
     }},
    {"TimeJump",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 40)
             f.chase->setPosition(0x9000);
         if (frame == 90)
             f.chase->setPosition(0x1000);
     }},
    {"Pause",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 35)
             f.chase->setPaused(true);
         if (frame == 70)
             f.chase->setPaused(false);
     }},
    {"Speed",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 30)
             f.chase->setRate(0x28000);
         if (frame == 100)
             f.chase->setRate(0x6000);
     }},
    {"OtherPriority",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 40)
             f.over->startTimeline(engine.clock(), 0);
         if (frame == 110) {
             f.over->setPriority(-4);
             engine.attachToElements(f.over);
         }
         if (frame == 170)
             f.over->releaseAt(engine.clock(), 30);
     }},
    // The fixture update rewrites the description, and with it the range,
    // of a channel the chase maps into while its members play.
    {"WiderChannel",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 60)
             f.widen();
         if (frame == 62) {
             EXPECT_TRUE(f.widened());
         }
     }},
    // A cycle of 3: every third frame the clock's and the offset's
    // remainders add up to the cycle exactly.
    {"CarryAtTheCycle", [](int, BatchPlaybacks &, PlaybackEngine &) {}, BatchChase{3, 1, true}},
    // A cycle longer than 0x10000, phase offsets spread over it.
    {"LongCycle", [](int, BatchPlaybacks &, PlaybackEngine &) {}, BatchChase{70000, 3100, true}},
    // Channels of one pixel in one batch whose timings differ, and an
    // update taking one channel of a pixel out while the others play on.
    {"MixedTimings",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 80)
             f.widen();
     },
     BatchChase{90, 0, false, true}},
    // A level of the other timeline takes a colour from between the colours
    // its pixel chases with, gives it back, and takes it again.
    {"ColourTakenOver",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 40 || frame == 150)
             f.over->startTimeline(engine.clock(), 0);
         if (frame == 100)
             f.over->releaseAt(engine.clock(), 0);
         if (frame == 200)
             f.over->releaseAt(engine.clock(), 30);
     },
     BatchChase{90, 0, false, false, true}},
    // Pixels that chase with one timing, then some of them with a 16-bit
    // cyan in the same batch: the same phase, other levels.
    {"SharedTimings",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 60)
             f.widenSome();
         if (frame == 140)
             f.widen();
     },
     BatchChase{90, 0, false, false, false, true}},
    // An update takes a chased channel out of every pixel, its parameter
    // destroyed while its batch plays and the frame order changing; a
    // second gives it back.
    {"ChannelTakenOut",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 50)
             f.narrow();
         if (frame == 110)
             f.restore();
     }},
    // A colour inverted while its batch plays takes its pixel off the
    // steady frame's linear path, and back, while the chase plays on.
    {"InvertedWhileChasing",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 45)
             f.invert(2, true);
         if (frame == 90)
             f.invert(2, false);
         if (frame == 150)
             f.invert(3, true);
     }},
    // A colour held by the other timeline's level is inverted and restored
    // while its batch holds it.
    {"InvertedUnderALevel",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 30)
             f.over->startTimeline(engine.clock(), 0);
         if (frame == 60)
             f.invertFrom(1, 2, true);
         if (frame == 90)
             f.invertFrom(1, 2, false);
     },
     BatchChase{90, 0, false, false, true}},
    // New elements of the same shape but another start replace the chased
    // ones, twice in a row and then from within the second cue, whose
    // fades differ from pixel to pixel.
    {"RestartedWhileChasing",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 70 || frame == 71)
             f.chase->startTimeline(engine.clock(), 0);
         if (frame == 150)
             f.chase->setPosition(0xA000);
     },
     BatchChase{90, 0, false, true}},
    // Every batch emptied at once and filled again from the emptied ones,
    // at once and a frame later.
    {"EmptiedAndRefilled",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 50 || frame == 53 || frame == 160)
             f.chase->releaseAt(engine.clock(), 0);
         if (frame == 50 || frame == 54 || frame == 161)
             f.chase->startTimeline(engine.clock(), 0);
     },
     BatchChase{90, 0, false, false, false, true}},
    // The fixture master of every other pixel changes while the intensity
    // crossfades and while it holds, beside pixels whose master stays.
    {"MasterMidFade",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 40)
             f.master(0x9000);
         if (frame == 58)
             f.master(0x4000);
         if (frame == 68)
             f.master(0x10000);
     }},
    // Pixels with a dimmer curve and pixels without play in the same
    // batches, a 16-bit cyan among them, and a master change mid-fade.
    {"CurvedBesidePlain",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 40)
             f.master(0xC000);
         if (frame == 140)
             f.widenSome();
     },
     BatchChase{90, 0, false, false, false, false, true}},
    // Every other pixel's dimmer curve changes while the first cue's
    // intensities fade alike (the level and its curve as the pixel's
    // before), and back; once while the next cue's fade each on their own.
    {"CurveChangedMidFade",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 5)
             f.curve(1, 1);
         if (frame == 8)
             f.curve(1, 0);
         if (frame == 11 || frame == 66)
             f.curve(0, 1);
         if (frame == 40 || frame == 70)
             f.curve(0, 0);
     }},
    // The chase's next loop starts later and with a start fade, and once
    // within the frame its last loop was released in, into the batches that
    // loop emptied; then back to a time before its fades ended.
    {"NextLoopLaterWithAFade",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 45 || frame == 130)
             f.chase->releaseAt(engine.clock(), 0);
         if (frame == 52)
             f.chase->startTimeline(engine.clock(), 30);
         if (frame == 130)
             f.chase->startTimeline(engine.clock(), 45);
         if (frame == 200)
             f.chase->setPosition(0x400);
     },
     BatchChase{90, 0, false, true}},
    // The second timeline comes in under the chase, its levels below the
    // chased elements; it is raised over them (their top changes) and
    // lowered again, the chase's own place moving with it. Either one's
    // elements are released while its time runs on, from below and on top.
    {"UnderAndOver",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 0)
             placeAt(engine, f.over, -4);
         // With a start fade the chased elements let the walk on past them.
         if (frame == 20)
             f.chase->startTimeline(engine.clock(), 30);
         if (frame == 40 || frame == 75)
             f.over->startTimeline(engine.clock(), 0);
         // Released from the elements while the timelines' time runs on.
         if (frame == 60)
             engine.fadeFromElements(f.over, 0, 20);
         if (frame == 90)
             placeAt(engine, f.over, 6);
         if (frame == 100)
             engine.fadeFromElements(f.chase, 0, 25);
         if (frame == 120)
             placeAt(engine, f.over, -6);
         if (frame == 150)
             placeAt(engine, f.chase, -8);
         if (frame == 151)
             placeAt(engine, f.chase, -2);
         if (frame == 200)
             f.over->releaseAt(engine.clock(), 20);
         if (frame == 230)
             f.over->startTimeline(engine.clock(), 0);
     },
     BatchChase{90, 0, false, false, true}},
    // The chase's next cue joins its batches as it is built; in the same
    // frame the other timeline's level goes over some of those channels
    // (they walk, their new elements untouched until the level goes), or an
    // update destroys a chased channel of every pixel.
    {"OverTheNewCue",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 50 || frame == 120) {
             f.chase->startTimeline(engine.clock(), 0);
             f.over->startTimeline(engine.clock(), 0);
         }
         if (frame == 80)
             f.over->releaseAt(engine.clock(), 0);
         if (frame == 150)
             f.over->releaseAt(engine.clock(), 30);
     },
     BatchChase{90, 0, false, false, true}},
    // Started again while its released elements still fade out under the
    // new ones, then jumped into the second cue's crossfade and back.
    {"RestartedMidRelease",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 45)
             f.chase->releaseAt(engine.clock(), 200);
         if (frame == 60)
             f.chase->startTimeline(engine.clock(), 0);
         if (frame == 100)
             f.chase->setPosition(0x8800);
         if (frame == 103)
             f.chase->setPosition(0x100);
     }},
    {"TakenOutAtTheNewCue",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 50 || frame == 110)
             f.chase->startTimeline(engine.clock(), 0);
         if (frame == 50)
             f.narrow();
         if (frame == 110)
             f.restore();
     }},
    {"ChangeHook",
     [](int frame, BatchPlaybacks &, PlaybackEngine &) {
         if (frame == 50)
             setParamChangeHook(countBatchChange, &batchHookCalls);
         if (frame == 95)
             setParamChangeHook(nullptr, nullptr);
     }},
    // The plan feedback watches one pixel: its channels report each change,
    // the others once, while the hook is in; installed mid-fade over pixels
    // whose channels are all batched, and again during the hold.
    {"ChangeHookOnOnePixel",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 40 || frame == 110)
             setParamChangeHook(logBatchChange, nullptr);
         if (frame == 70 || frame == 140)
             setParamChangeHook(nullptr, nullptr);
         f.feedbackRead(2);
     }},
    // One colour of every other pixel is released alone mid-fade and walks
    // while the pixel's other colours stay batched; later another colour
    // leaves at once, and the chase's next loop takes them back.
    {"OneChannelLeavesMidFade",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 30)
             f.releaseChannel(1, 2, 40);
         if (frame == 105)
             f.releaseChannel(0, 3, 0);
         if (frame == 150)
             f.releaseChannel(1, 1, 25);
     }},
    // A pixel before the others deleted while they all play in batches;
    // then every other one leaves a batch, so that neighbours differ.
    {"PixelDeletedBeforeTheOthers",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 40)
             f.removePixel(0);
         if (frame == 70)
             f.releaseChannel(1, 1, 30);
         if (frame == 130)
             f.releaseChannel(2, 2, 0);
     }},
    // A group master over pixels whose every channel is batched: added,
    // changed during the intensity's fade and its hold, taken off half.
    {"GroupMasterOnBatchedPixels",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 0)
             batchGroupFader.level = 0x10000;
         if (frame == 20)
             f.groupMaster(0, &batchGroupFader, true);
         if (frame == 21)
             f.groupMaster(1, &batchGroupFader, true);
         if (frame == 35)
             batchGroupFader.level = 0x6000;
         if (frame == 44)
             batchGroupFader.level = 0xE000;
         if (frame == 100)
             batchGroupFader.level = 0x2000;
         if (frame == 130)
             f.groupMaster(1, &batchGroupFader, false);
         if (frame == 160)
             batchGroupFader.level = 0x10000;
     }},
    // A walked colour beside batched ones in every other pixel, while one
    // of the batched ones leaves and the fixtures are updated.
    {"WalkedBesideBatched",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 40)
             f.releaseChannel(1, 1, 30);
         if (frame == 120)
             f.widenSome();
     },
     BatchChase{90, 0, false, false, false, false, false, true}},
    // Four channels chase with one timing: members of four channels, one of
    // them released alone, one inverted and back, an update in between.
    {"FourChannels",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 40)
             f.releaseChannel(1, 4, 20);
         if (frame == 90)
             f.invert(4, true);
         if (frame == 130)
             f.widenSome();
         if (frame == 180)
             f.invert(4, false);
     },
     BatchChase{90, 0, false, false, false, false, false, false, true}},
    // Four-channel members whose levels are reused between pixels, and the
    // same pixels with a 16-bit cyan.
    {"FourChannelsSharedTimings",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 60)
             f.widenSome();
         if (frame == 150)
             f.releaseChannel(0, 3, 0);
     },
     BatchChase{90, 0, false, false, false, true, false, false, true}},
    // Levels past the top and below zero clamp as the walk's do, inverted
    // and not, beside channels whose levels stay within their range; that
    // channel then takes the place of one released.
    {"BeyondFull",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 60)
             f.invert(4, true);
         if (frame == 110)
             f.invert(4, false);
         if (frame == 140)
             f.releaseChannel(1, 1, 0);
     },
     BatchChase{90, 0, false, false, false, false, false, false, true, true}},
    // Levels of one fade from other starts to other targets, the same way
    // or not, in one batch; a master changes during the second fade.
    {"UnevenLevels",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 70)
             f.master(0xA000);
     },
     BatchChase{90, 0, false, false, false, false, false, false, false, false, true}},
    // The level laid over every other pixel takes the first one's intensity
    // out of its batch in the second loop's fade in: the last pixel's,
    // which fades apart, comes into its place, before one that faded as
    // the first did.
    {"LevelApartMovesUp",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 68)
             f.over->startTimeline(engine.clock(), 0);
     },
     [] {
         BatchChase c;
         c.lastLevelApart = true;
         return c;
     }()},
    // A chased intensity's levels past full clamp to its top, with and
    // without a fixture master, and once the master is full again.
    {"ChasedIntensityBeyondFull",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 50)
             f.master(0xA000);
         if (frame == 100)
             f.master(0x10000);
     },
     BatchChase{90, 0, false, false, false, false, false, false, false, false, false, true}},
    {"SecondCueClock", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.secondCueChase = true;
         return c;
     }()},
    // At each loop's end (the steps of frames 62, 124, 187 and 249) the
    // chase's members stay in their batches for the next pass's elements.
    // Here the frame before an end's step changes what that pass builds
    // onto: an update of the pixels, a release or stop of the chase, a
    // jump over or up to the end, a priority move.
    {"UpdatedAtALoopEnd",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 62)
             f.widen();
         if (frame == 124)
             f.restore();
         if (frame == 187)
             f.narrow();
         if (frame == 188)
             f.restore();
     },
     BatchChase{90, 0, false, true}},
    {"ReleasedAtALoopEnd",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 62)
             f.chase->releaseAt(engine.clock(), 30);
         if (frame == 66)
             f.chase->startTimeline(engine.clock(), 0);
         if (frame == 128)
             f.releaseChannel(1, 2, 0);
         if (frame == 191)
             f.releaseChannel(0, 3, 20);
         if (frame == 253)
             f.chase->stop();
     }},
    {"JumpedAtALoopEnd",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         // Over the end into the next pass, then up to just before the end.
         if (frame == 55)
             f.chase->setPosition(0x11000);
         if (frame == 115)
             f.chase->setPosition(0xFF00);
         if (frame == 116)
             f.chase->setPosition(0x2000);
     },
     BatchChase{90, 0, false, true}},
    {"PriorityMovedAtALoopEnd",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 10)
             f.over->startTimeline(engine.clock(), 0);
         if (frame == 62)
             placeAt(engine, f.over, -4);
         if (frame == 124)
             placeAt(engine, f.chase, 8);
         if (frame == 187)
             placeAt(engine, f.over, 12);
     },
     BatchChase{90, 0, false, false, true}},
    // A cue's level fades join their batches as the cue is built, the
    // walk's first frame done for them: over a level whose fade ended (the
    // walk stops there), 16 bits wide, beside the released chase's levels.
    {"WideLevelOverWideLevel", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.wide = true;
         c.fadedCyan = true;
         return c;
     }()},
    // A level that waits for its delay is not joined at its build: the walk
    // waits with it, and joins it once it fades.
    {"DelayedLevels", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.delayedLevels = true;
         return c;
     }()},
    // The chase's channels at a loop's end: a pixel deleted in the frame
    // before the end's step, the other timeline coming in over them as the
    // end is stepped and going again at the next end.
    {"PixelDeletedAtALoopEnd",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 62)
             f.removePixel(2);
         if (frame == 124)
             f.removePixel(0);
     }},
    {"OverAtALoopEnd",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 62)
             f.over->startTimeline(engine.clock(), 0);
         if (frame == 124)
             f.over->releaseAt(engine.clock(), 0);
         if (frame == 187)
             f.over->startTimeline(engine.clock(), 0);
     },
     BatchChase{90, 0, false, false, true}},
    // A loop shorter than a frame: one step passes several ends, each
    // released and built again before the next.
    {"LoopShorterThanAFrame",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 40)
             f.chase->setPosition(0x100);
     },
     [] {
         BatchChase c;
         c.secondCue = 1;
         c.loopEnd = 3;
         return c;
     }()},
    // The next pass's first cue does not chase the second pixel's colours:
    // they are released as at the end, in a loop of usual length and in
    // one shorter than a frame.
    {"ChasedFromTheSecondCue", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.secondPixelLate = true;
         return c;
     }()},
    {"ChasedFromTheSecondCueInAShortLoop", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.secondPixelLate = true;
         c.secondCue = 1;
         c.loopEnd = 3;
         return c;
     }()},
    // The release time edited while the chase plays: one end's release
    // outlasts the next pass, and the next end's is short, so the element
    // it released still fades when the next one is released.
    {"ReleaseTimeEditedBetweenEnds",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 30)
             f.releaseTime(900);
         if (frame == 100)
             f.releaseTime(50);
         if (frame == 150)
             f.releaseTime(200);
     }},
    // The loop's end releases without a fade: the chased elements end at
    // once under the next pass's.
    {"LoopEndWithoutAFade", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.releaseTime = 0;
         return c;
     }()},
    // Every other pixel's chase waits after its cue: the old pass's element
    // shows until the new one starts.
    {"DelayedChase", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.chaseDelay = 10;
         return c;
     }()},
    // Each pixel its own timing, more than the batch's table of reused
    // levels holds near their places: some members find no entry and work
    // theirs out alone, and the table is laid out again while they chase;
    // later half the pixels' chases lose a colour and their members are
    // placed again beside the others.
    {"ManyTimings",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 140)
             f.releaseChannel(0, 2, 0);
     },
     [] {
         BatchChase c;
         c.pixels = 600;
         c.cycle = 4001;
         c.offsetStep = 7;
         return c;
     }(),
     160},
    // Nothing reads the records for 255 frames, as long as the stamps take
    // to come round, without a loop's end between: then each is what the
    // walk wrote, not the one left from the last read.
    {"ReadLongAfterTheLastRecord", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.secondCue = 1400;
         c.loopEnd = 1600;
         return c;
     }(),
     300, 5, 259},
    // A member whose last colour goes past full stores its records; that
    // colour moved to the second cue's batch, the member plays its others
    // without them, and nothing reads them until their stamps come round.
    {"RemovalTurnsAMemberDirect", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.beyondFull = true;
         c.lastColourAgain = true;
         // The last pixel's chase fades in, and would walk: even.
         c.pixels = 5;
         c.secondCue = 100;
         c.loopEnd = 1600;
         return c;
     }(),
     300, 20, 278},
    // The records read every second or third frame only: the loops' ends
    // take up, release and put on notice members whose records are owed.
    {"ReadEverySecondFrame", [](int, BatchPlaybacks &, PlaybackEngine &) {}, {}, kBatchFrames, 0, 0, 2},
    {"ReadEveryThirdFrame", [](int, BatchPlaybacks &, PlaybackEngine &) {}, {}, kBatchFrames, 0, 0, 3},
    {"LateChaseReadEverySecondFrame", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.secondPixelLate = true;
         return c;
     }(),
     kBatchFrames, 0, 0, 2},
    {"LateChaseReadEveryThirdFrame", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.secondPixelLate = true;
         return c;
     }(),
     kBatchFrames, 0, 0, 3},
    // A colour released with a fade chases again from the loop's end: it
    // joins in the step that puts its pixel's other colours on notice.
    {"JoinAtTheLoopEnd",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 50)
             f.releaseChannel(1, 2, 44);
     }},
    // The first cue's chase edited in the pass before an end, and in the
    // frame whose step takes the end: the next pass builds other timings
    // for some of the channels its members are on notice for.
    {"FirstCueEditedDuringThePass",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         const auto step = [&f](int nth, quint32 offset, quint32 hold) {
             f.editFirstCue([=](Look &look) {
                 int n = 0;
                 for (Lkel &e : look.elements())
                     if (e.getType() == Lkel::LKEL_SEQUENCE_REF && n++ == nth)
                         e.setScaledValues(90, offset, hold);
             });
         };
         if (frame == 30)
             step(1, 7, 0);
         if (frame == 100)
             step(4, 1, 300);
         if (frame == 187)
             step(7, 50, 13);
     }},
    // The first cue alone before the end: every end rebuilds it.
    {"LoopOfOneCue", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.oneCue = true;
         return c;
     }()},
    // Half the pixels chase again from a second cue early in a short loop:
    // the end releases both cues' elements on the same channels.
    {"SecondCueChasesInAShortLoop", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.secondCueChase = true;
         c.secondCue = 10;
         c.loopEnd = 60;
         return c;
     }()},
    // Stopped and released in the frame whose step takes an end, and
    // stopped in the frame after an end's rebuild.
    {"StoppedAtTheLoopEnd",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &engine) {
         if (frame == 62)
             f.chase->stop();
         if (frame == 70 || frame == 140)
             f.chase->startTimeline(engine.clock(), 0);
         if (frame == 133)
             f.chase->stop();
         if (frame == 202)
             f.chase->releaseAt(engine.clock(), 30);
     }},
    // Each end's release outlasts the next pass: the elements of two passes
    // before still fade under the new one.
    {"ReleaseLongerThanThePass", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.releaseTime = 600;
         return c;
     }()},
    // The second cue's intensities fade for longer than the stamps take to
    // come round, read only at its start and at the frame their stamps
    // come round.
    {"LevelReadLongAfterItsLastRecord", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.secondCue = 20;
         c.secondLevelFade = 1300;
         c.loopEnd = 1600;
         return c;
     }(),
     300, 7, 261},
    // Every other pixel's intensity released mid-fade, from a record no
    // read has brought up since many frames.
    {"LevelReleasedUnread",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 30)
             f.releaseChannel(1, 0, 30);
     },
     [] {
         BatchChase c;
         c.levelFade = 400;
         c.unevenLevels = true;
         return c;
     }(),
     kBatchFrames, 15, 45},
    // Every other pixel's intensity, still fading in, chases from the
    // second cue.
    {"LevelJoinsAChase", [](int, BatchPlaybacks &, PlaybackEngine &) {},
     [] {
         BatchChase c;
         c.levelFade = 600;
         c.secondCueChasedIntensity = true;
         return c;
     }(),
     kBatchFrames, 15, 45},
    // A pixel removed mid-fade: the last member takes its place, and its
    // fade is its own (the levels differ from pixel to pixel).
    {"LevelMemberRemoved",
     [](int frame, BatchPlaybacks &f, PlaybackEngine &) {
         if (frame == 25)
             f.removePixel(0);
     },
     [] {
         BatchChase c;
         c.levelFade = 400;
         c.unevenLevels = true;
         return c;
     }(),
     kBatchFrames, 10, 45},
};

INSTANTIATE_TEST_SUITE_P(Edges, PlaybackBatches, ::testing::ValuesIn(kBatchCases),
                         [](const ::testing::TestParamInfo<BatchCase> &info) { return std::string(info.param.name); });

// The plan and the editor read the records on their own thread, under the
// data lock, while the engine's thread plays the frames.
class PlaybackBatchReaders : public PlaybackBatches
{
protected:
    // The value another thread reads while frames go on, and what this
    // thread, the frames' own, reads after each frame played meanwhile.
    template <class Read, class Shown>
    std::pair<int32_t, std::vector<int32_t>> readAside(int &frame, Read read, Shown shownNow)
    {
        std::atomic<bool> done{false};
        int32_t value = -1;
        std::thread reader([&] {
            value = read();
            done = true;
        });
        // A reader that did not wait would read before the next frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::vector<int32_t> shown;
        for (int k = 0; k < 100 && !done; ++k) {
            runTo(4 + 4 * frame++);
            shown.push_back(shownNow());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        reader.join();
        return {value, shown};
    }

    // The scene loaded and its chase timeline played up to the frame.
    int playUpTo(const BatchScene &scene, int frames)
    {
        PlayBatches::setEnabled(true);
        load();
        auto *chase = dynamic_cast<TimelinePlayback *>(engine().cuelistPlayback(scene.chase));
        EXPECT_NE(chase, nullptr);
        if (!chase)
            return 0;
        runTo(0);
        chase->startTimeline(engine().clock(), 0);
        int frame = 0;
        for (; frame < frames; ++frame)
            runTo(4 + 4 * frame);
        return frame;
    }

    static void expectShown(int32_t value, const std::vector<int32_t> &shown)
    {
        EXPECT_NE(std::find(shown.begin(), shown.end(), value), shown.end())
            << "read " << value << " while the frames showed " << ::testing::PrintToString(shown);
    }
};

TEST_P(PlaybackBatchReaders, ReadersOnAnotherThreadGetTheChasedLevel)
{
    const BatchScene scene = build();
    int frame = playUpTo(scene, 30);
    ASSERT_GE(PlayBatches::memberCount(), size_t(scene.pixels.size() * 3)) << "the colours chase in batches";

    // The editor's capture of a channel reads its last level: the byte the
    // drivers send of it.
    const quint32 first = scene.pixels[1];
    const PlayParam *magenta = dynamic_cast<PlayFixElement *>(engine().element(first))->param(2);
    const auto levelOf = [first] {
        PlaybackAPI::ElementPlayState state;
        PlaybackAPI::elementPlayState(first, 2, state);
        return int32_t(state.value);
    };
    const auto byteShown = [magenta] { return int32_t(*magenta->outputByte(false)); };
    const auto [level, levelsShown] = readAside(frame, levelOf, byteShown);
    expectShown(level, levelsShown);
    EXPECT_LE(levelsShown.size(), 40u) << "the reader waits for the next frame, not for its time limit";
    // An edit reads its parameters one after another: a read a few frames
    // later finds the records current without waiting for a frame.
    for (int k = 0; k < 3; ++k)
        runTo(4 + 4 * frame++);
    const auto [again, framesMeanwhile] = readAside(frame, levelOf, byteShown);
    EXPECT_TRUE(framesMeanwhile.empty()) << framesMeanwhile.size() << " frames";
    EXPECT_EQ(again, *magenta->outputByte(false));

    // The plan's first read after its change hook is installed, the chase
    // having played on without its records meanwhile, past the frames a
    // read keeps them written.
    for (int k = 0; k < 60; ++k)
        runTo(4 + 4 * frame++);
    setParamChangeHook(&logBatchChange, nullptr);
    const quint32 second = scene.pixels[2];
    const auto feedbackOf = [second] {
        PlanFeedback record;
        PlaybackAPI::feedbackState(second, 2, record);
        return record.value;
    };
    const auto [percent, percentsShown] = readAside(frame, feedbackOf, feedbackOf);
    expectShown(percent, percentsShown);
}

// The same readers, while only level batches leave records owed.
class PlaybackLevelReaders : public PlaybackBatchReaders
{
};

TEST_P(PlaybackLevelReaders, ReadersOnAnotherThreadGetTheFadingIntensity)
{
    const BatchScene scene = build();
    // Into the second pass's first cue, whose intensities fade in batches
    // while the colours the first pass chased are released and walk.
    int frame = playUpTo(scene, 64);
    ASSERT_GE(PlayBatches::memberCount(), size_t(scene.pixels.size())) << "the intensities fade in a batch";
    auto *element = dynamic_cast<PlayFixElement *>(engine().element(scene.pixels[1]));
    ASSERT_NE(element, nullptr);
    const quint32 first = scene.pixels[1];
    const auto levelOf = [first] {
        PlaybackAPI::ElementPlayState state;
        PlaybackAPI::elementPlayState(first, 0, state);
        return int32_t(state.value);
    };
    const auto levelShown = [element] { return int32_t(element->readParam(0)->lastValue); };
    const auto [level, levelsShown] = readAside(frame, levelOf, levelShown);
    expectShown(level, levelsShown);
    EXPECT_LE(levelsShown.size(), 40u) << "the reader waits for the next frame, not for its time limit";
}

INSTANTIATE_TEST_SUITE_P(Level, PlaybackLevelReaders,
                         ::testing::Values(BatchCase{"LateColours", [](int, BatchPlaybacks &, PlaybackEngine &) {},
                                                     [] {
                                                         BatchChase c;
                                                         c.lateColours = true;
                                                         return c;
                                                     }()}),
                         [](const ::testing::TestParamInfo<BatchCase> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Chase, PlaybackBatchReaders,
                         ::testing::Values(BatchCase{"Plain", [](int, BatchPlaybacks &, PlaybackEngine &) {}}),
                         [](const ::testing::TestParamInfo<BatchCase> &info) { return std::string(info.param.name); });

} // namespace PlaybackBatchesTest
