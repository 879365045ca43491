/*
 * Checks the renderers that compute pixel colours frame by frame and write them to a frame file:
 * gradient mesh, ripple and particles. The RenderersFrames fixture stores an 8 x 4 matrix and its
 * frame array in a database, runs a renderer's entry function on a fragment and compares the bytes
 * of the file it leaves behind. The remaining cases skip the files and question the classes
 * underneath about cells, drops, settings and limits. A result of 1 means the entry function ran
 * or was cancelled, and -1 means it refused the block.
 */
#include "lx_engine/programming/presets/frame_array_writer.h"
#include "lx_engine/programming/presets/gradient_mesh_preset.h"
#include "lx_engine/programming/presets/min_std_random.h"
#include "lx_engine/programming/presets/particle_presets.h"
#include "lx_engine/programming/presets/pixel_map.h"
#include "lx_engine/programming/presets/ripple_preset.h"

#include "lx_objects/fixture.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

#include "presets_model_element.h"
#include "presets_test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <random>
#include <thread>

namespace {

const RGBData RENDERERS_F_RED{255, 0, 0, 255, 128, 0x1F};
const RGBData RENDERERS_F_BLUE{0, 0, 255, 255, 128, 0x1F};

// Base block for the mesh cases, which copy it and change single fields. Its 8 x 2 grid makes 16
// cells, and fractions are stored with 65536 as one, so the variation of 32768 is a half.
AuroraParameters renderersAurora()
{
    AuroraParameters b;
    const RGBData black{0, 0, 0, 255, 128, 0x1F};
    b.colours = {black, RGBData{0, 255, 120, 255, 128, 0x1F}, black, RGBData{40, 90, 255, 255, 128, 0x1F}, black,
                 RGBData{160, 0, 255, 255, 128, 0x1F}, black};
    b.timeFlag = true;
    b.loopTimeMs = 60000;
    b.countX = 8;
    b.countY = 2;
    b.gradientColours = 0;
    b.pointCount = 8;
    b.jitter = 65536;
    b.weightVariation = 32768;
    b.oscillate = 1;
    b.oscillations = 4;
    b.seed = 1;
    return b;
}

// Base block for the ripple cases. The lifetime of 2000 in a loop of 10000 ms lets a drop live for
// 0.2 of the loop, and the 50 drops start 0.02 apart.
RaindropsParameters renderersRaindrops()
{
    RaindropsParameters b;
    b.timeFlag = true;
    b.timeMs = 10000;
    b.colour = RGBData{32, 70, 218, 255, 128, 0x1F};
    b.gradient.setPoint(24192, RGBData{38, 208, 255, 255, 128, 0x1F});
    b.gradient.setPoint(49371, RGBData{34, 123, 229, 255, 128, 0x1F});
    b.valueA = 2000; // lifetime
    b.factor = 4.0f; // speed
    b.valueB = 4;    // ring width
    b.count = 50;    // drops
    b.seed = 4966;
    b.valueC = 1; // smoothing
    b.valueD = 1; // fade
    b.valueE = 1; // colour mode
    b.valueG = 1; // ring mode
    return b;
}

// Base block for the particle file case. Its loop of 2000 ms gives 60 frames, and the lifetime of
// 4000 is longer than the loop.
OutbreakParameters renderersOutbreak()
{
    OutbreakParameters b;
    b.colourA = RGBData{255, 0, 0, 255, 128, 0x1F};
    b.colourB = RGBData{255, 128, 0, 255, 128, 0x1F};
    b.colourC = RGBData{0, 0, 0, 255, 128, 0x1F};
    b.timeFlag = true;
    b.loopTimeMs = 2000;
    b.densityPermille = 100;
    b.valueA = 1.0f; // maximum alpha
    b.valueB = 2.2f; // speed factor
    b.valueC = 4000; // lifetime
    b.option = 0;
    b.valueD = 56750; // seed
    return b;
}

} // namespace

// The frame files of the three renderers on a real 8 x 4 matrix.
class RenderersFrames : public PresetsTest::Database
{
protected:
    // Width and height differ, so a mix-up of rows and columns changes the result. Together they
    // give the 32 pixels that SetUp asserts.
    static constexpr int W = 8, H = 4;

