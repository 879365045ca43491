/*
 * Checks the gradient noise renderer, first by itself and then through the file that
 * renderGradientNoiseFrames() writes. The tests on the renderer alone read frame counts, depths,
 * offsets and single colours straight from a parameter block. The file tests build a small project
 * with a matrix of two pixels, render a timeline fragment into a temporary folder and compare the
 * bytes. Each test starts from the same default block and changes just the fields it is about.
 */
#include "lx_engine/programming/presets/frame_array_writer.h"
#include "lx_engine/programming/presets/gradient_noise_preset.h"

#include "lx_objects/fixture.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

#include "presets_model_element.h"
#include "presets_test_support.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The block as the noise templates write it by default.
GradientNoiseParameters templatesNoiseBlock()
{
    GradientNoiseParameters b;
    // Both ends of the gradient have green 0 and alpha 255. Any colour mixed from them keeps those
    // two values, which a later test uses to tell that a result lies on the gradient.
    b.gradient.setPoint(0, RGBData{255, 0, 0, 255, 128, 0x1F});
    b.gradient.setPoint(0xFFFF, RGBData{0, 0, 255, 255, 128, 0x1F});
    b.timeFlag = true;
    b.timeMs = 55000;
    b.phase = 0;
    b.scaleA = 2.0f;
    b.scaleB = 2.0f;
    b.loopDepth = 10.0f;
    b.octaves = 1;
    b.noiseFunction = 1;
    b.seed = 1;
    return b;
}

} // namespace

TEST(TemplatesGradientNoise, FrameCountRule)
{
    struct Case
    {
        bool loopIsTime;
        quint32 loopValue;
        int durationMs;
        int frames;
    };
    // Loops run at 30 frames per second. In time mode the value is the loop length, so 10000 ms
    // gives 300 frames and the duration plays no part. In count mode the duration is shared out:
    // 20000 ms over 4 loops is 5000 ms each, or 150 frames. A loop of 39 ms is too short to give
    // any frame.
    const Case cases[] = {
        {true, 10000, 0, 300}, {true, 55000, 0, 1650}, {true, 39, 5000, 0},
        {false, 4, 20000, 150}, {false, 1, 10000, 300},
        {false, 0, 20000, 600}, // a stored repeat count of 0 counts as one loop
    };
    for (const Case &c : cases) {
        GradientNoiseParameters b = templatesNoiseBlock();
        b.timeFlag = c.loopIsTime;
        b.timeMs = c.loopValue;
        const GradientNoisePreset::Renderer renderer(&b, QSize(4, 4));
        EXPECT_EQ(renderer.frameCount(c.durationMs), c.frames) << c.loopValue << " " << c.durationMs;
    }
}

TEST(TemplatesGradientNoise, DepthOffsetsAndLoopJoin)
{
    GradientNoiseParameters b = templatesNoiseBlock();
    b.phase = 180;
    const GradientNoisePreset::Renderer folded(&b, QSize(8, 8));
    // The phase is in degrees of the loop: 180 of 360 is half of the depth 10, so 5. At 0.6 the
    // depth would be 5 + 6 = 11, which wraps to 1; at 0.2 it is 5 + 2 = 7 and needs no wrapping.
    EXPECT_FLOAT_EQ(folded.startDepth(), 5.0f);
    EXPECT_NEAR(folded.depthAt(0.6), 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(folded.depthAt(0.2), 7.0f);

    // Seed 0 counts as seed 1; other seeds move the offsets.
    GradientNoiseParameters zero = templatesNoiseBlock();
    zero.seed = 0;
    // The two blocks also differ in phase (180 and 0), so equal offsets show that the phase has no
    // part in them.
    const GradientNoisePreset::Renderer one(&b, QSize(8, 8)), none(&zero, QSize(8, 8));
    EXPECT_EQ(none.offsetX(), one.offsetX());
    EXPECT_EQ(none.offsetY(), one.offsetY());
    GradientNoiseParameters other = templatesNoiseBlock();
    other.seed = 777;
    const GradientNoisePreset::Renderer moved(&other, QSize(8, 8));
    EXPECT_NE(std::make_pair(moved.offsetX(), moved.offsetY()), std::make_pair(one.offsetX(), one.offsetY()));
    for (const auto *r : {&one, &moved}) {
        EXPECT_GE(r->offsetX(), 0);
        EXPECT_LE(r->offsetX(), 511);
        EXPECT_GE(r->offsetY(), 0);
        EXPECT_LE(r->offsetY(), 511);
    }

    // Both noise kinds, several octaves: the last phase joins the first.
    for (quint8 kind : {quint8(0), quint8(1)}) {
        GradientNoiseParameters k = templatesNoiseBlock();
        k.noiseFunction = kind;
        k.octaves = 3;
        const GradientNoisePreset::Renderer r(&k, QSize(6, 5));
        bool varies = false;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                // The second phase lies just short of 1.0, the end of the loop. Equal colours
                // there mean that the repeat shows no jump.
                EXPECT_EQ(r.colourAt(x, y, 0.0), r.colourAt(x, y, 1.0 - 1e-12)) << int(kind) << " " << x << "," << y;
                // A picture of one flat colour would pass the comparison above without proving
                // anything, so some pixel has to differ from the first.
                varies = varies || r.colourAt(x, y, 0.3) != r.colourAt(0, 0, 0.3);
            }
        EXPECT_TRUE(varies) << int(kind);
    }
}

