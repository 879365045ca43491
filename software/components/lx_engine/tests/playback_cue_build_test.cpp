// What a cue's build makes of its sequence references: each element takes
// the values of its own sequence and channel and the steps of its own hold,
// however the look interleaves sequences, channels and holds.

#include "playback_project.h"

#include "lx_engine/playback/playel_video.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/playback/playparam.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using PlaybackTest::EngineProject;

constexpr int kCueBuildPixels = 16;
// More sequence and channel pairs than a build keeps at hand, taken in turn.
constexpr int kCueBuildSequences = 10;
// Sequence 3 has no magenta; the id one past the last names no sequence.
constexpr int kCueBuildGappedSequence = 3;

struct ExpectedReference
{
    quint32 fixel;
    quint8 channel;
    int sequence;
    quint32 hold;
};

class PlaybackCueBuild : public EngineProject
{
protected:
    void SetUp() override
    {
        PlaybackTest::application();
        EngineProject::SetUp();
    }

    static bool hasChannel(int sequence, quint8 channel)
    {
        return sequence < kCueBuildSequences && !(sequence == kCueBuildGappedSequence && channel == 2);
    }
    // 2 to 5 values: step widths differ between neighbouring pairs.
    static QVector<qint32> valuesOf(int sequence, quint8 channel)
    {
        QVector<qint32> values;
        for (int v = 0; v < 2 + (sequence + channel) % 4; ++v)
            values.append(v * 0x3000 + sequence * 0x100 + channel);
        return values;
    }
};

TEST_F(PlaybackCueBuild, EverySequenceReferenceTakesItsOwnValuesAndSteps)
{
    add(Controller::ARRAY_ID, new Controller, 1);
    const Archive::ObjectId model = addPixelModel();
    Look look;
    for (int s = 0; s < kCueBuildSequences; ++s) {
        LookSequence sequence;
        for (quint8 f = 1; f <= 3; ++f) {
            if (!hasChannel(s, f))
                continue;
            for (qint32 v : valuesOf(s, f))
                sequence.append(f, v);
        }
        look.appendSequence(sequence);
    }
    std::vector<ExpectedReference> expected;
    for (int i = 0; i < kCueBuildPixels; ++i) {
        const quint32 fixel = addFixtureOfModel(model).front();
        for (int k = 0; k < 3; ++k) {
            // A pixel's channels in order, as looks hold them; holds repeat
            // in runs and change within a pixel.
            const quint8 channel = quint8(1 + k);
            const int sequence = (i * 7 + k * 3) % (kCueBuildSequences + 1);
            const quint32 hold = quint32((i / 2 + k) % 3) * 1500;
            Lkel step;
            step.setFixelId(quint16(fixel));
            step.setChannel(channel);
            step.setType(Lkel::LKEL_SEQUENCE_REF);
            step.setValue(quint16(sequence));
            step.setSourceFlags(1);
            step.setScaledValues(300, quint32(i * 11 % 300), hold);
            look.appendElement(step);
            expected.push_back(ExpectedReference{fixel, channel, sequence, hold});
        }
    }
    auto *cuelist = new Cuelist;
    cuelist->cueAt(cuelist->insertCue(0, 0)).look = look;
    cuelist->cueAt(cuelist->insertCue(1, 400)).look = Look();
    const Archive::ObjectId id = add(Cuelist::ARRAY_ID, cuelist);
    auto *t = new Timeline;
    t->options().optionFlags = 0x04; // loop
    add(Timeline::ARRAY_ID, t, id);

    load();
    auto *timeline = dynamic_cast<TimelinePlayback *>(engine().cuelistPlayback(id));
    ASSERT_NE(timeline, nullptr);
    runTo(0);
    timeline->startTimeline(engine().clock(), 0);
    runTo(4);

    int built = 0, skipped = 0;
    for (const ExpectedReference &ref : expected) {
        SCOPED_TRACE(testing::Message() << "fixel " << ref.fixel << " channel " << int(ref.channel) << " sequence "
                                        << ref.sequence);
        auto *element = dynamic_cast<PlayFixElement *>(engine().element(ref.fixel));
        ASSERT_NE(element, nullptr);
        const PlayParam *param = element->param(ref.channel);
        ASSERT_NE(param, nullptr);
        if (!hasChannel(ref.sequence, ref.channel)) {
            EXPECT_TRUE(param->elements().empty());
            ++skipped;
            continue;
        }
        ASSERT_EQ(param->elements().size(), 1u);
        const auto *e = dynamic_cast<const SequencePlayEl<VideoTimer> *>(param->elements().front().get());
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->sequence(), nullptr);
        const QVector<qint32> values = valuesOf(ref.sequence, ref.channel);
        EXPECT_EQ(*e->sequence(), values);
        EXPECT_EQ(e->stepWidth(), SequenceSteps::stepWidth(values.size()));
        EXPECT_EQ(e->hold(), SequenceSteps::holdFraction(ref.hold));
        ++built;
    }
    EXPECT_GT(built, kCueBuildPixels * 2);
    EXPECT_GT(skipped, 0);
}

} // namespace