    // The objects are stored in the order in which they refer to each other: model, fixture,
    // matrix, frame array. Each later one needs the id or the stored copy of the one before.
    void SetUp() override
    {
        PresetsTest::Database::SetUp();
        auto *model = new FixtureModel;
        // One point per element, and no other.
        model->spec.geometry.clear();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Coordinates are scaled by 65536 per unit. Points and elements are appended
                // together, row by row, so element y * 8 + x belongs to the point (x, y).
                model->spec.geometry.append({x * 65536, y * 65536});
                model->elements.append(presetsModelElement(FixtureModelElement::ColourMixing, {0, 1, 2, 3}));
                // The index is taken after the append, so the first element gets 0 and the last
                // 31.
                model->elements.back().index = quint16(model->elements.size() - 1);
            }
        const Archive::ObjectId modelId = add(34, model);
        Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
        {
            // The fixture is linked to its model inside the same transaction that adds it, so both
            // changes are committed together. The inner block ends the transaction before the
            // matrix is stored.
            Archive::EditTransaction edit(db);
            auto *fixture = new Fixture;
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
            fixture->setFixtureModel(modelId, db);
            edit.commit();
        }
        auto *matrix = new PixelMatrix;
        matrix->setSize(QSize(W, H));
        // A single placement brings in the whole fixture: the pixel map read back below has to
        // hold all 32 elements.
        PixmatFixtureInfo placement;
        placement.fixtureId = fixtureId;
        placement.elementId = 0xFFFFFFFF;
        matrix->addPlacement(placement, db);
        matrixId = add(PixelMatrix::ARRAY_ID, matrix);
        // The pixel map and the frame array are both made from the stored matrix, so they describe
        // the object that the fragment names by id.
        const auto stored = Archive::getObject<PixelMatrix>(matrixId, db);
        pixels = int(pixelMapOf(*stored).size());
        // A fatal failure here keeps the test body from running, which matters because file sizes
        // and byte positions are computed from this count.
        ASSERT_EQ(pixels, W * H);
        frameArrayId = add(FrameArray::ARRAY_ID, new FrameArray(stored.get()));
        uuid = Archive::getObject<FrameArray>(frameArrayId, db)->uuidAt(-1);
    }

    // The fragment names the matrix as its only target and the frame array by id. Its span of
    // 10000 does not set the number of frames; the block's own loop time does.
    template <typename Block> TimelineFragment fragment(qint32 kind, const Block &block) const
    {
        TimelineFragment f;
        f.frameArrayId = qint32(frameArrayId);
        f.start = 0;
        f.end = 10000;
        f.content.targets = {FixOrGroupKey(4, quint16(matrixId))};
        f.content.setKind(kind);
        f.content.parameters.set(block);
        return f;
    }

    using Entry = int (*)(const TimelineFragment &, const std::atomic<bool> *, const QString &, quint32,
                          FrameArrayRegistry &);

    // Each call has its own folder and registry, so no run can pick up a file or an entry left by
    // another. An empty result means that no readable frame file exists, and the entry's return
    // value goes to result separately.
    QByteArray render(Entry entry, const TimelineFragment &f, int *result, const std::atomic<bool> *cancel = nullptr)
    {
        QTemporaryDir dir;
        FrameArrayRegistry registry;
        const QString folder = dir.path() + QLatin1Char('/');
        *result = entry(f, cancel, folder, db, registry);
        // The bytes are read while dir is still alive, because QTemporaryDir deletes its folder
        // when it is destroyed.
        QFile file(frameFileName(folder, uuid, false));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The same bytes from two threads at once, and again afterwards.
    QByteArray expectRepeatable(Entry entry, const TimelineFragment &f, int frames)
    {
        // Each thread writes only its own buffer and result, and they are read after both joins,
        // so no lock is needed here.
        QByteArray a, b;
        int ra = 0, rb = 0;
        std::thread first([&] { a = render(entry, f, &ra); });
        std::thread second([&] { b = render(entry, f, &rb); });
        first.join();
        second.join();
        EXPECT_EQ(ra, 1);
        EXPECT_EQ(rb, 1);
        // A file is a 12-byte header followed by three bytes per pixel and frame. For 32 pixels
        // and 30 frames that is 12 + 3 * 32 * 30 = 2892 bytes.
        EXPECT_EQ(a.size(), 12 + 3 * pixels * frames);
        EXPECT_EQ(QCryptographicHash::hash(a, QCryptographicHash::Sha256),
                  QCryptographicHash::hash(b, QCryptographicHash::Sha256));
        int rc = 0;
        // The third run comes after the other two and has to match byte for byte, so a renderer
        // must not carry random state from one run to the next.
        EXPECT_EQ(render(entry, f, &rc), a);
        return a;
    }

    std::array<quint8, 3> pixelBytes(const QByteArray &file, int frame, int pixel) const
    {
        // Frames follow each other without gaps: frame 17, pixel 13 starts at 12 + (17 * 32 + 13)
        // * 3 = 1683. A position past the end gives three zeros instead of reading outside the
        // array.
        const int at = 12 + (frame * pixels + pixel) * 3;
        if (at + 3 > file.size())
            return {0, 0, 0};
        return {quint8(file[at]), quint8(file[at + 1]), quint8(file[at + 2])};
    }

    Archive::ObjectId matrixId = Archive::INVALID_OBJECT;
    Archive::ObjectId frameArrayId = Archive::INVALID_OBJECT;
    QUuid uuid;
    int pixels = 0;
};

