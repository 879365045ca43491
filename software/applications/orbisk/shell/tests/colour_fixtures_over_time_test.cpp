// Colour fixtures of one, four and several elements played over time by the
// running program: what each element plays, what the plan draws for it and
// what goes out on its channels, worked out from the scene's colours and
// timing.

#include "editing_while_simulated_fixture.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/widgets/create_timeline_elements_command.h"

#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/programming/build_queue.h"

#include <cmath>
#include <limits>

namespace editing_while_simulated {

constexpr quint32 WhiteFunction = 6;

class ColourFixturesOverTime : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        const FixtureModelElement pixel = element(FixtureModelElement::ColourMixing, {Cyan, Magenta, Yellow});
        rgbwKey = addModel(62, QStringLiteral("RGBW"),
                           {element(FixtureModelElement::ColourMixing | FixtureModelElement::HasWhite,
                                    {Cyan, Magenta, Yellow, WhiteFunction})});
        barKey = addModel(63, QStringLiteral("Bar"), {pixel, pixel, pixel});
        rgbw = addFixtures(rgbwKey, foyer, {{400, 100}}).at(0);
        bar = addFixtures(barKey, foyer, {{600, 100}}).at(0);
        barElements = Archive::getObject<Fixture>(bar.fixture, db)->elementIds();
        ASSERT_EQ(barElements.size(), 3);
        PatchRecordContainer records;
        records.patchFixture(rgbw.fixture, 0, quint32(universe), RgbwAt);
        records.patchFixture(bar.fixture, 0, quint32(universe), BarAt);
        ASSERT_TRUE(
            push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));
        engine()->undoManager()->projectStack()->clear();
        editLook = plan();
    }

    // The engine's level of a function, in percent.
    static double played(quint32 element, quint32 function)
    {
        ::PlanFeedback record;
        PlaybackAPI::feedbackState(element, function, record);
        return record.value / 65536.0;
    }
    // The high byte of a 16-bit channel on the wire.
    int byteAt(int channel) const { return EditingWhileSimulated::channel(universe, channel); }

    QColor drawnAtPixel(int p) const
    {
        LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(bar.instance);
        if (!item)
            return QColor();
        const QRectF r = item->sceneBoundingRect();
        const QPointF at(r.left() + r.width() * (2 * p + 1) / 6.0, r.center().y());
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        engine()->planScene()->render(&painter, QRectF(0, 0, 1, 1), QRectF(at, QSizeF(1, 1)));
        painter.end();
        return image.pixelColor(0, 0);
    }

    static bool near(const QColor &a, const QColor &b, int by = 3)
    {
        return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by &&
               std::abs(a.blue() - b.blue()) <= by;
    }

    static constexpr quint32 RgbwAt = 100, BarAt = 120;
    FixtureModelKey rgbwKey, barKey;
    Placed rgbw, bar;
    QVector<quint32> barElements;
};

// A static scene fades the four-colour fixture and each pixel of the bar to
// its own colour: the white channel takes the part common to red, green and
// blue out of the colour channels.
TEST_F(ColourFixturesOverTime, AStaticSceneFadesEachElementToItsColour)
{
    // Pink on the four-colour fixture: red full, green and blue at half.
    Look look;
    look.appendElement(level(rgbw.element, Cyan, 0));
    look.appendElement(level(rgbw.element, Magenta, 0x8000));
    look.appendElement(level(rgbw.element, Yellow, 0x8000));
    const quint16 cmy[3][3] = {{0, 0xFFFF, 0xFFFF}, {0xFFFF, 0, 0xFFFF}, {0xFFFF, 0xFFFF, 0}};
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c)
            look.appendElement(level(barElements[p], Cyan + quint32(c), cmy[p][c]));
    look.setFadeTime(200);
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<StaticScene>(contentOf(foyerScene), db)->look = look;
        edit.commit();
    }
    QCoreApplication::processEvents();

    play({});
    const qint64 start = PlaybackAPI::currentTime();
    PlaybackAPI::startScene(foyerScene, 200, start);

    // Over the two seconds of the fade each pixel's colour channels move one
    // way only, towards their levels.
    std::vector<double> last(9, -1);
    bool monotonic = true, midway = false;
    within([&] {
        for (int p = 0; p < 3; ++p) {
            for (int c = 0; c < 3; ++c) {
                const double now = played(barElements[p], Cyan + quint32(c));
                double &before = last[size_t(3 * p + c)];
                const bool up = cmy[p][c] != 0;
                if (before >= 0 && (up ? now < before - 0.5 : now > before + 0.5))
                    monotonic = false;
                if (now > 20 && now < 80)
                    midway = true;
                before = now;
            }
        }
        return PlaybackAPI::currentTime() - start > 260;
    }, 6000);
    EXPECT_TRUE(monotonic);
    EXPECT_TRUE(midway) << "the levels pass through the fade";

    // At the end: the bar's pixels red, green and blue, on the plan and on
    // the wire (six bytes per pixel, high bytes first).
    const QColor pixels[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(within([&] { return near(drawnAtPixel(p), pixels[p]); }))
            << "pixel " << p << " drawn " << text(drawnAtPixel(p));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(byteAt(int(BarAt) + 6 * p + 2 * c), cmy[p][c] ? 0xFF : 0) << "pixel " << p << " channel " << c;
    }
    // Pink: the white takes the half that red, green and blue share; the
    // colour channels keep the rest (red full, green and blue off).
    const int rgbwBytes[4] = {0x80, 0xFF, 0xFF, 0x80};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(byteAt(int(RgbwAt) + 2 * c), rgbwBytes[c], 1) << "four-colour channel " << c;
    EXPECT_TRUE(within([&] { return near(drawnCentre(rgbw.instance), QColor(255, 128, 128), 4); }))
        << text(drawnCentre(rgbw.instance));
    plan().copy(1400, 100, 1300, 400).save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                                            QStringLiteral("/colour_fixtures_static.png"));
    expectStoppedToEditLook("a static scene of colour fixtures played", editLook);
}

