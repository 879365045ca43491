// The output records of a few hundred frames of a project that plays every
// common kind of element (crossfades, stepped sequences, table effects,
// 16-bit and derived channels, masters, dimmer curves, a looping timeline
// over a static scene), hashed and compared with the hashes recorded from
// the plain per-parameter engine: faster frames must send the same bytes.

#include "playback_project.h"

#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/playfix_element.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

// Collects DMX output as plain byte vectors, one per event. Events wait in Qt's queue until a test
// calls sendPostedEvents for this object, so the tests decide when packets fills up and clear it
// between frames.
class RecordedConsumer : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() != OutputLive::DmxOutputEvent::eventType())
            return QObject::event(e);
        const auto *dmx = static_cast<OutputLive::DmxOutputEvent *>(e);
        // The bytes are copied because Qt deletes a posted event once it has been delivered;
        // keeping the packet pointer would leave it dangling.
        packets.emplace_back(dmx->packet(), dmx->packet() + OutputLive::PACKET_SIZE);
        return true;
    }
    std::vector<std::vector<uint8_t>> packets;
};

// FNV-1a over the bytes of the frame's packets, in the order they were sent.
quint64 recordedHash(const std::vector<std::vector<uint8_t>> &packets, quint64 h = 0xcbf29ce484222325ull)
{
    // Passing an earlier result as h continues that hash, as if the packets had been joined into
    // one run of bytes. Packet boundaries are not hashed, but the consumer stores packets of one
    // fixed size, so the bytes cannot be split differently. An empty list returns h unchanged.
    for (const auto &packet : packets)
        for (uint8_t b : packet) {
            h ^= b;
            // The product wraps modulo 2^64, which is defined for unsigned types and is part of
            // FNV. The xor has to come before the multiplication; the other order is a different
            // hash and would invalidate the recorded values.
            h *= 0x100000001b3ull;
        }
    return h;
}

Parameter recordedParameter(Parameter::Type type, quint16 offset, bool linked = false, bool isVirtual = false)
{
    Parameter p;
    p.type = type;
    p.offset = offset;
    p.linked = linked;
    p.isVirtual = isVirtual;
    ParamRange all;
    all.low = 0;
    // One range from 0 to full scale covers the whole parameter. The type is assigned before
    // fullScale() is asked, so keep that order.
    all.high = p.fullScale();
    p.ranges.append(all);
    return p;
}

// Builds a look entry that sets one function of one element to a plain level. The value is in the
// parameter's own scale: callers pass numbers such as 200 for 8-bit functions and 0xC000 for
// 16-bit ones. The element id is narrowed to 16 bits.
Lkel recordedLevel(quint32 fixel, quint8 function, quint16 value, int fade)
{
    Lkel e(function, value);
    e.setFixelId(quint16(fixel));
    e.setFirstTime(fade);
    e.setSourceFlags(1);
    return e;
}

// Base for the recording tests: it owns the consumer and builds patched fixtures. The consumer is
// a member, so it is still alive during TearDown, where the output side must let go of it.
class PlaybackRecordedOutput : public PlaybackTest::EngineProject
{
protected:
    void SetUp() override
    {
        PlaybackTest::application();
        EngineProject::SetUp();
    }
    void TearDown() override
    {
        // The consumer is detached first so that nothing new is posted to it, then events still in
        // the queue are dropped. In the reverse order a packet could arrive between the two steps
        // and be left waiting for an object about to be destroyed.
        OutputLive::setConsumer(nullptr);
        QCoreApplication::removePostedEvents(&consumer);
        EngineProject::TearDown();
    }

