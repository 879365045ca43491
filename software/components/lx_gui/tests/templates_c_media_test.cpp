/*
 * Runs the media template against clips whose cached files the fixture writes itself, so the
 * expected duration and picture are known. clip() stores the files under a fresh UUID in a
 * temporary cache and adds an object carrying that UUID. The template is then built from both ids
 * and the shared provider, and apply turns what the provider finds into block parameters. A clip
 * must therefore exist before its template is made.
 */
#include "lx_gui/presets/media_preset_template.h"

#include "templates_common_support.h"

#include "lx_engine/appengine/media_metadata_provider.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/tests/model_fixture.h"

#include <QDir>
#include <QFileInfo>

#include <set>

using namespace PresetTemplates;
using Archive::ObjectId;

namespace {

// The provider is built on db after the base set-up and released before the base tear-down, so it
// does not outlive the state it was built on.
class TemplatesCMedia : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        TemplatesTest::ensureGuiApplication();
        // A fatal failure here makes gtest skip the test body, which would otherwise dereference
        // an unset provider.
        ASSERT_TRUE(cache.isValid());
        provider = std::make_unique<MediaMetaDataProvider>(cache.path(), db);
    }
    void TearDown() override
    {
        provider.reset();
        ModelFixture::Database::TearDown();
    }

    // A clip; with a duration its cache files say so.
    ObjectId clip(qint64 durationMs, QUuid *uuid)
    {
        *uuid = QUuid::createUuid();
        if (durationMs > 0) {
            // QImage::save does not create missing directories, so the thumbnail's parent is made
            // first.
            QDir().mkpath(QFileInfo(provider->thumbnailPath(*uuid)).path());
            QImage thumbnail(12, 6, QImage::Format_RGB32);
            thumbnail.fill(Qt::blue);
            EXPECT_TRUE(thumbnail.save(provider->thumbnailPath(*uuid), "PNG"));
            // The file object leaves scope at the end of this block, which flushes and closes it
            // before a template can ask for the duration.
            QFile info(provider->clipInfoPath(*uuid));
            EXPECT_TRUE(info.open(QIODevice::WriteOnly));
            info.write(QStringLiteral(R"({"format":"mpeg4","duration":%1,"width":12,"height":6})")
                           .arg(durationMs)
                           .toUtf8());
        }
        auto *object = new MediaClip;
        object->resourceId = *uuid;
        return add(MediaClip::ARRAY_ID, object);
    }

    QTemporaryDir cache;
    std::unique_ptr<MediaMetaDataProvider> provider;
    TemplatesTest::EmptyLibrary library;
};

} // namespace

TEST_F(TemplatesCMedia, DefaultsSpanTheClip)
{
    QUuid uuid;
    const ObjectId id = clip(12500, &uuid);
    MediaPresetTemplate preset(library, uuid, id, *provider);
    EXPECT_EQ(preset.uuid(), uuid);
    // The addresses are compared: the template must hand out the built-in table's own list, not an
    // equal copy.
    EXPECT_EQ(&preset.properties(), &findBuiltInTemplate("MediaPresetTemplate")->parameters);
    EXPECT_EQ(MediaPresetTemplate::tags(), QStringList{"Media"});

    ContentParameters content;
    ASSERT_TRUE(preset.apply(content));
    EXPECT_EQ(content.kind(), 200);
    const auto p = content.get<MediaParameters>();
    EXPECT_EQ(p.mediaClipId, id);
    EXPECT_TRUE(p.timeFlag);
    EXPECT_EQ(p.timeMs, 12500u);
    EXPECT_EQ(p.rangeStart, 0);
    EXPECT_EQ(p.rangeEnd, 12500);
    EXPECT_EQ(p.direction, 0);
    EXPECT_EQ(p.reflectHorizontally, 0);
    EXPECT_EQ(p.reflectVertically, 0);
    EXPECT_EQ(p.valueF, 0);
    TemplatesTest::expectAppliedBlockStreams(preset, "media");

    // The preview is the thumbnail, whatever block and size are asked for.
    const QIcon icon = preset.preview(content, QSize(64, 64));
    ASSERT_FALSE(icon.isNull());
    // The icon offers the stored 12 by 6 picture, not one scaled to the 64 by 64 asked for.
    EXPECT_EQ(icon.availableSizes().value(0), QSize(12, 6));
    ContentParameters other = content;
    preset.setValue(other, {ReflectVertically, 0}, true);
    EXPECT_EQ(preset.preview(other, QSize(3, 3)).cacheKey(), icon.cacheKey());
}