TEST(TemplatesGradientNoise, DegenerateBlocksStayBounded)
{
    GradientNoiseParameters b = templatesNoiseBlock();
    b.octaves = 0;
    // With no octaves there is no noise to add up, and each pixel gets the middle of the gradient:
    // 32767 is half of 0xFFFF, rounded down.
    const RGBData middle = b.gradient.getColourAt(32767, false);
    const GradientNoisePreset::Renderer flat(&b, QSize(3, 3));
    EXPECT_EQ(flat.colourAt(2, 1, 0.4), middle);

    // Values no template writes but a file may hold: each gives a colour of
    // the gradient and never a fault.
    struct Case
    {
        float depth, scale;
        quint16 octaves;
    };
    // Covers zero depth, a huge scale, the largest 16-bit octave count, a depth that is not a
    // number, and a negative scale with a huge depth.
    for (const Case &c : {Case{0.0f, 2.0f, 2}, Case{10.0f, 1e30f, 4}, Case{10.0f, 2.0f, 65535},
                          Case{std::nanf(""), 2.0f, 2}, Case{1e38f, -1.0f, 3}}) {
        GradientNoiseParameters d = templatesNoiseBlock();
        d.loopDepth = c.depth;
        d.scaleA = d.scaleB = c.scale;
        d.octaves = c.octaves;
        const GradientNoisePreset::Renderer r(&d, QSize(4, 4));
        const RGBData colour = r.colourAt(3, 3, 0.7);
        EXPECT_EQ(colour.alpha, 255);
        EXPECT_EQ(colour.green, 0);
    }

    GradientNoiseParameters unknown = templatesNoiseBlock();
    // The two noise functions are 0 and 1; another value is reported through valid() and not
    // replaced by a default.
    unknown.noiseFunction = 2;
    EXPECT_FALSE(GradientNoisePreset::Renderer(&unknown, QSize(4, 4)).valid());
}

// Builds the project the file tests render from, in the order the objects depend on each other:
// the model, the fixture using it, the matrix holding the fixture, and the frame array made from
// the matrix.
class TemplatesGradientNoiseFile : public PresetsTest::Database
{
protected:
    void SetUp() override
    {
        PresetsTest::Database::SetUp();
        // One fixture of two colour-mixing elements side by side: two pixels.
        auto *model = new FixtureModel;
        model->spec.geometry = {{0, 0}, {65536, 0}};
        model->elements.append(presetsModelElement(FixtureModelElement::ColourMixing, {0, 1, 2, 3}));
        model->elements.append(presetsModelElement(FixtureModelElement::ColourMixing, {0, 1, 2, 3}));
        model->elements[1].index = 1;
        const Archive::ObjectId modelId = add(34, model);
        Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
        {
            Archive::EditTransaction edit(db);
            auto *fixture = new Fixture;
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
            fixture->setFixtureModel(modelId, db);
            edit.commit();
        }
        auto *matrix = new PixelMatrix;
        matrix->setSize(QSize(2, 1));
        PixmatFixtureInfo placement;
        placement.fixtureId = fixtureId;
        placement.elementId = 0xFFFFFFFF;
        matrix->addPlacement(placement, db);
        matrixId = add(PixelMatrix::ARRAY_ID, matrix);
        // The frame array is constructed from the matrix as it is stored, so the matrix is read
        // back from the database first.
        const auto stored = Archive::getObject<PixelMatrix>(matrixId, db);
        frameArrayId = add(FrameArray::ARRAY_ID, new FrameArray(stored.get()));
        uuid = Archive::getObject<FrameArray>(frameArrayId, db)->uuidAt(-1);
    }