    // One fixture of a model of `count` elements made by `element`, each
    // taking `width` channels of block 0; patched from `channel` of the
    // universe on. Answers the element ids.
    QVector<quint32> patched(Universe &universe, int &channel, int count, int width,
                             const std::function<void(FixtureModelElement &)> &element,
                             const std::function<void(Fixture &)> &adjust = {},
                             Archive::ObjectId *fixtureId = nullptr)
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Model");
        // The geometry is emptied before the loop so that it ends up with exactly one point for
        // each element.
        model->spec.geometry.clear();
        for (int i = 0; i < count; ++i) {
            model->spec.geometry.append({i * 65536, 0});
            FixtureModelElement e;
            e.index = quint16(i);
            e.patchPoints.append(PatchPointData{0, quint16(width)});
            // The callback runs after the index and patch point are set and before the element is
            // copied into the model, so its parameters and flags are stored. The offsets it picks
            // must fit in width, counting two channels for a 16-bit parameter: offset 6 in a width
            // of 8 takes channels 6 and 7.
            element(e);
            model->elements.append(e);
        }
        const QVector<quint32> ids = addFixtureOfModel(add(34, model), adjust, fixtureId);
        for (quint32 id : ids) {
            PatchRecord record;
            record.first = id;
            record.second = 0;
            record.third = quint16(channel);
            record.fourth = quint16(width);
            universe.addPatchRecord(record);
            // channel belongs to the caller, so successive calls on one universe pack fixtures
            // without gaps. In the first test the row takes 0 to 31, the dimmed row 32 to 39, the
            // generated colour 40 to 47 and the head 48 to 53.
            channel += width;
        }
        return ids;
    }

    RecordedConsumer consumer;
};