TEST_F(RenderersFrames, GradientMesh)
{
    AuroraParameters b = renderersAurora();
    // Frames come at 30 per second, so one second of loop gives 30 of them.
    b.loopTimeMs = 1000; // 30 frames
    const QByteArray frames = expectRepeatable(renderGradientMeshFrames, fragment(219, b), 30);
    // Only the seed differs in this copy, so different bytes show that the seed reaches the
    // picture.
    AuroraParameters other = b;
    other.seed = 2;
    int result = 0;
    EXPECT_NE(render(renderGradientMeshFrames, fragment(219, other), &result), frames);

    // One cell of one colour: every pixel is that colour, stored subtractively.
    AuroraParameters single = b;
    single.countX = single.countY = 1;
    single.colours = {RENDERERS_F_RED};
    const QByteArray red = render(renderGradientMeshFrames, fragment(219, single), &result);
    ASSERT_EQ(result, 1);
    // The file stores 255 minus each component, which turns red (255, 0, 0) into 0, 255, 255.
    EXPECT_EQ(pixelBytes(red, 17, 13), (std::array<quint8, 3>{0, 255, 255}));

    // Lists the cells cannot pick from.
    AuroraParameters empty = b;
    empty.colours.clear();
    EXPECT_TRUE(render(renderGradientMeshFrames, fragment(219, empty), &result).isEmpty());
    EXPECT_EQ(result, -1);
    // This block renders with gradientColours at 0, as just shown. In gradient mode a single
    // colour is not enough, and the same list is refused.
    AuroraParameters oneInGradient = single;
    oneInGradient.gradientColours = 1;
    render(renderGradientMeshFrames, fragment(219, oneInGradient), &result);
    EXPECT_EQ(result, -1);

    // Grids a damaged block asks for: refused before anything is allocated;
    // the largest template grid still renders.
    struct Grid
    {
        quint16 columns, rows, points;
        bool renders;
    };
    // The limit depends on cells and points together. One cell with 65535 points is accepted, but
    // 32 cells with as many points are not, and 4096 x 4096 cells are too many even without
    // points.
    for (const Grid &g : {Grid{65535, 65535, 8, false}, Grid{1, 1, 65535, true}, Grid{4096, 4096, 0, false},
                          Grid{16, 2, 65535, false}, Grid{16, 2, 32, true}}) {
        AuroraParameters grid = b;
        grid.countX = g.columns;
        grid.countY = g.rows;
        grid.pointCount = g.points;
        EXPECT_EQ(GradientMeshPreset::Renderer::usable(grid), g.renders) << g.columns << "x" << g.rows << "/" << g.points;
        if (!g.renders) {
            // A refused grid is stopped at two levels: the entry function returns -1 without a
            // file, and a Renderer built directly from the block stays without cells.
            EXPECT_TRUE(render(renderGradientMeshFrames, fragment(219, grid), &result).isEmpty());
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(GradientMeshPreset::Renderer(&grid, QSize(W, H)).cells().empty());
        }
    }
}

