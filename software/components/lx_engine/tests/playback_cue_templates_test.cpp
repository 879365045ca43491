// Cues built again from what their first build kept, against the same cues
// built from their looks' elements every time: every channel's levels and
// every element's timing must be the same frame by frame, also when the
// look, a fixture's type, its patch or a master changes between two builds
// of one cue.

#include "playback_project.h"

#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/playback/playparam.h"

#include "tarnix_core/archive/transponders.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

namespace {

using PlaybackTest::EngineProject;

constexpr int kTemplatePixels = 5;
constexpr int kTemplateFrames = 240;
constexpr Archive::ObjectId kTemplateGroup = 7;

struct TemplateScene
{
    Archive::ObjectId show = Archive::INVALID_OBJECT;
    Archive::ObjectId universe = Archive::INVALID_OBJECT;
    QVector<quint32> pixels;
    std::vector<Archive::ObjectId> fixtures;
    Archive::ObjectId model = Archive::INVALID_OBJECT;
    // Cyan in 16 bits; without cyan, the colours after it move up a place.
    Archive::ObjectId wideModel = Archive::INVALID_OBJECT;
    Archive::ObjectId narrowModel = Archive::INVALID_OBJECT;
};

struct TemplateEdits
{
    TimelinePlayback *show = nullptr;
    std::function<void(int cue)> editLook;
    std::function<void(Archive::ObjectId model)> assign;
    std::function<void(int shift)> repatch;
    const TemplateScene *scene = nullptr;
};

struct TemplateCase
{
    const char *name;
    std::function<void(int frame, TemplateEdits &, PlaybackEngine &)> event;
};

void PrintTo(const TemplateCase &c, std::ostream *os)
{
    *os << c.name;
}

Lkel templateLevel(quint32 fixel, quint8 function, quint16 value, int fade, quint8 path = 1)
{
    Lkel e(function, value);
    e.setFixelId(quint16(fixel));
    e.setFirstTime(fade);
    e.setSourceFlags(path);
    return e;
}

Lkel templateStep(quint32 fixel, quint8 function, quint32 offset, quint32 hold)
{
    Lkel step;
    step.setFixelId(quint16(fixel));
    step.setChannel(function);
    step.setType(Lkel::LKEL_SEQUENCE_REF);
    step.setValue(0);
    step.setSourceFlags(function == 2 ? 0 : 1);
    step.setFirstTime(20);
    step.setScaledValues(90, offset, hold);
    return step;
}

// The looks of the two cues; an edit changes levels, a hold, a fade and
// takes a pixel's colours out.
void templateLooks(const QVector<quint32> &pixels, bool edited, Look &up, Look &down)
{
    LookSequence chase;
    for (quint8 f = 1; f <= 3; ++f)
        for (qint32 v : {0, 0x10000, 0x4000 * f, 0xC000})
            chase.append(f, v);
    up.appendSequence(chase);
    for (int i = 0; i < pixels.size(); ++i) {
        const quint32 fixel = pixels[i];
        Lkel level = templateLevel(fixel, 0, quint16(edited ? 200 - 9 * i : 250), 61);
        if (i % 2 == 1) {
            // An effect whose timer starts at the build's video time.
            level.setFiveBitField(quint8(1 + i % 3));
            level.setParam(quint32(40 + 10 * i));
            level.setScaledValues(quint32(60 + 7 * i), 0, quint32(5 * i));
        }
        up.appendElement(level);
        if (edited && i == 3)
            continue;
        for (quint8 f = 1; f <= 3; ++f)
            up.appendElement(templateStep(fixel, f, quint32(i % 3), quint32(edited && f == 3 ? 900 : 13 * i)));
    }
    for (int i = 0; i < pixels.size(); ++i) {
        const quint32 fixel = pixels[i];
        if (i == 2) {
            // A release first: the level after it still decides the fade kind.
            Lkel release = templateLevel(fixel, 0, 0, 30);
            release.setType(1);
            down.appendElement(release);
        }
        down.appendElement(templateLevel(fixel, 0, quint16(edited ? 0 : 30), 97 + i, quint8(i % 2 == 0 ? 0 : 5)));
        down.appendElement(templateLevel(fixel, quint8(1 + i % 3), quint16(edited ? 10 : 90), edited ? 40 : 70,
                                         quint8(i == 1 ? 0 : 4)));
    }
}

class PlaybackCueTemplates : public EngineProject, public ::testing::WithParamInterface<TemplateCase>
{
protected:
    void SetUp() override
    {
        PlaybackTest::application();
        EngineProject::SetUp();
    }
    void TearDown() override
    {
        TimelinePlayback::setCueTemplatesEnabled(true);
        EngineProject::TearDown();
    }