    // Describes a fragment of 10000 ms aimed at the given matrix. Kind 207 is the one the renderer
    // accepts; a test below changes it to show the refusal.
    TimelineFragment fragment(const GradientNoiseParameters &block, qint32 targetId) const
    {
        TimelineFragment f;
        f.frameArrayId = qint32(frameArrayId);
        f.start = 0;
        f.end = 10000;
        f.content.targets = {FixOrGroupKey(4, quint16(targetId))};
        f.content.setKind(207);
        f.content.parameters.set(block);
        return f;
    }

    // Uses a new folder and registry for each call, so a result cannot come from an earlier
    // render. The return code goes out through result, and an empty array means that no file could
    // be opened. The bytes are read before the temporary folder is deleted on return.
    QByteArray render(const GradientNoiseParameters &block, int *result)
    {
        QTemporaryDir dir;
        FrameArrayRegistry registry;
        const QString folder = dir.path() + QLatin1Char('/');
        *result = renderGradientNoiseFrames(fragment(block, qint32(matrixId)), nullptr, folder, db, registry);
        QFile file(frameFileName(folder, uuid, false));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    Archive::ObjectId matrixId = Archive::INVALID_OBJECT;
    Archive::ObjectId frameArrayId = Archive::INVALID_OBJECT;
    QUuid uuid;
};

TEST_F(TemplatesGradientNoiseFile, MasterFileRepeatsPerSeed)
{
    GradientNoiseParameters block = templatesNoiseBlock();
    block.timeMs = 2000; // 60 frames
    block.octaves = 2;
    int result = 0;
    const QByteArray first = render(block, &result);
    ASSERT_EQ(result, 1);
    // 12 bytes come first, then 3 bytes for each of 2 pixels in each of 60 frames: 12 + 360 = 372.
    ASSERT_EQ(first.size(), 12 + 3 * 2 * 60);
    EXPECT_EQ(render(block, &result), first);

    // Seed 0 counts as seed 1, which is the seed of the default block, so the file must match byte
    // for byte.
    block.seed = 0;
    EXPECT_EQ(render(block, &result), first);
    block.seed = 999;
    const QByteArray moved = render(block, &result);
    // Another seed changes the picture but not the amount of data.
    EXPECT_EQ(moved.size(), first.size());
    EXPECT_NE(moved, first);
}

TEST_F(TemplatesGradientNoiseFile, RefusesWhatItCannotRender)
{
    GradientNoiseParameters block = templatesNoiseBlock();
    block.timeMs = 1000;
    block.noiseFunction = 5;
    int result = 0;
    EXPECT_TRUE(render(block, &result).isEmpty());
    // A refused render returns -1 and leaves no file behind.
    EXPECT_EQ(result, -1);

    FrameArrayRegistry registry;
    QTemporaryDir dir;
    // No matrix has this id, so the fragment's target cannot be found.
    EXPECT_EQ(renderGradientNoiseFrames(fragment(templatesNoiseBlock(), qint32(matrixId) + 7), nullptr,
                                        dir.path() + QLatin1Char('/'), db, registry),
              -1);
    TimelineFragment wrongKind = fragment(templatesNoiseBlock(), qint32(matrixId));
    wrongKind.content.setKind(7);
    EXPECT_EQ(renderGradientNoiseFrames(wrongKind, nullptr, dir.path() + QLatin1Char('/'), db, registry), -1);
}
