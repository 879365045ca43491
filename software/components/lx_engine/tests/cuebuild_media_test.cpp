#include "lx_engine/programming/build_media_renderers.h"

#include "lx_engine/programming/presets/mapped_file.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/vastel_project_resource_manager.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

#include "presets_model_element.h"
#include "presets_test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

using Archive::ObjectId;

namespace {

// Clips made by the ffmpeg program for the whole suite.
class CuebuildClips
{
public:
    static CuebuildClips &instance()
    {
        static CuebuildClips clips;
        return clips;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    CuebuildClips()
    {
        make("testsrc.avi", {"-f", "lavfi", "-i", "testsrc=size=32x16:rate=25", "-t", "10", "-c:v", "mpeg4", "-q:v",
                             "2"});
        // Red on the left, blue on the right.
        make("halves.avi", {"-f", "lavfi", "-i", "color=c=red:size=32x16:rate=25,drawbox=x=16:y=0:w=16:h=16:c=blue:t=fill",
                            "-t", "1", "-c:v", "mpeg4", "-q:v", "2"});
        make("dark.avi", {"-f", "lavfi", "-i", "color=c=0x0C0C0C:size=32x16:rate=25", "-t", "1", "-c:v", "mpeg4",
                          "-q:v", "2"});
        QFile text(path("notes.avi"));
        if (text.open(QIODevice::WriteOnly))
            text.write("not a video at all\n");
        QFile whole(path("testsrc.avi"));
        QFile cut(path("truncated.avi"));
        if (whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly))
            cut.write(whole.read(whole.size() / 3));
    }
    void make(const char *name, std::initializer_list<const char *> args)
    {
        QStringList list{"-v", "error", "-y"};
        for (const char *a : args)
            list << QString::fromLatin1(a);
        list << path(QString::fromLatin1(name));
        QProcess process;
        process.start(QStringLiteral("ffmpeg"), list);
        EXPECT_TRUE(process.waitForFinished(120000) && process.exitCode() == 0)
            << name << process.readAllStandardError().constData();
    }
    QTemporaryDir m_dir;
};

class CuebuildMedia : public PresetsTest::Database
{
protected:
    void SetUp() override
    {
        PresetsTest::Database::SetUp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        auto *model = new FixtureModel;
        model->spec.geometry = {{0, 0}, {65536, 0}};
        for (int i = 0; i < 2; ++i) {
            model->elements.append(presetsModelElement(FixtureModelElement::ColourMixing, {0, 1, 2, 3}));
            model->elements.back().index = quint16(i);
        }
        const ObjectId modelId = add(34, model);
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
        frameArrayId = add(FrameArray::ARRAY_ID, new FrameArray(Archive::getObject<PixelMatrix>(matrixId, db).get()));
        add(VastelProjectResourceManager::ARRAY_ID, new VastelProjectResourceManager,
            VastelProjectResourceManager::OBJECT_ID);

        element.frameArrayId = qint32(frameArrayId);
        element.start = 0;
        element.end = 4000;
        element.content.targets = {FixOrGroupKey(4, quint16(matrixId))};
    }

    // A media element over the named clip.
    void useClip(const char *name, qint32 start, qint32 end, quint16 threshold = 0, bool mirror = false)
    {
        auto *clip = new MediaClip;
        {
            Archive::EditTransaction edit(db);
            auto index = Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
            clip->resourceId = index->addFile(CuebuildClips::instance().path(QString::fromLatin1(name)));
            edit.commit();
        }
        const ObjectId clipId = add(MediaClip::ARRAY_ID, clip);
        element.content.setKind(200);
        MediaParameters block = element.content.parameters.get<MediaParameters>();
        block.mediaClipId = clipId;
        block.rangeStart = start;
        block.rangeEnd = end;
        block.valueF = threshold;
        block.reflectHorizontally = mirror ? 1 : 0;
        element.content.parameters.set(block);
    }

    QByteArray master() const
    {
        const auto frameArray = Archive::getObject<FrameArray>(frameArrayId, db);
        QFile file(frameFileName(folder, frameArray->uuidAt(-1), false));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static quint32 frames(const QByteArray &bytes)
    {
        quint32 p = 0, f = 0;
        return MappedFile::readHeader(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), p, f) ? f : 0;
    }
    int renderMedia()
    {
        MediaClipRenderer renderer(folder, db, registry);
        return renderer.render(element, nullptr);
    }
    void renewMaster()
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<FrameArray>(frameArrayId, db)->renewUuid(-1);
        edit.commit();
    }

    QTemporaryDir dir;
    QString folder;
    ObjectId fixtureId = Archive::INVALID_OBJECT, matrixId = 0, frameArrayId = 0;
    TimelineFragment element;
    FrameArrayRegistry registry;
};

TEST_F(CuebuildMedia, FrameCountFollowsTheRangeAndTheClipLength)
{
    EXPECT_EQ(MediaClipRenderer::frameCountFor(25.0, 2000, 6000), 100u);
    EXPECT_EQ(MediaClipRenderer::frameCountFor(25.0, 2000, 10000), 200u);
    EXPECT_EQ(MediaClipRenderer::frameCountFor(25.0, 2000, 2010), 1u);
    EXPECT_EQ(MediaClipRenderer::frameCountFor(25.0, 5000, 4000), 1u);

    useClip("testsrc.avi", 2000, 6000);
    ASSERT_EQ(renderMedia(), 1);
    EXPECT_EQ(frames(master()), 100u);
    EXPECT_EQ(renderMedia(), 0) << "the master of this UUID exists";
    renewMaster();
    useClip("testsrc.avi", 2000, 60000);
    ASSERT_EQ(renderMedia(), 1);
    EXPECT_EQ(frames(master()), 200u) << "the clip ends at 10 s";
}