    TemplateScene build()
    {
        TemplateScene scene;
        add(Controller::ARRAY_ID, new Controller, 1);
        scene.model = addPixelModel();
        scene.wideModel = addPixelModel(true);
        scene.narrowModel = addPixelModel(false, false);
        auto *universe = new Universe(1, UniverseKey{UniverseKey::ArtNet, 2, 0});
        QVector<quint64> members;
        for (int i = 0; i < kTemplatePixels; ++i) {
            Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
            scene.pixels.append(addFixtureOfModel(scene.model, {}, &fixtureId).front());
            scene.fixtures.push_back(fixtureId);
            members.append(fixtureMember(quint32(fixtureId)));
            PatchRecord record;
            record.first = scene.pixels.back();
            record.second = 0;
            record.third = quint16(4 * i);
            record.fourth = 4;
            universe->addPatchRecord(record);
        }
        scene.universe = add(Universe::ARRAY_ID, universe);
        addGroup(kTemplateGroup, 70, members);
        Look up, down;
        templateLooks(scene.pixels, false, up, down);
        auto *cuelist = new Cuelist;
        cuelist->cueAt(cuelist->insertCue(0, 0)).look = up;
        cuelist->cueAt(cuelist->insertCue(1, 130)).look = down;
        cuelist->cueAt(cuelist->insertCue(2, 250)).look = Look();
        scene.show = add(Cuelist::ARRAY_ID, cuelist);
        auto *timeline = new Timeline;
        timeline->options().optionFlags = 0x04; // loop
        add(Timeline::ARRAY_ID, timeline, scene.show);
        return scene;
    }

    // Committed as the application does, its handlers fed during the commit.
    void commit(Archive::ArrayId array, const std::function<void()> &edit)
    {
        Archive::ArrayTransponder feed(array, db);
        feed.callback = [](const Archive::ArrayChangeSignal &signal) {
            PlaybackEngine::instance().onArrayChanged(signal);
        };
        {
            Archive::EditTransaction transaction(db);
            edit();
            transaction.commit();
        }
        QCoreApplication::sendPostedEvents();
        engine().onCommitFinished();
    }

    // Each pixel `shift` places further along the universe, in an open edit.
    void patch(const TemplateScene &scene, int shift)
    {
        auto universe = Archive::editObject<Universe>(scene.universe, db);
        for (const PatchRecord &record : std::set<PatchRecord>(universe->patchRecords()))
            universe->removePatchRecord(record);
        for (int i = 0; i < scene.pixels.size(); ++i)
            universe->addPatchRecord(
                PatchRecord{scene.pixels[i], 0, quint16(4 * ((i + shift) % scene.pixels.size())), 4});
    }

    void restoreProject(const TemplateScene &scene)
    {
        Look up, down;
        templateLooks(scene.pixels, false, up, down);
        Archive::EditTransaction edit(db);
        auto cuelist = Archive::editObject<Cuelist>(scene.show, db);
        cuelist->cueAt(0).look = up;
        cuelist->cueAt(1).look = down;
        for (Archive::ObjectId fixture : scene.fixtures)
            Archive::editObject<Fixture>(fixture, db)->reassignFixtureModel(scene.model, db);
        patch(scene, 0);
        edit.commit();
    }