TEST_F(RenderersFrames, Ripple)
{
    RaindropsParameters b = renderersRaindrops();
    b.timeMs = 1000;
    b.valueA = 500;
    const QByteArray frames = expectRepeatable(renderRippleFrames, fragment(217, b), 30);

    // Before any ring reaches it, a pixel shows the background: 255 - c.
    RaindropsParameters still = b;
    // At speed 0 the rings do not grow, so the pixel keeps the background in the sampled frame.
    // The expected bytes are 223, 185 and 37.
    still.factor = 0;
    int result = 0;
    const QByteArray background = render(renderRippleFrames, fragment(217, still), &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(pixelBytes(background, 5, 9), (std::array<quint8, 3>{255 - 32, 255 - 70, 255 - 218}));

    RaindropsParameters none = b;
    // Without drops the entry function refuses the block, although the Renderer class itself
    // accepts a count of 0 and shows the background.
    none.count = 0;
    EXPECT_TRUE(render(renderRippleFrames, fragment(217, none), &result).isEmpty());
    EXPECT_EQ(result, -1);
}

TEST_F(RenderersFrames, Particles)
{
    OutbreakParameters b = renderersOutbreak();
    const QByteArray frames = expectRepeatable(renderParticleFrames, fragment(211, b), 60);
    // Frame i holds the field at lifetime + 1000 i / 30 ms, pixel by pixel in
    // the matrix's order, each colour inverted into the channel range.
    ParticleSettings settings;
    // The reference field is set up with the block's own values. The colours are not passed in the
    // block's order: colourC comes first, then colourA and colourB.
    configureOutbreakParticles(W, H, b.valueD, 2000, b.densityPermille, b.valueC, b.valueB, b.valueA, false,
                               b.colourC, b.colourA, b.colourB, settings);
    ParticleField field(W, H, settings);
    const auto matrix = Archive::getObject<PixelMatrix>(matrixId, db);
    const std::vector<PixelMapEntry> map = pixelMapOf(*matrix);
    FrameArrayWriter::PixelRanges range;
    range.high[0] = range.high[1] = range.high[2] = 255;
    range.flags = 1;
    // Records whether a pixel differs from the black colourC in red. Without it the comparison
    // could pass on frames that show no particle at all.
    bool lit = false;
    for (int frame : {0, 31, 59}) {
        // The lifetime is read from the settings because configuring can shorten it: 4000 in a
        // cycle of 2000 becomes 2000. Frame 31 is then sampled at 2000 + 1033 = 3033 ms.
        field.setTime(settings.lifetime + quint32(1000 * frame / 30));
        for (size_t j = 0; j < map.size(); ++j) {
            const RGBData c = field.colourAt(map[j].column, map[j].row);
            const quint8 inverted[3] = {quint8(255 - c.red), quint8(255 - c.green), quint8(255 - c.blue)};
            std::array<quint8, 3> expected;
            // The inverted byte is widened so that 255 becomes 65536 before convert brings it into
            // the channel's range, with k as the channel.
            for (int k = 0; k < 3; ++k)
                expected[size_t(k)] = quint8(FrameArrayWriter::convert(range, k, inverted[k] * 65536u / 255u));
            ASSERT_EQ(pixelBytes(frames, frame, int(j)), expected) << frame << " " << j;
            lit = lit || c.red != 0;
        }
    }
    EXPECT_TRUE(lit);

    // A transparent background with no particle anywhere writes black.
    OutbreakParameters empty = b;
    empty.densityPermille = 0;
    empty.option = 1;
    int result = 0;
    const QByteArray black = render(renderParticleFrames, fragment(211, empty), &result);
    ASSERT_EQ(result, 1);
    // The last pixel of the last frame is used, and pixelBytes gives zeros for a file that is too
    // short, so the three 255 values also show that the file is complete.
    EXPECT_EQ(pixelBytes(black, 59, pixels - 1), (std::array<quint8, 3>{255, 255, 255}));

    // A block asking for billions of slots, and a repeat count of 0.
    OutbreakParameters huge = b;
    huge.densityPermille = 65535;
    huge.loopTimeMs = 0x7FFFFFFF;
    // The number of slots grows with the cycle divided by the lifetime, so a lifetime of 1 ms in
    // the longest signed 32-bit cycle makes it enormous.
    huge.valueC = 1;
    EXPECT_TRUE(render(renderParticleFrames, fragment(211, huge), &result).isEmpty());
    EXPECT_EQ(result, -1);
    OutbreakParameters repeats = b;
    // With timeFlag off, loopTimeMs is a repeat count instead of a duration, and 0 repeats gives
    // no cycle to render.
    repeats.timeFlag = false;
    repeats.loopTimeMs = 0;
    render(renderParticleFrames, fragment(211, repeats), &result);
    EXPECT_EQ(result, -1);

    // Cancelled before the first frame: nothing committed, still 1.
    std::atomic<bool> cancel{true};
    EXPECT_TRUE(render(renderParticleFrames, fragment(211, b), &result, &cancel).isEmpty());
    EXPECT_EQ(result, 1);
}

TEST(RenderersMesh, CellsAndMix)
{
    AuroraParameters b = renderersAurora();
    const GradientMeshPreset::Renderer mesh(&b, QSize(32, 32));
    ASSERT_EQ(mesh.cells().size(), 16u);
    // Waves on: the weight is the pulse amplitude.
    for (const auto &cell : mesh.cells()) {
        // The weight is 32768 * 0.7 / 65536 = 0.35 for each cell.
        EXPECT_DOUBLE_EQ(cell.weight, 32768 * 0.7 / 65536);
        // The ten points are the eight of pointCount and two more.
        EXPECT_EQ(cell.gradient.points().size(), 10u);
    }
    // The loop joins: every cell shows its start colour at 0 and near 1.
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 32; x += 5) {
            const RGBData start = mesh.colourAt(x, y, 0.0), end = mesh.colourAt(x, y, 1.0);
            EXPECT_NEAR(start.red, end.red, 1) << x << "," << y;
            EXPECT_NEAR(start.green, end.green, 1) << x << "," << y;
            EXPECT_NEAR(start.blue, end.blue, 1) << x << "," << y;
        }

    // Variation 0 with waves off: all weights 1.
    b.oscillate = 0;
    b.weightVariation = 0;
    const GradientMeshPreset::Renderer flat(&b, QSize(32, 32));
    for (const auto &cell : flat.cells())
        EXPECT_DOUBLE_EQ(cell.weight, 1.0);

    // A stored variation far beyond 1/0.7 gives negative weights: the mix
    // is still held to 0..255.
    // A stored variation beyond 1/0.7 gives weights of either sign (here
    // -0.5 to 1). Between a black cell and a grey one, a negative weight on
    // the grey pulls the mix below black: it shows black.
    AuroraParameters wild = renderersAurora();
    wild.colours = {RGBData{0, 0, 0, 255, 128, 0x1F}, RGBData{200, 200, 200, 255, 128, 0x1F}};
    wild.countX = 2;
    wild.countY = 1;
    wild.pointCount = 0;
    wild.oscillate = 0;
    // The spread of the weights is 140434 * 0.7 / 65536, almost exactly 1.5, so the lowest weight
    // is 1 - 1.5 = -0.5.
    wild.weightVariation = 140434;
    int belowBlack = 0;
    // Whether a weight turns out negative depends on the seed, so many seeds are tried and the
    // hits are counted.
    for (quint32 seed = 1; seed <= 64; ++seed) {
        wild.seed = seed;
        const GradientMeshPreset::Renderer pulled(&wild, QSize(16, 1));
        const auto &cells = pulled.cells();
        ASSERT_EQ(cells.size(), 2u);
        for (int x = 0; x < 16; ++x) {
            const double fx = x / 16.0;
            // The b declared here hides the parameter block of the same name inside this loop; the
            // outer b is used again after it. Weights fall off linearly: at x = 8 both cells count
            // half.
            const double a = cells[0].weight * (1 - fx), b = cells[1].weight * fx;
            const double sum = cells[0].gradient.getColourAt(0, false).red * a +
                               cells[1].gradient.getColourAt(0, false).red * b;
            // Only mixes at least one whole step below black are counted, where the lower limit
            // really acts. With weights 1 for black and -0.5 for grey 200 at x = 8, the mix is -50
            // / 0.25 = -200 and must show 0.
            if (a + b > 0 && sum / (a + b) <= -1) {
                ++belowBlack;
                EXPECT_EQ(pulled.colourAt(x, 0, 0.0).red, 0) << seed << " " << x;
            }
        }
    }
    // Without a hit the checks inside the loop would not have run, and the case would prove
    // nothing.
    EXPECT_GT(belowBlack, 0);

    // The palette of gradient mode spreads the list over 0..65535.
    b.gradientColours = 1;
    b.colours = {RENDERERS_F_RED, RENDERERS_F_BLUE};
    b.countX = b.countY = 1;
    b.pointCount = 0;
    const GradientMeshPreset::Renderer palette(&b, QSize(4, 4));
    const RGBData c = palette.colourAt(1, 1, 0.3);
    // Between red and blue one component rises as the other falls, so their sum stays at 255; 254
    // leaves room for rounding down.
    EXPECT_EQ(int(c.red) + int(c.blue) >= 254, true);
    EXPECT_EQ(c.mask, 0x1F);
}