TEST_F(CuebuildMedia, PixelsAreSampledComplementedAndReflected)
{
    struct Case
    {
        bool mirror;
        int redPixel;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case &c : cases) {
        renewMaster();
        useClip("halves.avi", 0, 1000, 0, c.mirror);
        ASSERT_EQ(renderMedia(), 1);
        const QByteArray bytes = master();
        ASSERT_EQ(frames(bytes), 25u);
        for (quint32 f : {0u, 24u}) {
            const auto at = [&](int pixel, int channel) {
                return int(quint8(bytes[int(MappedFile::HEADER_SIZE + 3 * (f * 2 + pixel) + channel)]));
            };
            const int red = c.redPixel, blue = 1 - c.redPixel;
            // Channels hold 255 - red, 255 - green, 255 - blue.
            // The clip's 4:2:0 colour moves pure colours by a few levels.
            EXPECT_LE(at(red, 0), 48) << f;
            EXPECT_GE(at(red, 2), 207) << f;
            EXPECT_GE(at(blue, 0), 207) << f;
            EXPECT_LE(at(blue, 2), 48) << f;
        }
    }
}

TEST_F(CuebuildMedia, PixelsDarkerThanTheThresholdAreBlack)
{
    for (quint16 threshold : {quint16(0), quint16(0x0114)}) {
        renewMaster();
        useClip("dark.avi", 0, 1000, threshold);
        ASSERT_EQ(renderMedia(), 1);
        const QByteArray bytes = master();
        ASSERT_GT(bytes.size(), MappedFile::HEADER_SIZE + 3);
        const int c0 = quint8(bytes[MappedFile::HEADER_SIZE]);
        if (threshold == 0) {
            EXPECT_LT(c0, 255);
            EXPECT_GT(c0, 225);
        } else {
            EXPECT_EQ(c0, 255) << "black, complemented";
        }
    }
}

TEST_F(CuebuildMedia, BadClipsEndTheRenderWithoutAFile)
{
    struct Case
    {
        const char *clip;
        qint32 start, end;
        int result;
    } cases[] = {
        {"notes.avi", 0, 1000, -1},
        {"missing.avi", 0, 1000, -1},
        {"testsrc.avi", 3000, 2000, 0},
        {"testsrc.avi", -5, 2000, 0},
    };
    for (const Case &c : cases) {
        useClip(c.clip, c.start, c.end);
        EXPECT_EQ(renderMedia(), c.result) << c.clip;
        EXPECT_TRUE(master().isEmpty()) << c.clip;
    }
    MediaParameters block = element.content.parameters.get<MediaParameters>();
    block.mediaClipId = 250;
    element.content.parameters.set(block);
    EXPECT_EQ(renderMedia(), 0) << "a clip id naming nothing";

    // A truncated clip gives what it holds and black after that.
    useClip("truncated.avi", 0, 8000);
    const int result = renderMedia();
    EXPECT_TRUE(result == 1 || result == -1);
    if (result == 1) {
        EXPECT_GE(frames(master()), 1u);
    }
    element.frameArrayId = 999;
    useClip("testsrc.avi", 0, 1000);
    EXPECT_EQ(renderMedia(), -1) << "the frame array is gone";
}

TEST_F(CuebuildMedia, EscapeVelocityIsRepeatableAndPlainWhenBothColoursMatch)
{
    element.content.setKind(203);
    EscapeVelocityParameters block;
    block.colourA = RGBData{10, 20, 30, 255, 128, 0x1F};
    block.colourB = RGBData{250, 200, 100, 255, 128, 0x1F};
    block.count = 40;
    const auto renderWith = [&](quint16 seed, const EscapeVelocityParameters &b) {
        renewMaster();
        EscapeVelocityParameters copy = b;
        copy.seed = seed;
        element.content.parameters.set(copy);
        EscapeVelocityRenderer renderer(folder, db, registry);
        EXPECT_EQ(renderer.render(element, nullptr), 1);
        return master();
    };
    const QByteArray zero = renderWith(0, block);
    EXPECT_EQ(frames(zero), 300u);
    EXPECT_EQ(zero, renderWith(1, block));
    EXPECT_NE(zero, renderWith(2, block));

    block.colourB = block.colourA;
    const QByteArray plain = renderWith(7, block);
    for (int i = MappedFile::HEADER_SIZE; i < plain.size(); i += 3) {
        ASSERT_EQ(quint8(plain[i]), 245) << i;
        ASSERT_EQ(quint8(plain[i + 1]), 235) << i;
        ASSERT_EQ(quint8(plain[i + 2]), 225) << i;
    }

    // Cancelled before the first frame: nothing counts as rendered.
    renewMaster();
    std::atomic<bool> cancel{true};
    EscapeVelocityRenderer renderer(folder, db, registry);
    EXPECT_EQ(renderer.render(element, &cancel), 1);
    EXPECT_TRUE(master().isEmpty());
}

} // namespace
