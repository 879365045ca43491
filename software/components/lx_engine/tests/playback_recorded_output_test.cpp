// The output records of a few hundred frames of a project that plays every
// common kind of element (crossfades, stepped sequences, table effects,
// 16-bit and derived channels, masters, dimmer curves, a looping timeline
// over a static scene), hashed and compared with the hashes recorded from
// the plain per-parameter engine: faster frames must send the same bytes.

#include "playback_project.h"

#include "lx_engine/playback/output_live.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

class RecordedConsumer : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() != OutputLive::DmxOutputEvent::eventType())
            return QObject::event(e);
        const auto *dmx = static_cast<OutputLive::DmxOutputEvent *>(e);
        packets.emplace_back(dmx->packet(), dmx->packet() + OutputLive::PACKET_SIZE);
        return true;
    }
    std::vector<std::vector<uint8_t>> packets;
};

// FNV-1a over the bytes of the frame's packets, in the order they were sent.
quint64 recordedHash(const std::vector<std::vector<uint8_t>> &packets, quint64 h = 0xcbf29ce484222325ull)
{
    for (const auto &packet : packets)
        for (uint8_t b : packet) {
            h ^= b;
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
    all.high = p.fullScale();
    p.ranges.append(all);
    return p;
}

Lkel recordedLevel(quint32 fixel, quint8 function, quint16 value, int fade)
{
    Lkel e(function, value);
    e.setFixelId(quint16(fixel));
    e.setFirstTime(fade);
    e.setSourceFlags(1);
    return e;
}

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
        OutputLive::setConsumer(nullptr);
        QCoreApplication::removePostedEvents(&consumer);
        EngineProject::TearDown();
    }

    // One fixture of a model of `count` elements made by `element`, each
    // taking `width` channels of block 0; patched from `channel` of the
    // universe on. Answers the element ids.
    QVector<quint32> patched(Universe &universe, int &channel, int count, int width,
                             const std::function<void(FixtureModelElement &)> &element,
                             const std::function<void(Fixture &)> &adjust = {})
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Model");
        model->spec.geometry.clear();
        for (int i = 0; i < count; ++i) {
            model->spec.geometry.append({i * 65536, 0});
            FixtureModelElement e;
            e.index = quint16(i);
            e.patchPoints.append(PatchPointData{0, quint16(width)});
            element(e);
            model->elements.append(e);
        }
        const QVector<quint32> ids = addFixtureOfModel(add(34, model), adjust);
        for (quint32 id : ids) {
            PatchRecord record;
            record.first = id;
            record.second = 0;
            record.third = quint16(channel);
            record.fourth = quint16(width);
            universe.addPatchRecord(record);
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
        e.parameters.insert(0, recordedParameter(Parameter::Ltp8, 0, false, true));
        for (quint16 f = 1; f <= 3; ++f)
            e.parameters.insert(f, recordedParameter(Parameter::Ltp8, quint16(f - 1), true));
        e.parameters.insert(6, recordedParameter(Parameter::Ltp8, 3, true));
    });
    // A moving head: 16-bit intensity and pan, 8-bit tilt, a constant channel.
    const QVector<quint32> head = patched(*universe, channel, 1, 6, [](FixtureModelElement &e) {
        e.parameters.insert(0, recordedParameter(Parameter::Ltp16, 0));
        e.parameters.insert(8, recordedParameter(Parameter::Ltp16, 2));
        e.parameters.insert(9, recordedParameter(Parameter::Ltp8, 4));
        e.constantChannels.append(ConstChanInfo{5, 0x5A});
    });
    add(Universe::ARRAY_ID, universe);

    // Cue 1: the row fades up and chases through a stepped colour sequence;
    // cue 2 fades it down under an intensity effect; the timeline loops.
    Look up, down;
    LookSequence chase;
    for (qint32 v : {0, 0x10000, 0x4000, 0xC000, 0})
        chase.append(1, v);
    for (qint32 v : {0x10000, 0x2000, 0x8000})
        chase.append(2, v);
    for (qint32 v : {0x8000, 0, 0x10000, 0x6000})
        chase.append(3, v);
    up.appendSequence(chase);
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
                step.setScaledValues(quint32(90 + 25 * (n % 3) + 10 * f), quint32(500 * (n % 4)), quint32(13 * n));
                up.appendElement(step);
            }
            Lkel fx = recordedLevel(fixel, 0, quint16(60 + 5 * n), 70);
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
    down.appendElement(recordedLevel(head[0], 0, 0x1800, 90));
    down.appendElement(recordedLevel(head[0], 8, 0x2000, 150));

    auto *cuelist = new Cuelist;
    cuelist->cueAt(cuelist->insertCue(0, 0)).look = up;
    cuelist->cueAt(cuelist->insertCue(1, 260)).look = down;
    cuelist->cueAt(cuelist->insertCue(2, 520)).look = Look();
    const Archive::ObjectId show = add(Cuelist::ARRAY_ID, cuelist);
    auto *timeline = new Timeline;
    timeline->options().optionFlags = 0x04;
    add(Timeline::ARRAY_ID, timeline, show);

    // Under it, a scene holds the row's yellow and the head's tilt.
    Look held;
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
    runTo(3);
    auto *playback = dynamic_cast<TimelinePlayback *>(engine().cuelistPlayback(show));
    ASSERT_NE(playback, nullptr);
    playback->startTimeline(engine().clock(), 0);

    QCoreApplication::sendPostedEvents(&consumer);
    consumer.packets.clear();

    constexpr int FRAMES = 420;
    std::vector<quint64> checkpoints;
    std::set<quint64> distinct;
    quint64 all = 0xcbf29ce484222325ull;
    size_t packets = 0;
    for (int frame = 0; frame < FRAMES; ++frame) {
        if (frame == 300)
            playback->releaseAt(engine().clock(), 90);
        runTo(6 + 3 * frame);
        QCoreApplication::sendPostedEvents(&consumer);
        packets += consumer.packets.size();
        distinct.insert(recordedHash(consumer.packets));
        all = recordedHash(consumer.packets, all);
        consumer.packets.clear();
        if (frame % 60 == 59)
            checkpoints.push_back(all);
    }
    // Output went out every frame and changed through the show.
    EXPECT_EQ(packets, size_t(FRAMES));
    EXPECT_GT(distinct.size(), size_t(FRAMES / 2));
    // The running hash every 60 frames, so a difference shows where it began.
    const std::vector<quint64> recorded{0x7440bbf6de4a0bd8ull, 0x39dd14cbc827d141ull, 0x57a15a80674c8c2aull,
                                        0xb7c5f60f090e29a8ull, 0x770d10e4be6c947aull, 0xebf6a9d506018194ull,
                                        0x45560225d8e92a52ull};
    EXPECT_EQ(checkpoints, recorded);
}

} // namespace