TEST(RenderersRipple, DropsAndCompositing)
{
    RaindropsParameters b = renderersRaindrops();
    const RipplePreset::Renderer ripple(&b, QSize(16, 8), 10000, b.colour);
    ASSERT_EQ(ripple.drops().size(), 50u);
    // Drops start evenly over the loop: number 10 of 50 starts at 0.2. The life fraction is the
    // lifetime over the loop, 2000 / 10000.
    EXPECT_FLOAT_EQ(ripple.drops()[10].start, 0.2f);
    EXPECT_FLOAT_EQ(ripple.lifeFraction(), 0.2f);
    // The first two position draws are discarded.
    MinStdRandom random(4966);
    random.intIn(0, 127);
    random.intIn(0, 127);
    // One draw gives the cell of a 16 x 8 area counted row by row: 37 would be column 5, row 2.
    // The two draws before it must be made as well, or the positions would not match the seed.
    const int p = random.intIn(0, 127);
    EXPECT_EQ(ripple.drops()[0].x, p % 16);
    EXPECT_EQ(ripple.drops()[0].y, p / 16);

    // A drop started late in the loop is still growing at its start.
    const RipplePreset::Renderer::Drop late{0.95f, 4, 4, 0};
    // At time 0.05 a drop that started at 0.95 has an age of 0.1 across the loop's end, half of
    // its life of 0.2. The full mask shows that it still paints.
    const RGBData wrapped = ripple.dropColour(late, 5.5f, 4.0f, 0.05f);
    EXPECT_EQ(wrapped.mask & 0x1F, 0x1F);
    // Fade: alpha 255 at the start, approaching 0 near the end of life.
    const RipplePreset::Renderer::Drop fresh{0.5f, 4, 4, 0};
    EXPECT_EQ(ripple.dropColour(fresh, 4.0f, 4.0f, 0.5f).mask & 0x1F, 0x18); // no ring yet
    // The age is 0.199 of a life of 0.2, so the fade is almost complete and hardly any alpha is
    // left.
    const RGBData old = ripple.dropColour(fresh, 4.5f, 4.0f, 0.699f);
    ASSERT_EQ(old.mask & 0x1F, 0x1F);
    EXPECT_LT(old.alpha, 10);

    // Colour mode 2: values from MT19937 seeded with the gradient's samples.
    b.valueE = 2;
    const RipplePreset::Renderer random2(&b, QSize(16, 8), 10000, b.colour);
    quint32 sum = 0;
    // Eight inner samples are taken at ninths of the gradient, the first at 65535 / 9 = 7281, and
    // their components are added up. The seed therefore follows the gradient's colours and not the
    // block's seed field.
    for (int k = 1; k <= 8; ++k) {
        const RGBData c = b.gradient.getColourAt(quint16(65535 * k / 9), false);
        sum += c.red + c.green + c.blue;
    }
    std::mt19937 twister(sum);
    // Each drop takes one 32-bit output in order and keeps its upper 16 bits.
    for (const auto &d : random2.drops())
        EXPECT_EQ(d.value, quint16(twister() >> 16));

    // No drops: only the background, and the preview stays finite.
    b.count = 0;
    const RipplePreset::Renderer empty(&b, QSize(4, 4), 10000, b.colour);
    EXPECT_EQ(empty.colourAt(1, 1, 0.5).red, 32);
    PresetsTest::ensureGuiApplication();
    EXPECT_EQ(RipplePreset::preview(b, QSize(8, 8)).size(), QSize(8, 8));
}