TEST_F(PlaybackRecordedOutput, FramesOfARichProjectSendTheRecordedBytes)
{
    add(Controller::ARRAY_ID, new Controller, 1);
    auto *universe = new Universe(1, UniverseKey{UniverseKey::ArtNet, 3, 0});
    int channel = 0;
    // A row of colour pixels, one of them under a fixture master and a curve.
    const auto rgbi = [](FixtureModelElement &e) {
        for (quint16 f = 0; f <= 3; ++f)
            e.parameters.insert(f, recordedParameter(Parameter::Ltp8, f));
    };
    const QVector<quint32> row = patched(*universe, channel, 8, 4, rgbi);
    const QVector<quint32> dimmedRow = patched(*universe, channel, 2, 4, rgbi, [](Fixture &f) {
        f.setFixtureWord(0xB000);
        f.setDimmerCurve(1);
    });
    // Colour dimmed by a virtual intensity, with white taken from the colour.
    const QVector<quint32> generated = patched(*universe, channel, 2, 4, [](FixtureModelElement &e) {
        e.flags = FixtureModelElement::GeneratedColour | FixtureModelElement::HasWhite;
        // Function 0 is virtual and repeats offset 0, which function 1 also gets from f - 1. Of
        // the two, only function 1 is a real channel.
        e.parameters.insert(0, recordedParameter(Parameter::Ltp8, 0, false, true));
        for (quint16 f = 1; f <= 3; ++f)
            e.parameters.insert(f, recordedParameter(Parameter::Ltp8, quint16(f - 1), true));
        e.parameters.insert(6, recordedParameter(Parameter::Ltp8, 3, true));
    });
    // A moving head: 16-bit intensity and pan, 8-bit tilt, a constant channel.
    const QVector<quint32> head = patched(*universe, channel, 1, 6, [](FixtureModelElement &e) {
        // The two 16-bit parameters take offsets 0 to 1 and 2 to 3, tilt takes 4 and the constant
        // byte 5, which fills the width of 6.
        e.parameters.insert(0, recordedParameter(Parameter::Ltp16, 0));
        e.parameters.insert(8, recordedParameter(Parameter::Ltp16, 2));
        e.parameters.insert(9, recordedParameter(Parameter::Ltp8, 4));
        e.constantChannels.append(ConstChanInfo{5, 0x5A});
    });
    // The universe is added after its last patch record, so what add() receives is complete.
    add(Universe::ARRAY_ID, universe);

    // Cue 1: the row fades up and chases through a stepped colour sequence;
    // cue 2 fades it down under an intensity effect; the timeline loops.
    Look up, down;
    LookSequence chase;
    // The three value lists have different lengths, 5, 3 and 4, which keeps the colour functions
    // from repeating in step with one another.
    for (qint32 v : {0, 0x10000, 0x4000, 0xC000, 0})
        chase.append(1, v);
    for (qint32 v : {0x10000, 0x2000, 0x8000})
        chase.append(2, v);
    for (qint32 v : {0x8000, 0, 0x10000, 0x6000})
        chase.append(3, v);
    // The sequence steps below refer to this sequence with value 0, so it has to be in the same
    // look as they are, and be the first one there.
    up.appendSequence(chase);
    // n numbers the elements across the three groups, 0 to 11, and feeds the times and rates
    // below. Neighbouring elements therefore play differently, and mixing up two of them would
    // show in the bytes.
    int n = 0;
    for (const QVector<quint32> *ids : {&row, &dimmedRow, &generated}) {
        for (quint32 fixel : *ids) {
            up.appendElement(recordedLevel(fixel, 0, quint16(180 + 9 * n), 40 + 10 * (n % 4)));
            for (quint8 f = 1; f <= 3; ++f) {
                Lkel step;
                step.setFixelId(quint16(fixel));
                step.setChannel(f);
                step.setType(Lkel::LKEL_SEQUENCE_REF);
                step.setValue(0);
                step.setSourceFlags(1);
                step.setFirstTime(30);
                // For n = 5 and f = 2 the three values are 90 + 50 + 20 = 160, 500 * 1 = 500 and
                // 13 * 5 = 65.
                step.setScaledValues(quint32(90 + 25 * (n % 3) + 10 * f), quint32(500 * (n % 4)), quint32(13 * n));
                up.appendElement(step);
            }
            Lkel fx = recordedLevel(fixel, 0, quint16(60 + 5 * n), 70);
            // 1 + n % 3 gives 1 to 3, which fits the five-bit field and is never 0. For n = 7 the
            // field is 2, the parameter 60 and the scaled values 109, 0 and 35.
            fx.setFiveBitField(quint8(1 + n % 3));
            fx.setParam(quint32(40 + 10 * (n % 5)));
            fx.setScaledValues(quint32(60 + 7 * n), 0, quint32(5 * n));
            down.appendElement(fx);
            ++n;
        }
    }
    up.appendElement(recordedLevel(head[0], 0, 0xFFFF, 80));
    up.appendElement(recordedLevel(head[0], 8, 0xC000, 120));
    up.appendElement(recordedLevel(head[0], 9, 200, 50));
    // Tilt, function 9, gets no entry in this look, while the scene added further down holds it at
    // 90. Cue 2 thus covers a parameter the timeline does not set itself but something beneath it
    // does.
    down.appendElement(recordedLevel(head[0], 0, 0x1800, 90));
    down.appendElement(recordedLevel(head[0], 8, 0x2000, 150));

    auto *cuelist = new Cuelist;
    // insertCue answers the index that cueAt needs, so each look lands in the cue just made. The
    // third cue gets an empty look.
    cuelist->cueAt(cuelist->insertCue(0, 0)).look = up;
    cuelist->cueAt(cuelist->insertCue(1, 260)).look = down;
    cuelist->cueAt(cuelist->insertCue(2, 520)).look = Look();
    const Archive::ObjectId show = add(Cuelist::ARRAY_ID, cuelist);
    auto *timeline = new Timeline;
    timeline->options().optionFlags = 0x04;
    // The timeline is stored under the cuelist's id. That shared id is what lets
    // cuelistPlayback(show) below answer a TimelinePlayback; without it the cast would fail and
    // the test would stop at its assertion.
    add(Timeline::ARRAY_ID, timeline, show);

    // Under it, a scene holds the row's yellow and the head's tilt.
    Look held;
    // The chase in cue 1 also drives function 3 of these elements, so scene and timeline compete
    // for the same parameter.
    for (quint32 fixel : row)
        held.appendElement(recordedLevel(fixel, 3, 128, 20));
    held.appendElement(recordedLevel(head[0], 9, 90, 20));
    auto *scene = new StaticScene;
    scene->look = held;
    const Archive::ObjectId sceneId = add(StaticScene::ARRAY_ID, scene);

    load();
    OutputLive::setConsumer(&consumer);
    runTo(0);
    dynamic_cast<StaticScenePlayback *>(engine().staticScenePlayback(sceneId))->startScene(engine().clock(), INT_MAX,
                                                                                             true);
    // The scene starts at the beginning and the timeline only after this step. Both start points
    // belong to the recording: moving either shifts its fades against the sampled frames and
    // changes the hashes.
    runTo(3);
    auto *playback = dynamic_cast<TimelinePlayback *>(engine().cuelistPlayback(show));
    ASSERT_NE(playback, nullptr);
    playback->startTimeline(engine().clock(), 0);

    // Packets posted during start-up are delivered and thrown away, so that the count and the
    // hashes begin with frame 0.
    QCoreApplication::sendPostedEvents(&consumer);
    consumer.packets.clear();

    constexpr int FRAMES = 420;
    std::vector<quint64> checkpoints;
    std::set<quint64> distinct;
    quint64 all = 0xcbf29ce484222325ull;
    size_t packets = 0;
    for (int frame = 0; frame < FRAMES; ++frame) {
        // The engine has last run to 6 + 3 * 299 = 903 when the release is requested, so frames
        // 300 to 419 record what follows it. The fifth checkpoint, taken after frame 299, is the
        // last one before the release.
        if (frame == 300)
            playback->releaseAt(engine().clock(), 90);
        runTo(6 + 3 * frame);
        QCoreApplication::sendPostedEvents(&consumer);
        packets += consumer.packets.size();
        // This hash starts afresh for the frame, so equal frames count once in the set. The next
        // line instead carries the hash on over the whole run.
        distinct.insert(recordedHash(consumer.packets));
        all = recordedHash(consumer.packets, all);
        consumer.packets.clear();
        // Checkpoints fall after frames 59, 119 and so on to 419, seven in all, matching the seven
        // recorded values.
        if (frame % 60 == 59)
            checkpoints.push_back(all);
    }
    // Output went out every frame and changed through the show.
    EXPECT_EQ(packets, size_t(FRAMES));
    // At least 211 of the 420 frames must differ, which rules out a recording of output that
    // stands still.
    EXPECT_GT(distinct.size(), size_t(FRAMES / 2));
    // The running hash every 60 frames, so a difference shows where it began.
    const std::vector<quint64> recorded{0x7440bbf6de4a0bd8ull, 0x39dd14cbc827d141ull, 0x57a15a80674c8c2aull,
                                        0xb7c5f60f090e29a8ull, 0x770d10e4be6c947aull, 0xebf6a9d506018194ull,
                                        0x45560225d8e92a52ull};
    EXPECT_EQ(checkpoints, recorded);
}