TEST_F(TemplatesCMedia, NoInformationGivesOneSecond)
{
    QUuid uuid;
    const ObjectId id = clip(0, &uuid);
    MediaPresetTemplate preset(library, uuid, id, *provider);
    ContentParameters content;
    ASSERT_TRUE(preset.apply(content));
    const auto p = content.get<MediaParameters>();
    // With neither cache file written, the duration falls back to 1000 ms for both the time and
    // the range end, and the preview is a null icon.
    EXPECT_EQ(p.timeMs, 1000u);
    EXPECT_EQ(p.rangeEnd, 1000);
    EXPECT_TRUE(preset.preview(content, QSize(64, 64)).isNull());
}

TEST_F(TemplatesCMedia, DirectionReflectionsAndRandomise)
{
    QUuid uuid;
    const ObjectId id = clip(4000, &uuid);
    MediaPresetTemplate preset(library, uuid, id, *provider);
    ContentParameters content;
    ASSERT_TRUE(preset.apply(content));
    const auto get = [&](PropertyId pid, quint16 index = 0) { return preset.value(content, {pid, index}); };
    const auto set = [&](PropertyId pid, const QVariant &v, quint16 index = 0) {
        preset.setValue(content, {pid, index}, v);
    };
    set(Direction, 2);
    EXPECT_EQ(content.get<MediaParameters>().direction, 2);
    // The type is checked as well as the value, since toUInt would also convert a signed number or
    // a numeric string.
    EXPECT_EQ(get(Direction).userType(), int(QMetaType::UInt));
    EXPECT_EQ(get(Direction).toUInt(), 2u);
    for (const QVariant &bad : {QVariant(3), QVariant(-1), QVariant(QStringLiteral("back"))})
        set(Direction, bad);
    EXPECT_EQ(content.get<MediaParameters>().direction, 2);
    auto p = content.get<MediaParameters>();
    // Writing the record directly gets round the check in setValue; a stored 7 then reads as
    // invalid rather than as a direction.
    p.direction = 7;
    content.set(p);
    EXPECT_FALSE(get(Direction).isValid());

    set(ReflectHorizontally, true);
    EXPECT_EQ(get(ReflectHorizontally).toInt(), 1);
    set(ReflectHorizontally, 5);
    EXPECT_EQ(content.get<MediaParameters>().reflectHorizontally, 1);
    set(ReflectVertically, 5, 9);
    EXPECT_EQ(get(ReflectVertically, 3).toInt(), 1) << "only the id counts";
    set(ReflectVertically, false);
    EXPECT_EQ(get(ReflectVertically).toInt(), 0);
    EXPECT_FALSE(get(Colour).isValid());
    EXPECT_FALSE(get(LoopTime).isValid());
    // Taken before two properties this template does not have are set, to show that neither write
    // alters a streamed byte.
    const QByteArray bytes = TemplatesTest::streamedBytes(content);
    set(LoopTime, 5);
    set(Speed, 5);
    EXPECT_EQ(TemplatesTest::streamedBytes(content), bytes);

    std::set<uint> directions;
    // The block still holds direction 7 from above, so the first draw must already replace it, or
    // 7 would turn up in the set.
    for (int i = 0; i < 200; ++i) {
        preset.randomise(content);
        const auto r = content.get<MediaParameters>();
        directions.insert(r.direction);
        EXPECT_EQ(r.mediaClipId, id);
        EXPECT_EQ(r.timeMs, 4000u);
        EXPECT_EQ(r.rangeStart, 0);
        EXPECT_EQ(r.rangeEnd, 4000);
        EXPECT_EQ(r.valueA, 0) << "speed";
    }
    EXPECT_EQ(directions, (std::set<uint>{0, 1, 2}));
}