    // Every frame's state, one row of numbers per frame.
    std::vector<std::vector<int64_t>> play(const TemplateScene &scene, bool templates)
    {
        TimelinePlayback::setCueTemplatesEnabled(templates);
        load();
        TemplateEdits edits;
        edits.scene = &scene;
        edits.show = dynamic_cast<TimelinePlayback *>(engine().cuelistPlayback(scene.show));
        EXPECT_NE(edits.show, nullptr);
        std::vector<std::vector<int64_t>> rows;
        if (!edits.show)
            return rows;
        edits.editLook = [this, &scene](int cue) {
            commit(Cuelist::ARRAY_ID, [&] {
                Look up, down;
                templateLooks(scene.pixels, true, up, down);
                Archive::editObject<Cuelist>(scene.show, db)->cueAt(cue).look = cue == 0 ? up : down;
            });
        };
        edits.assign = [this, &scene](Archive::ObjectId model) {
            commit(Fixture::ARRAY_ID, [&] {
                for (size_t i = 0; i < scene.fixtures.size(); i += 2)
                    Archive::editObject<Fixture>(scene.fixtures[i], db)->reassignFixtureModel(model, db);
            });
        };
        edits.repatch = [this, &scene](int shift) {
            commit(Universe::ARRAY_ID, [&] { patch(scene, shift); });
        };
        runTo(0);
        edits.show->startTimeline(engine().clock(), 0);
        for (int frame = 0; frame < kTemplateFrames; ++frame) {
            GetParam().event(frame, edits, engine());
            runTo(4 + 4 * frame);
            std::vector<int64_t> row{edits.show->onStageNow(), edits.show->currentCue()};
            for (quint32 fixel : scene.pixels) {
                const auto *element = dynamic_cast<const PlayFixElement *>(engine().element(fixel));
                if (!element) {
                    row.push_back(-100);
                    continue;
                }
                for (uint32_t f = 0; f < 4; ++f) {
                    const PlayParam *p = const_cast<PlayFixElement *>(element)->readParam(f);
                    if (!p) {
                        row.push_back(-101);
                        continue;
                    }
                    row.insert(row.end(), {*p->outputByte(true) << 8 | *p->outputByte(false), p->output(), p->value, p->plainValue, p->lastValue, p->previousValue,
                                           p->fxSum, p->stackCount, int64_t(p->elements().size())});
                    for (const auto &e : p->elements())
                        row.insert(row.end(), {e->kind(), e->stateWord(), e->startTime(), e->fadeTime(),
                                               e->cueKey(), e->layer(), PlaybackTest::chaseStartLevel(*e)});
                }
            }
            rows.push_back(std::move(row));
        }
        driver.reset();
        engine().unload();
        // The next play starts from the same project.
        restoreProject(scene);
        return rows;
    }
};

TEST_P(PlaybackCueTemplates, FramesMatchTheBuildsFromTheLooks)
{
    const TemplateScene scene = build();
    const auto fromTemplates = play(scene, true);
    const auto fromLooks = play(scene, false);
    ASSERT_EQ(fromTemplates.size(), size_t(kTemplateFrames));
    ASSERT_EQ(fromLooks.size(), size_t(kTemplateFrames));
    for (int frame = 0; frame < kTemplateFrames; ++frame) {
        const auto &a = fromTemplates[size_t(frame)], &b = fromLooks[size_t(frame)];
        ASSERT_EQ(a.size(), b.size()) << "frame " << frame;
        for (size_t k = 0; k < a.size(); ++k)
            ASSERT_EQ(a[k], b[k]) << "frame " << frame << ", entry " << k;
    }
}

// The timeline loops every 250 hundredths (62.5 frames); its second cue
// starts 130 into each loop.
const TemplateCase kTemplateCases[] = {
    {"Looping", [](int, TemplateEdits &, PlaybackEngine &) {}},
    // Each look edited while the other cue plays, so the next build of the
    // edited cue is from the new look.
    {"LookEdited",
     [](int frame, TemplateEdits &e, PlaybackEngine &) {
         if (frame == 80)
             e.editLook(0);
         if (frame == 140)
             e.editLook(1);
     }},
    // Every other pixel's type changes between builds: a 16-bit cyan, then
    // no cyan, then the first type again.
    {"FixtureTypeChanged",
     [](int frame, TemplateEdits &e, PlaybackEngine &) {
         if (frame == 50)
             e.assign(e.scene->wideModel);
         if (frame == 110)
             e.assign(e.scene->narrowModel);
         if (frame == 175)
             e.assign(e.scene->model);
     }},
    {"Repatched",
     [](int frame, TemplateEdits &e, PlaybackEngine &) {
         if (frame == 50)
             e.repatch(2);
         if (frame == 120)
             e.repatch(0);
     }},
    // Dark under the master at one build of a cue and lit at the next.
    {"MasterChanged",
     [](int frame, TemplateEdits &, PlaybackEngine &engine) {
         if (frame == 0)
             engine.setGroupFader(GroupFaderKey::groupKey(kTemplateGroup), engine.clock(), 0, 0, 0);
         if (frame == 70)
             engine.setGroupFader(GroupFaderKey::groupKey(kTemplateGroup), engine.clock(), 0x10000, 20, 0);
         if (frame == 150)
             engine.setGroupFader(GroupFaderKey::groupKey(kTemplateGroup), engine.clock(), 0x3000, 0, 0);
     }},
    // A space's mask leaves a pixel out of some builds: the pixels after it
    // still take their own entries.
    {"Masked",
     [](int frame, TemplateEdits &e, PlaybackEngine &) {
         if (frame == 30) {
             auto mask = std::make_shared<bitvector>();
             for (int i = 0; i < e.scene->pixels.size(); ++i)
                 if (i != 2)
                     mask->setBit(e.scene->pixels[i], true);
             e.show->setFixelMask(std::move(mask));
         }
         if (frame == 150)
             e.show->setFixelMask(nullptr);
     }},
    // A jump back builds every cue up to the position again.
    {"JumpedBack",
     [](int frame, TemplateEdits &e, PlaybackEngine &) {
         if (frame == 50 || frame == 160)
             e.show->setPosition(0x4000);
     }},
};

INSTANTIATE_TEST_SUITE_P(Edges, PlaybackCueTemplates, ::testing::ValuesIn(kTemplateCases),
                         [](const ::testing::TestParamInfo<TemplateCase> &info) { return std::string(info.param.name); });

} // namespace
