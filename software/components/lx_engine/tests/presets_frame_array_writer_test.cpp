/*
 * Tests how a frame array is rendered into a master file, from the timeline fragment through
 * renderFrameArray() down to the single converted byte. A shared fixture builds a two-pixel matrix
 * in a fresh database, a stub renderer supplies predictable colours, and the tests read the raw
 * bytes back from a temporary folder. A render reports 1 when it had a file to write, even if it
 * was cancelled, 0 when a finished master already stands and -1 on failure. The last tests cover
 * the element lookup and the lock of the patch cache.
 */
#include "lx_engine/programming/fixture_element_resolver.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/presets/frame_array_renderer.h"
#include "lx_engine/programming/presets/frame_array_writer.h"

#include "lx_objects/fixture.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

#include "presets_model_element.h"
#include "presets_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Red with the loop phase in blue; cancels once the given frame is asked for.
class PresetsTestRenderer : public FrameArrayRenderer
{
public:
    int frameCount(int durationMs) const override { return durationMs / 100; }
    RGBData colourAt(int x, int, double t) const override
    {
        // t is the fraction of the loop, so t * frames gives back the frame number. That holds
        // only while frames equals what frameCount() returns: the fragment's 1000 ms make 10.
        if (cancel && t * frames >= cancelAtFrame)
            cancel->store(true);
        // The cast cuts the fraction off: at frame 5 t is 0.5 and 127.5 becomes blue 127, which
        // the byte test relies on.
        return RGBData{quint8(255 - x), 0, quint8(t * 255), 255, 128, 0x1F};
    }
    std::atomic<bool> *cancel = nullptr;
    int cancelAtFrame = 0;
    int frames = 10;
};

// Googletest builds a new object for each test, so no test sees another's database, folder or
// registry counts.
class PresetsFrameArrayWriter : public PresetsTest::Database
{
protected:
    // A fixture of two elements side by side: the first mixes colour (cyan
    // inverted), the second does not.
    void SetUp() override
    {
        PresetsTest::Database::SetUp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        auto *model = new FixtureModel;
        model->spec.geometry = {{0, 0}, {65536, 0}};
        model->elements.append(presetsModelElement(FixtureModelElement::ColourMixing, {0, 1, 2, 3}, 10, 200, 1));
        model->elements.append(presetsModelElement(0, {0}));
        model->elements[1].index = 1;
        const Archive::ObjectId modelId = add(34, model);
        {
            Archive::EditTransaction edit(db);
            auto *fixture = new Fixture;
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
            fixture->setFixtureModel(modelId, db);
            elements = fixture->elementIds();
            edit.commit();
        }
        auto *matrix = new PixelMatrix;
        matrix->setSize(QSize(2, 1));
        PixmatFixtureInfo placement;
        placement.fixtureId = fixtureId;
        placement.elementId = 0xFFFFFFFF;
        matrix->addPlacement(placement, db);
        matrixId = add(PixelMatrix::ARRAY_ID, matrix);
        const auto stored = Archive::getObject<PixelMatrix>(matrixId, db);
        frameArrayId = add(FrameArray::ARRAY_ID, new FrameArray(stored.get()));
        // Index -1 is the UUID of the master, the one masterBytes() builds its file name from.
        uuid = Archive::getObject<FrameArray>(frameArrayId, db)->uuidAt(-1);

        fragment.frameArrayId = qint32(frameArrayId);
        fragment.start = 0;
        fragment.end = 1000;
        // The fragment finds its matrix through this target; MissingPiecesFail clears it to make
        // the render fail.
        fragment.content.targets = {FixOrGroupKey(4, quint16(matrixId))};
    }