// A new dynamic scene plays its default colour sequence on every element of
// its space: four colours, each held for its step of two seconds less the
// quarter second spent fading into the next, every element in step.
TEST_F(ColourFixturesOverTime, ADynamicScenesDefaultSequenceStepsEveryTwoSeconds)
{
    ASSERT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }, 10000));
    const ObjectId scene = addScene(Scene::Dynamic, foyer, QPointF(600, 420));
    ASSERT_GE(scene, 0);
    ASSERT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }, 10000));
    editLook = plan();
    // The template's colours at full brightness, as cyan, magenta and yellow
    // in percent: (190, 229, 255), (175, 87, 255), (103, 253, 255), (255, 66, 97).
    const QColor colours[4] = {QColor(190, 229, 255), QColor(175, 87, 255), QColor(103, 253, 255),
                               QColor(255, 66, 97)};
    const auto percentOf = [](int byte) { return (255 - byte) * 100.0 / 255; };
    const auto which = [&](quint32 element) {
        for (int k = 0; k < 4; ++k) {
            const QColor &c = colours[k];
            if (std::abs(played(element, Cyan) - percentOf(c.red())) < 1.5 &&
                std::abs(played(element, Magenta) - percentOf(c.green())) < 1.5 &&
                std::abs(played(element, Yellow) - percentOf(c.blue())) < 1.5)
                return k;
        }
        return -1;
    };

    // The engine takes the new scene's timeline in one of its next frames.
    ASSERT_TRUE(within([&] { return PlaybackEngine::instance().cuelistPlayback(quint32(contentOf(scene))) != nullptr; }));
    play({});
    PlaybackAPI::startScene(scene, 0, PlaybackAPI::currentTime());
    // Past the scene's fade in, then over twelve seconds: the colour held,
    // when it began and ended, in the engine's hundredths.
    ASSERT_TRUE(within([&] { return which(colourF.element) >= 0; }, 6000)) << "the sequence's first colour";
    struct Hold
    {
        int colour;
        qint64 from, to;
    };
    std::vector<Hold> holds;
    bool inStep = true, drawnRight = true, wireRight = true;
    const qint64 begin = PlaybackAPI::currentTime();
    within([&] {
        const qint64 now = PlaybackAPI::currentTime();
        const int k = which(colourF.element);
        if (k >= 0) {
            for (quint32 e : barElements)
                inStep = inStep && which(e) == k;
            if (holds.empty() || holds.back().colour != k)
                holds.push_back({k, now, now});
            holds.back().to = now;
            // Checked in the middle of a hold, away from the fades.
            if (now - holds.back().from > 60 && now - holds.back().from < 120) {
                drawnRight = drawnRight && near(drawnCentre(colourF.instance), colours[k], 4);
                const int at = int(startOf[colourF.fixture]);
                wireRight = wireRight && std::abs(byteAt(at) - (255 - colours[k].red())) <= 1 &&
                            std::abs(byteAt(at + 2) - (255 - colours[k].green())) <= 1 &&
                            std::abs(byteAt(at + 4) - (255 - colours[k].blue())) <= 1;
            }
        }
        return now - begin > 1200;
    }, 20000);
    std::string seen;
    for (const Hold &h : holds)
        seen += std::to_string(h.colour) + " (" + std::to_string(h.to - h.from) + ") ";
    EXPECT_TRUE(inStep) << "every pixel of the bar shows the same colour";
    EXPECT_TRUE(drawnRight) << "the plan draws the colour held";
    EXPECT_TRUE(wireRight) << "the wire carries the colour held";
    ASSERT_GE(holds.size(), 5u) << seen;
    // The first and last holds are cut by the sampling.
    for (size_t i = 1; i + 1 < holds.size(); ++i) {
        EXPECT_EQ(holds[i].colour, (holds[i - 1].colour + 1) % 4) << "step " << i << ": " << seen;
        EXPECT_NEAR(double(holds[i].to - holds[i].from), 175.0, 15.0) << "step " << i << ": " << seen;
        EXPECT_NEAR(double(holds[i + 1].from - holds[i].from), 200.0, 12.0) << "step " << i << ": " << seen;
    }
    expectStoppedToEditLook("a dynamic scene played", editLook);
}