TEST(RenderersParticles, SettingsAndConfigurations)
{
    const ParticleSettings d;
    EXPECT_EQ(d.count, 20u);
    EXPECT_EQ(d.alphaCurve, 4);
    EXPECT_FLOAT_EQ(d.fadeFraction, 0.2f);
    EXPECT_FLOAT_EQ(d.maxAlpha, 0.75f);
    EXPECT_FLOAT_EQ(d.startSize, 0.15f);
    EXPECT_FLOAT_EQ(d.endSize, 0.75f);
    EXPECT_FLOAT_EQ(d.angleSpread, 360.0f);

    ParticleSettings o;
    // The density 0x10014 is larger than 16 bits and only its low part, 0x14 = 20, becomes the
    // count. The lifetime of 4000 is cut to the cycle of 2000.
    configureOutbreakParticles(2000, 400, 9, 2000, 0x10014, 4000, 2.0f, 0.5f, true, RENDERERS_F_BLUE,
                               RENDERERS_F_RED, RENDERERS_F_BLUE, o);
    EXPECT_EQ(o.cycleTime, 2000u);
    EXPECT_EQ(o.lifetime, 2000u);
    EXPECT_EQ(o.count, 20u);
    EXPECT_DOUBLE_EQ(o.spreadX, 200);
    EXPECT_FLOAT_EQ(o.speed, 100.0f);
    EXPECT_FLOAT_EQ(o.radialAccel, -20.0f);
    EXPECT_FLOAT_EQ(o.radialSpread, -40.0f);
    EXPECT_FLOAT_EQ(o.tangentialAccel, 40.0f);
    EXPECT_FLOAT_EQ(o.startSize, 0.4f); // e = 2000 / 1000
    EXPECT_FLOAT_EQ(o.sizeSpread, 0.16f);
    EXPECT_EQ(o.alphaCurve, 6);
    // The transparent option clears the alpha but leaves mask bit 0x08 set.
    EXPECT_EQ(o.background.alpha, 0);
    EXPECT_EQ(o.background.mask & 0x08, 0x08);
    ASSERT_TRUE(o.texture);
    EXPECT_EQ(o.texture->size(), QSize(100, 100));

    ParticleSettings e;
    configureEscapeVelocityParticles(8, 4, 5, 30, 200, 1.0f, RENDERERS_F_RED, false, RENDERERS_F_BLUE, e);
    // The cycle is inversely proportional to the speed: 141000 / 200 = 705. A speed of 0 must give
    // a cycle of 0 rather than a division by zero, and the field then has no slots and shows the
    // plain background colour.
    EXPECT_EQ(e.cycleTime, 141000u / 200);
    EXPECT_EQ(e.alphaCurve, 5);
    EXPECT_FLOAT_EQ(e.startSize, 0.2f * 0.05f);
    EXPECT_EQ(e.background.alpha, 255);
    ParticleSettings still;
    configureEscapeVelocityParticles(8, 4, 5, 30, 0, 1.0f, RENDERERS_F_RED, false, RENDERERS_F_BLUE, still);
    EXPECT_EQ(still.cycleTime, 0u);
    const ParticleField empty(8, 4, still);
    EXPECT_EQ(empty.slotTotal(), 0u);
    EXPECT_EQ(empty.colourAt(3, 3).blue, 255);
}