    QByteArray masterBytes() const
    {
        // A file that can't be opened gives an empty array, so callers assert the size before they
        // index into it.
        QFile file(frameFileName(folder, uuid, false));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString folder;
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    Archive::ObjectId matrixId = Archive::INVALID_OBJECT;
    Archive::ObjectId frameArrayId = Archive::INVALID_OBJECT;
    QVector<quint32> elements;
    QUuid uuid;
    TimelineFragment fragment;
    FrameArrayRegistry registry;
};

TEST_F(PresetsFrameArrayWriter, RendersEveryFrameThroughTheRanges)
{
    PresetsTestRenderer renderer;
    ASSERT_EQ(renderFrameArray(fragment, folder, nullptr, renderer, db, registry), 1);
    const QByteArray bytes = masterBytes();
    // A 12-byte header, then 3 bytes for each of 2 pixels in each of 10 frames: 72 bytes, with all
    // pixels of a frame stored together.
    ASSERT_EQ(bytes.size(), 12 + 3 * 2 * 10);
    // Pixel 0, frame 0: full red on an inverted cyan range gives its high
    // end; magenta and yellow full give the high end too.
    EXPECT_EQ(quint8(bytes[12]), 200);
    EXPECT_EQ(quint8(bytes[13]), 200);
    EXPECT_EQ(quint8(bytes[14]), 200);
    // Frame 5: blue 127 gives yellow (128 * 65536 / 255) into 10..200.
    const int frame5 = 12 + 3 * (5 * 2);
    // Yellow is 255 - 127 = 128, scaled to 32896 of 65536. Times 190, plus half for rounding,
    // shifted down, that is 95, so the byte is 105.
    EXPECT_EQ(quint8(bytes[frame5 + 2]), 10 + ((quint32(128) * 65536 / 255 * 190 + 0x8000) >> 16));
    // Pixel 1 does not mix colour: its bytes stay as created.
    for (int f = 0; f < 10; ++f)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(bytes[12 + 3 * (f * 2 + 1) + c], '\0') << f;
    EXPECT_EQ(registry.mastersWritten(), 1u) << "readers learn of the new master";
    // Rendered once: the next build has nothing to write.
    EXPECT_EQ(renderFrameArray(fragment, folder, nullptr, renderer, db, registry), 0);
    EXPECT_EQ(registry.mastersWritten(), 1u) << "nothing new to open";
}

TEST_F(PresetsFrameArrayWriter, CancelStopsAndLeavesNoFile)
{
    std::atomic<bool> cancel{false};
    PresetsTestRenderer renderer;
    renderer.cancel = &cancel;
    renderer.cancelAtFrame = 3;
    // A cancelled render also returns 1, so the result alone does not tell that a file exists; the
    // flag does.
    ASSERT_EQ(renderFrameArray(fragment, folder, &cancel, renderer, db, registry), 1);
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(QFile::exists(frameFileName(folder, uuid, false)));
    EXPECT_EQ(registry.mastersWritten(), 0u) << "no reader is sent to a file that is not there";
    // The incomplete render is not taken for a finished one.
    cancel = false;
    // Without this the renderer would raise the flag again at frame 3 and the second render would
    // stop as well.
    renderer.cancel = nullptr;
    EXPECT_EQ(renderFrameArray(fragment, folder, &cancel, renderer, db, registry), 1);
    EXPECT_EQ(masterBytes().size(), 72);
    EXPECT_EQ(registry.mastersWritten(), 1u);

    // A request set before the start renders nothing.
    FrameArrayRegistry other;
    // An empty folder and a new registry are needed here: the master finished above would
    // otherwise give 0 before cancelling matters. Hidden files are listed too, so a leftover under
    // a temporary name would show.
    QTemporaryDir otherDir;
    cancel = true;
    EXPECT_EQ(renderFrameArray(fragment, otherDir.path() + '/', &cancel, renderer, db, other), 1);
    EXPECT_TRUE(QDir(otherDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PresetsFrameArrayWriter, MissingPiecesFail)
{
    PresetsTestRenderer renderer;
    TimelineFragment noArray = fragment;
    noArray.frameArrayId = 999;
    EXPECT_EQ(renderFrameArray(noArray, folder, nullptr, renderer, db, registry), -1);
    TimelineFragment noMatrix = fragment;
    noMatrix.content.targets.clear();
    EXPECT_EQ(renderFrameArray(noMatrix, folder, nullptr, renderer, db, registry), -1);
}

TEST_F(PresetsFrameArrayWriter, RangesOfTheFirstColourMixingElement)
{
    const auto matrix = Archive::getObject<PixelMatrix>(matrixId, db);
    FrameArrayWriter writer(registry);
    ASSERT_EQ(writer.open(frameArrayId, folder, uuid, *matrix, 2, db), 1);
    EXPECT_EQ(writer.open(frameArrayId, folder, uuid, *matrix, 2, db), -1) << "already holds a file";
    ASSERT_EQ(writer.ranges().size(), 2u);
    EXPECT_TRUE(writer.ranges()[0].loaded());
    // Bit 1 marks the range as loaded and bit 2 inverts channel 0 alone; magenta and yellow stay
    // upright.
    EXPECT_EQ(writer.ranges()[0].flags, 1 | 2);
    EXPECT_FALSE(writer.ranges()[1].loaded());

    // Pixel 1 is still free because its own element mixes no colour. The plain element leaves it
    // so, the first with a colour flag claims it, and the next is ignored: high stays 100, not 60.
    const FixtureModelElement plain = presetsModelElement(0, {1, 2, 3});
    const FixtureModelElement first = presetsModelElement(FixtureModelElement::GeneratedColour, {1, 2, 3}, 0, 100);
    const FixtureModelElement second = presetsModelElement(FixtureModelElement::ColourMixing, {1, 2, 3}, 50, 60);
    writer.loadPixelRanges(1, elements[1], &plain);
    EXPECT_FALSE(writer.ranges()[1].loaded());
    writer.loadPixelRanges(1, elements[1], &first);
    writer.loadPixelRanges(1, elements[1], &second);
    EXPECT_EQ(writer.ranges()[1].high[0], 100);
    writer.loadPixelRanges(5, elements[1], &first); // past the matrix: ignored

    // These are cyan, magenta and yellow amounts, not red, green and blue. In the range 0..100
    // they become 100, 0 and 20, since 51 is a fifth of 255.
    writer.writeColour(1, 1, 255, 0, 51);
    writer.writeColour(1, 9, 255, 255, 255); // past F: ignored
    writer.writeColour(7, 0, 255, 255, 255);
    writer.commit();
    writer.close();
    const QByteArray bytes = masterBytes();
    ASSERT_EQ(bytes.size(), 24);
    // Pixel 1 of frame 1 is the fourth of the file's 2 * 2 pixels, so its bytes start 3 * 3 = 9
    // after the header.
    EXPECT_EQ(quint8(bytes[12 + 9]), 100);
    EXPECT_EQ(quint8(bytes[12 + 10]), 0);
    EXPECT_EQ(quint8(bytes[12 + 11]), 20);
}

TEST(PresetsFrameArrayWriterConvert, LowByteOfTheRangeValue)
{
    FrameArrayWriter::PixelRanges r;
    r.low[0] = 0x100;
    r.high[0] = 0x1FF;
    r.flags = 1;
    // The expected values lie above 255, so convert() has to return the whole range value; cutting
    // it to a byte is left to a later step.
    EXPECT_EQ(FrameArrayWriter::convert(r, 0, 0), 0x100);
    EXPECT_EQ(FrameArrayWriter::convert(r, 0, 65536), 0x1FF);
    r.flags = 1 | 2;
    EXPECT_EQ(FrameArrayWriter::convert(r, 0, 0), 0x1FF);
}

TEST_F(PresetsFrameArrayWriter, ResolverReloadsOnlyForAnotherFixture)
{
    FixtureElementResolver resolver(db);
    ASSERT_TRUE(resolver.setElement(elements[0]));
    ASSERT_TRUE(resolver.elementDefinition());
    EXPECT_TRUE(resolver.elementDefinition()->hasFlag(FixtureModelElement::ColourMixing));
    ASSERT_TRUE(resolver.setElement(elements[1]));
    EXPECT_FALSE(resolver.elementDefinition()->hasFlag(FixtureModelElement::ColourMixing));
    // Both elements belong to one fixture, so the second lookup changes the definition without
    // loading the fixture again.
    EXPECT_EQ(resolver.fixtureLoads(), 1);
    EXPECT_FALSE(resolver.setElement(0xFFFF));
    // A failed lookup must also drop the previous definition, or a caller would go on with the
    // wrong element.
    EXPECT_EQ(resolver.elementDefinition(), nullptr);
}

TEST(PresetsPatchCache, HoldsTheReadLock)
{
    PatchCache cache;
    // The temporary returned here lives to the end of the statement, so its lock is gone before
    // the next one is taken.
    EXPECT_TRUE(cache.lockedControllerElements(3).bits().none());
    std::atomic<bool> cleared{false};
    // Declared outside the block so that it can be joined after patch is destroyed. Joining while
    // patch still holds the lock would wait forever.
    std::thread writer;
    {
        const PatchCache::LockedElements patch = cache.lockedControllerElements(3);
        EXPECT_EQ(patch.bits().size(), 2000u);
        writer = std::thread([&] {
            cache.clear();
            cleared = true;
        });
        // Gives the thread time to reach clear(), which has to block until the block below ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(cleared) << "the writer waits for the holder";
    }
    writer.join();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(&PatchCache::instance(), &PatchCache::instance());
}

} // namespace