// A timeline scene's cue of one colour (the template's red) on the whole
// project from 1 s to 4 s, a second to fade in and one to fade out, played in
// the foyer: each of its elements is unlit before, red in the hold, passes
// through the release and is unlit after; undoing the cue while it plays
// takes the red away.
TEST_F(ColourFixturesOverTime, ATimelineScenesColourCuePlaysOnItsTimes)
{
    PresetTemplates::LumekPresetLibrary *library = engine()->presetLibrary();
    const quint16 singleColour = library->indexOf(QUuid(QStringLiteral("{136F71D0-A483-4705-AF41-3803608DECF8}")));
    ASSERT_NE(singleColour, 0xFFFF);
    TimelineElementDescription cue;
    ASSERT_TRUE(library->createTemplate(singleColour)->apply(cue.content.parameters));
    cue.content.targets.insert(FixOrGroupKey(22, 0));
    cue.start = 1000;
    cue.end = 4000;
    cue.fade = 1000;
    cue.release = 1000;
    const ObjectId scene = addScene(Scene::TimelineScene, foyer, QPointF(950, 420));
    ASSERT_GE(scene, 0);
    editLook = plan();
    const ObjectId timeline = contentOf(scene);
    ASSERT_TRUE(push(std::make_unique<CreateTimelineElementsCommand>(timeline, cue)));
    ASSERT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }, 10000));
    ASSERT_TRUE(within([&] { return PlaybackEngine::instance().cuelistPlayback(quint32(timeline)) != nullptr; }));

    play({});
    qint64 start = PlaybackAPI::currentTime();
    // As the scene list starts it: with the content's own fade times.
    PlaybackAPI::startScene(scene, std::numeric_limits<qint32>::max(), start);
    const std::vector<quint32> red = {colourF.element, rgbw.element, barElements[0], barElements[1], barElements[2]};
    const auto magenta = [&](quint32 e) { return played(e, Magenta); };
    std::string wrong;
    bool rising = false, faded = false, held = false;
    // Milliseconds of the engine's clock since the scene started.
    const auto position = [&] { return (PlaybackAPI::currentTime() - start) * 10; };
    within([&] {
        const qint64 at = position();
        for (quint32 e : red) {
            const double m = magenta(e), c = played(e, Cyan), y = played(e, Yellow);
            // Away from the edges by a frame or two of the engine.
            if ((at < 900 || at > 5200) && m > 1)
                wrong += "lit at " + std::to_string(at) + " ";
            if (at > 2150 && at < 3850) {
                held = true;
                if (std::abs(m - 100) > 1 || std::abs(y - 100) > 1 || c > 1)
                    wrong += "not red at " + std::to_string(at) + " ";
            }
            if (at > 1300 && at < 1700 && m > 10 && m < 90)
                rising = true;
            if (at > 4300 && at < 4700 && m > 10 && m < 90)
                faded = true;
        }
        if (at > 2500 && at < 3500) {
            if (!near(drawnCentre(colourF.instance), QColor(255, 0, 0)) || !near(drawnAtPixel(1), QColor(255, 0, 0)))
                wrong += "not drawn red at " + std::to_string(at) + " ";
            const int r = int(RgbwAt);
            if (byteAt(r) != 0 || byteAt(r + 2) != 0xFF || byteAt(r + 4) != 0xFF || byteAt(r + 6) != 0)
                wrong += "four-colour wire at " + std::to_string(at) + " ";
        }
        return at > 5600;
    }, 15000);
    EXPECT_TRUE(wrong.empty()) << wrong.substr(0, 400);
    EXPECT_TRUE(held);
    EXPECT_TRUE(rising) << "the cue fades in";
    EXPECT_TRUE(faded) << "the cue fades out";

    // Undone in the middle of its hold: the timeline plays on without it.
    start = PlaybackAPI::currentTime();
    PlaybackAPI::startScene(scene, 0, start);
    ASSERT_TRUE(within([&] { const qint64 at = position(); return at > 2200 && at < 3000; }, 6000)) << position();
    ASSERT_TRUE(within([&] { return magenta(colourF.element) > 99; }));
    undo();
    ASSERT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }, 10000));
    EXPECT_TRUE(within([&] { return magenta(colourF.element) < 1 && magenta(barElements[2]) < 1; }))
        << magenta(colourF.element) << " at " << position();
    redo();
    ASSERT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }, 10000));
    PlaybackAPI::startScene(scene, 0, PlaybackAPI::currentTime());
    EXPECT_TRUE(within([&] { return magenta(colourF.element) > 99 && magenta(barElements[2]) > 99; }, 6000))
        << "redone";
    expectStoppedToEditLook("a timeline scene's colour cue played", editLook);
}

} // namespace editing_while_simulated