TEST(RenderersParticles, FieldRepeatsAndAlphaCurves)
{
    ParticleSettings s;
    configureOutbreakParticles(32, 32, 7, 3000, 12, 1000, 1.0f, 1.0f, false, RENDERERS_F_BLUE, RENDERERS_F_RED,
                               RENDERERS_F_BLUE, s);
    ParticleField a(32, 32, s), b(32, 32, s);
    // The slot table covers the cycle divided by the lifetime: 12 particles * 3000 / 1000 = 36
    // slots.
    EXPECT_EQ(a.slotTotal(), 36u);
    a.setTime(1234);
    // Exactly one cycle lies between the two times, so both fields must have the same phase and
    // the same picture.
    b.setTime(1234 + 3000);
    EXPECT_FLOAT_EQ(a.phase(), b.phase());
    for (int y = 0; y < 32; y += 3)
        for (int x = 0; x < 32; x += 3)
            ASSERT_EQ(a.colourAt(x, y), b.colourAt(x, y)) << x << "," << y;

    // Lifetime equal to the cycle: the window is the whole table.
    s.lifetime = s.cycleTime;
    EXPECT_EQ(ParticleField(32, 32, s).slotTotal(), 12u);

    // A particle younger than one step sits at its emitter position.
    ParticleSettings young = s;
    young.count = 1;
    young.spreadX = young.spreadY = 0;
    young.lifetime = young.cycleTime = 20;
    ParticleField one(32, 32, young);
    one.setTime(0);
    EXPECT_DOUBLE_EQ(one.particles()[0].x, 16.0);
    EXPECT_DOUBLE_EQ(one.particles()[0].y, 16.0);

    // Limits: the slot count in 64 bits (the 32-bit product would wrap to a
    // small number); the steps of one time set, where the longest life a
    // template gives at the densest count is taken and a stored life of days
    // at that count is refused.
    struct Limit
    {
        quint32 cycleTime, lifetime;
        bool slotsFit, stepsFit;
    };
    // The first row breaks the slot limit. The second makes 65535 * 30 = 1966050 slots and passes
    // both limits. The third needs only 65535 slots, but its lifetime takes too many steps.
    const Limit limits[] = {{0x7FFFFFFF, 1, false, true}, {120000, 4000, true, true}, {0xFFFFFFFF, 0xFFFFFFFF, true, false}};
    for (const Limit &l : limits) {
        ParticleSettings wide = s;
        wide.count = 65535;
        wide.cycleTime = l.cycleTime;
        wide.lifetime = l.lifetime;
        EXPECT_EQ(ParticleField::slotCount(wide) <= ParticleField::MAX_SLOTS, l.slotsFit) << l.cycleTime;
        // The step count is asked for only when the slots fit, and a field is valid only when both
        // limits hold.
        if (l.slotsFit) {
            EXPECT_EQ(ParticleField::stepCount(wide) <= ParticleField::MAX_STEPS, l.stepsFit) << l.cycleTime;
        }
        EXPECT_EQ(ParticleField(8, 4, wide).valid(), l.slotsFit && l.stepsFit) << l.cycleTime;
    }

    struct Case
    {
        quint16 curve;
        float a, expected;
    };
    // The level runs from 0.2 to 0.8 and the fade covers 0.2 of the life. Curve 1 at 0.9 is
    // halfway through its fade: 0.5 * 0.6 + 0.2 = 0.5. The quadratic curves square that half and
    // give 0.35. Curve 9 is unknown and yields the maximum, like curve 0.
    const Case cases[] = {
        {0, 0.5f, 0.8f},  {1, 0.9f, 0.5f * 0.6f + 0.2f}, {2, 0.1f, 0.5f * 0.6f + 0.2f}, {3, 0.5f, 0.8f},
        {4, 0.9f, 0.25f * 0.6f + 0.2f}, {5, 0.1f, 0.25f * 0.6f + 0.2f}, {6, 0.9f, 0.25f * 0.6f + 0.2f},
        {7, 0.1f, (0.5f - std::cos(2 * 3.1415927f * 6553.0f / 13107.0f) * 0.5f) * 0.6f + 0.2f},
        {9, 0.1f, 0.8f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ParticleField::alphaFactor(c.curve, c.a, 0.2f, 0.2f, 0.8f), c.expected, 1e-4) << c.curve;
}

// A stored speed factor or maximum alpha that is not a number draws no
// particle: every pixel is the background's.
TEST(RenderersParticles, NonFiniteStoredValuesDrawOnlyTheBackground)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pairs are speed factor and maximum alpha, so each is tried alone and then both together.
    const float inputs[][2] = {{nan, 1.0f}, {1.0f, nan}, {nan, nan}};
    for (const auto &input : inputs) {
        ParticleSettings s;
        configureOutbreakParticles(32, 32, 7, 3000, 12, 3000, input[0], input[1], false, RENDERERS_F_BLUE,
                                   RENDERERS_F_RED, RENDERERS_F_BLUE, s);
        // The reference keeps the same settings and only drops the count to 0, so its picture is
        // the background under equal conditions. It needs no setTime, because no particle depends
        // on the time.
        ParticleSettings none = s;
        none.count = 0;
        ParticleField field(32, 32, s);
        const ParticleField background(32, 32, none);
        field.setTime(3000);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(field.colourAt(x, y), background.colourAt(x, y)) << input[0] << " " << input[1];
    }
}