// Frame by frame: every fixture kind the frame derives channels for, under
// a group master that fades while a looping timeline crossfades intensity
// and chases colour, over two protocols. Each frame's packets fold into one
// 32-bit word, recorded from the plain per-parameter engine.
TEST_F(PlaybackRecordedOutput, EveryFrameOfAMixedProjectMatchesTheRecording)
{
    add(Controller::ARRAY_ID, new Controller, 1);
    auto *artNet = new Universe(1, UniverseKey{UniverseKey::ArtNet, 5, 0});
    auto *sacn = new Universe(1, UniverseKey{UniverseKey::Sacn, 7, 0});
    // Each universe has its own counter. On Art-Net the pixels take channels 0 to 23, warm and
    // cool white 24 to 27 and the hue fixture 28 to 30; on sACN the wide elements take 0 to 23,
    // amber 24 to 33, the virtual RGB 34 to 35 and the head 36 to 38.
    int artNetChannel = 0, sacnChannel = 0;
    const auto rgbi = [](FixtureModelElement &e) {
        for (quint16 f = 0; f <= 3; ++f)
            e.parameters.insert(f, recordedParameter(Parameter::Ltp8, f));
    };
    Archive::ObjectId mastered = Archive::INVALID_OBJECT;
    // The fixture's id is kept so that the group added below can name it as its member.
    const QVector<quint32> pixels = patched(*artNet, artNetChannel, 6, 4, rgbi, {}, &mastered);
    const QVector<quint32> wide = patched(*sacn, sacnChannel, 3, 8, [](FixtureModelElement &e) {
        for (quint16 f = 0; f <= 3; ++f)
            e.parameters.insert(f, recordedParameter(Parameter::Ltp16, quint16(2 * f)));
    });
    // Warm and cool white mixed from a colour temperature under intensity.
    const QVector<quint32> warmCool = patched(*artNet, artNetChannel, 1, 4, [](FixtureModelElement &e) {
        e.flags = FixtureModelElement::WarmCoolWhite;
        e.parameters.insert(0, recordedParameter(Parameter::Ltp8, 0, false, true));
        e.parameters.insert(4, recordedParameter(Parameter::Ltp8, 1, false, true));
        // The looks set only functions 0 and 4 of this element, both virtual. Functions 23 and 24,
        // the real channels, get no entries of their own, so their bytes depend on the derivation.
        e.parameters.insert(23, recordedParameter(Parameter::Ltp8, 2));
        e.parameters.insert(24, recordedParameter(Parameter::Ltp8, 3));
    });
    // Hue, saturation and brightness from the colour.
    const QVector<quint32> hsb = patched(*artNet, artNetChannel, 1, 3, [](FixtureModelElement &e) {
        e.flags = FixtureModelElement::HueSaturationBrightness;
        e.parameters.insert(0, recordedParameter(Parameter::Ltp8, 0, false, true));
        for (quint16 f = 1; f <= 3; ++f)
            e.parameters.insert(f, recordedParameter(Parameter::Ltp8, f, false, true));
        // Functions 25 to 27 land on offsets 0 to 2. The looks never set them; they drive the
        // virtual functions 0 to 3, and the output has to be derived from those.
        for (quint16 f = 25; f <= 27; ++f)
            e.parameters.insert(f, recordedParameter(Parameter::Ltp8, quint16(f - 25)));
    });
    // Amber from cyan and magenta; an inverted intensity over dimmed colour.
    const QVector<quint32> amber = patched(*sacn, sacnChannel, 2, 5, [](FixtureModelElement &e) {
        e.flags = FixtureModelElement::HasAmber | FixtureModelElement::InvertIntensity;
        e.parameters.insert(0, recordedParameter(Parameter::Ltp8, 0, false, true));
        for (quint16 f = 1; f <= 3; ++f)
            e.parameters.insert(f, recordedParameter(Parameter::Ltp8, quint16(f - 1), true));
        e.parameters.insert(5, recordedParameter(Parameter::Ltp8, 3));
        e.parameters.insert(7, recordedParameter(Parameter::Ltp8, 4, true));
    });
    // Colour to intensity through a virtual RGB, and white from intensity.
    const QVector<quint32> virtualRgb = patched(*sacn, sacnChannel, 1, 2, [](FixtureModelElement &e) {
        e.flags = FixtureModelElement::GeneratedColour | FixtureModelElement::HasWhite;
        // The same flags as the generated colour in the first test, with the roles turned round:
        // here function 0 is a real channel and the colour is virtual.
        e.parameters.insert(0, recordedParameter(Parameter::Ltp8, 0));
        for (quint16 f = 1; f <= 3; ++f)
            e.parameters.insert(f, recordedParameter(Parameter::Ltp8, 0, false, true));
        e.parameters.insert(6, recordedParameter(Parameter::Ltp8, 1));
    });
    // Pan and tilt swapped, pan inverted.
    const QVector<quint32> head = patched(*sacn, sacnChannel, 1, 3, [](FixtureModelElement &e) {
        e.parameters.insert(8, recordedParameter(Parameter::Ltp16, 0));
        e.parameters.insert(9, recordedParameter(Parameter::Ltp8, 2));
    }, [](Fixture &f) { f.setFixtureFlags(true, false, true); });
    add(Universe::ARRAY_ID, artNet);
    add(Universe::ARRAY_ID, sacn);
    // The 6 is the number the fader calls below pass to groupKey, so they act on this group and
    // through it on the pixels alone.
    addGroup(6, 60, {fixtureMember(quint32(mastered))});

    Look up, down;
    LookSequence chase;
    for (qint32 v : {0x10000, 0, 0x8000, 0x3000})
        chase.append(1, v);
    for (qint32 v : {0, 0xC000, 0x10000})
        chase.append(2, v);
    for (qint32 v : {0x4000, 0x10000, 0, 0x9000, 0x2000})
        chase.append(3, v);
    // Only the warm and cool white element plays function 4; the colour functions use the other
    // three lists.
    chase.append(4, 0);
    chase.append(4, 0x10000);
    up.appendSequence(chase);
    const auto sequenceStep = [](quint32 fixel, quint8 function, int n) {
        Lkel step;
        step.setFixelId(quint16(fixel));
        step.setChannel(function);
        step.setType(Lkel::LKEL_SEQUENCE_REF);
        step.setValue(0);
        step.setSourceFlags(1);
        step.setFirstTime(20 + 5 * (n % 3));
        // For the white element's step, function 4 with n = 2, the first time is 30 and the scaled
        // values are 70 + 60 + 28 = 158, 1800 and 34.
        step.setScaledValues(quint32(70 + 30 * (n % 4) + 7 * function), quint32(900 * (n % 3)), quint32(17 * n));
        return step;
    };
    int n = 0;
    // The white element and the head are left out because they lack some of the functions 0 to 3
    // this loop sets; they get their own entries after it.
    for (const QVector<quint32> *ids : {&pixels, &wide, &hsb, &amber, &virtualRgb}) {
        const bool sixteen = ids == &wide;
        for (quint32 fixel : *ids) {
            // Levels follow the parameter's width. The wide elements have n = 6 to 8, so they get
            // 0xD800, 0xD400 and 0xD000, while the others get 8-bit numbers.
            const quint16 level = quint16(sixteen ? 0xF000 - 0x400 * n : 200 + 5 * n);
            up.appendElement(recordedLevel(fixel, 0, level, 60 + 10 * (n % 3)));
            for (quint8 f = 1; f <= 3; ++f)
                up.appendElement(sequenceStep(fixel, f, n));
            Lkel fx = recordedLevel(fixel, 0, quint16(sixteen ? 0x5000 : 50 + 7 * n), 80);
            fx.setFiveBitField(quint8(1 + n % 4));
            fx.setParam(quint32(30 + 15 * (n % 4)));
            fx.setScaledValues(quint32(50 + 11 * n), 0, quint32(9 * n));
            down.appendElement(fx);
            // Only one of the three colour functions gets a fixed level in cue 2: n = 4 picks
            // function 2. The other two have no entry in this look.
            down.appendElement(recordedLevel(fixel, quint8(1 + n % 3), quint16(sixteen ? 0x8000 : 90), 70));
            ++n;
        }
    }
    up.appendElement(recordedLevel(warmCool[0], 0, 230, 50));
    up.appendElement(sequenceStep(warmCool[0], 4, 2));
    down.appendElement(recordedLevel(warmCool[0], 0, 40, 90));
    // Only the first amber element gets a level for function 5, so the pair covers amber both with
    // and without an entry of its own.
    up.appendElement(recordedLevel(amber[0], 5, 170, 30));
    up.appendElement(recordedLevel(head[0], 8, 0xE000, 100));
    up.appendElement(recordedLevel(head[0], 9, 30, 60));
    down.appendElement(recordedLevel(head[0], 8, 0x1000, 120));
    down.appendElement(recordedLevel(head[0], 9, 240, 120));

    auto *cuelist = new Cuelist;
    cuelist->cueAt(cuelist->insertCue(0, 0)).look = up;
    cuelist->cueAt(cuelist->insertCue(1, 180)).look = down;
    cuelist->cueAt(cuelist->insertCue(2, 330)).look = Look();
    const Archive::ObjectId show = add(Cuelist::ARRAY_ID, cuelist);
    auto *timeline = new Timeline;
    timeline->options().optionFlags = 0x04;
    add(Timeline::ARRAY_ID, timeline, show);

    load();
    OutputLive::setConsumer(&consumer);
    runTo(0);
    // The fader moves toward 0x6000, three eighths of the 0x10000 it is sent to at frame 120, so
    // the show starts while the master is moving.
    engine().setGroupFader(GroupFaderKey::groupKey(6), engine().clock(), 0x6000, 150, 0);
    auto *playback = dynamic_cast<TimelinePlayback *>(engine().cuelistPlayback(show));
    ASSERT_NE(playback, nullptr);
    playback->startTimeline(engine().clock(), 0);
    for (quint32 fixel : pixels) {
        const auto *element = dynamic_cast<const PlayFixElement *>(engine().element(fixel));
        ASSERT_NE(element, nullptr);
        // This confirms the group took hold before any frame is compared. Otherwise a lost master
        // would show up only as unexplained hash differences.
        EXPECT_EQ(element->masters().size(), 1u) << "the group's fixture plays under its master";
    }
    QCoreApplication::sendPostedEvents(&consumer);
    consumer.packets.clear();

    constexpr int FRAMES = 200;
    std::vector<quint32> frames;
    for (int frame = 0; frame < FRAMES; ++frame) {
        // The fader turns back up after the engine has run to 4 + 4 * 119 = 480, and the release
        // below follows at 680. Frames 120 and 170 are thus the first that can show either change.
        if (frame == 120)
            engine().setGroupFader(GroupFaderKey::groupKey(6), engine().clock(), 0x10000, 60, 0);
        if (frame == 170)
            playback->releaseAt(engine().clock(), 40);
        runTo(4 + 4 * frame);
        QCoreApplication::sendPostedEvents(&consumer);
        EXPECT_EQ(consumer.packets.size(), 2u) << "one packet per universe in frame " << frame;
        // The hash starts afresh here, so one wrong frame leaves the words of later frames
        // untouched, unlike the running hash of the first test. The order of the two universes'
        // packets still counts.
        const quint64 h = recordedHash(consumer.packets);
        // Folding xors the upper half into the lower and keeps 32 bits: 0x1111111122222222 becomes
        // 0x33333333.
        frames.push_back(quint32(h ^ (h >> 32)));
        consumer.packets.clear();
    }
    EXPECT_GT(std::set<quint32>(frames.begin(), frames.end()).size(), size_t(FRAMES / 2));
    // One word per frame in playing order, eight to a row, so row r counted from 0 starts at frame
    // 8 * r and the entry for frame k belongs to clock 4 + 4 * k. Changing the looks, the patch or
    // the timing above means the whole table has to be recorded again.
    const std::vector<quint32> recorded{
        0xf1968d2du, 0x49673c92u, 0xac8b6265u, 0xff10c2d7u, 0xc2214a33u, 0xfe748425u, 0xe31ef500u, 0x4a5c514eu,
        0xf7eff1a0u, 0x05642242u, 0xa0206424u, 0x74a22518u, 0xb2ad17f2u, 0x5ac64365u, 0x082d7cc1u, 0x5f672807u,
        0xecf5b216u, 0x8bbb52bbu, 0x34233aeeu, 0xa59ef5b8u, 0x61cc2a17u, 0x7c6c54e3u, 0x16460ea7u, 0xea68bbedu,
        0x2d39beedu, 0x2914e0d7u, 0x16d29b74u, 0x635668aau, 0x3286cde7u, 0xe9cb10dbu, 0x5edd2bbfu, 0x3b6f0209u,
        0x93603fbfu, 0xcd0d7837u, 0xfe9768ccu, 0x3e020822u, 0x2b7dd73au, 0x9847152bu, 0x6e4fd9a7u, 0x9c099428u,
        0xf1996e43u, 0xe8dbaaadu, 0xa56b2147u, 0x57d21349u, 0x2964d14du, 0x77182627u, 0x3f1aed1fu, 0x744467d9u,
        0xed517bc8u, 0xc63e0604u, 0x89d919d8u, 0x8d408f46u, 0x0fb937dau, 0x40519d99u, 0xf189f795u, 0xc8c5826fu,
        0x0b359a60u, 0x3cb3df46u, 0xe67deb86u, 0x631c2e6cu, 0x22a63189u, 0x7113c104u, 0xf4ebf9a2u, 0xeabbb617u,
        0x4687f320u, 0x58925f65u, 0x953db676u, 0xa806a5e3u, 0x62c15d9eu, 0xbc90d6fbu, 0x19a58e35u, 0xbc22d37cu,
        0x37a390e2u, 0x6d0769deu, 0xc0fbc0f4u, 0x168b2f5bu, 0xe69a860cu, 0x859b5124u, 0xc3030dbfu, 0xe4feb086u,
        0x8bb1532au, 0x73d02ef1u, 0xc52bd6d2u, 0xefd271e7u, 0xb344f1feu, 0x8257171fu, 0x3b1dd71au, 0xb8c4f73fu,
        0xf525cb81u, 0xa385312cu, 0xf9cb8822u, 0x3b2e5a6fu, 0xbc856931u, 0xfb5c52bdu, 0x328a936au, 0x4f94904au,
        0x3bf7c37fu, 0xf92c0ce3u, 0x9bffc83au, 0xb298afd5u, 0xe8300be2u, 0x6ac8da72u, 0x2bb04a89u, 0xf2d2fdf7u,
        0xa34e5b17u, 0x0fc00f6eu, 0x40199355u, 0x48e3a01fu, 0x2ea64ea7u, 0x00298513u, 0x8deccfedu, 0x622169ffu,
        0x7054ba70u, 0x7b5f5783u, 0xb3f919d9u, 0x231df873u, 0xef73c790u, 0x3a0f8d90u, 0x874ec52fu, 0xef97056du,
        0xb20a90c6u, 0xd4af422bu, 0xa8e8345du, 0x61c7a6edu, 0x580ce2cau, 0x9859a368u, 0x736d25a2u, 0x3e542d64u,
        0x36aedab1u, 0x8bb0dbb1u, 0x8aa2565fu, 0xe5ed99abu, 0xa780a22bu, 0xa5799878u, 0x6f59e8bcu, 0x25f4dc0fu,
        0xd6e8c786u, 0x7ef71898u, 0x1adbe445u, 0x06a9cfcau, 0x7abbe1e1u, 0x71207d6eu, 0x5d93b5c8u, 0xe3d1694cu,
        0x955f725au, 0x0e306a99u, 0x58cca84eu, 0x3307261bu, 0xeb522727u, 0xc5675624u, 0x9900d4c6u, 0x49eacea0u,
        0x5b47ee94u, 0x4f60c9ccu, 0xece9f70cu, 0xcae4da9au, 0x58d4a8afu, 0xb882b6cau, 0x87bdb1ffu, 0x57bb1d04u,
        0xbc90c42du, 0xf0516450u, 0x74131566u, 0xa6c4ff04u, 0x0cd6bf8du, 0xbc35f45au, 0x8c804b49u, 0xea8c3ae2u,
        0x161107dau, 0x592597eau, 0xdd68e5f7u, 0xf7f85c3cu, 0x8a75df20u, 0x79da12e6u, 0xb3e7c41au, 0x21c5f17eu,
        0xec1be645u, 0xf9be6751u, 0xa998a935u, 0x53e8514bu, 0xe345a4e2u, 0x2c7aa476u, 0x8b96a430u, 0xd51f59bau,
        0x591a07e2u, 0xb62a3234u, 0xaa0e3724u, 0xe76e02f2u, 0xb4e61626u, 0xe2746ca7u, 0x303f0df8u, 0xd6307eacu,
        0x07482f29u, 0xa43a1629u, 0x6895f62fu, 0x628129e9u, 0x2b368f04u, 0xc19fda77u, 0xe61cbddeu, 0xc83de7ebu,
    };
    // The sizes must agree before the loop indexes both lists by frame number.
    ASSERT_EQ(frames.size(), recorded.size());
    // The assertion ends the test at the first mismatch, so the message names where the output
    // began to differ instead of listing each later frame.
    for (int frame = 0; frame < FRAMES; ++frame)
        ASSERT_EQ(frames[size_t(frame)], recorded[size_t(frame)]) << "the first different frame is " << frame;
}

} // namespace