TEST(RenderersParticles, OrbTextureResource)
{
    const QByteArray packed = TextureCache::contents(QStringLiteral(":/opencl/textures/particle_orb.dat"));
    ASSERT_FALSE(packed.isEmpty());
    // A missing resource gives an empty array, not a failure.
    EXPECT_TRUE(TextureCache::contents(QStringLiteral(":/no/such/texture.dat")).isEmpty());
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("orb.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packed);
    // Closing the file flushes the data before the other process opens it.
    file.close();
    QProcess python;
    // Python's zlib unpacks the resource independently of the C++ decoder. It expects a bare zlib
    // stream, without the length prefix that qCompress adds. This case needs python3 on the search
    // path.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zlib\n"
                                 "d = zlib.decompress(open(sys.argv[1], 'rb').read())\n"
                                 "print(len(d), *[d[(50 * 100 + x) * 4 + 3] for x in (50, 65, 70, 75, 80, 85, 90, 95)],"
                                 " d[3], d[(50 * 100 + 60) * 4])"),
                  file.fileName()});
    ASSERT_TRUE(python.waitForFinished(60000));
    // The size is 100 * 100 pixels of 4 bytes. The next eight numbers are alpha values along row
    // 50, falling from 255 in the middle to 2 near the edge; then come the corner's alpha, 0, and
    // one colour byte, 255.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("40000 255 253 220 109 60 26 8 2 0 255"));
    const auto texture = particleOrbTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->format(), QImage::Format_ARGB32);
    // Pixel (75, 50) must have the alpha 109 that Python read at x = 75, which shows that rows,
    // columns and byte order survive the decoding.
    EXPECT_EQ(qAlpha(texture->pixel(75, 50)), 109);
}
