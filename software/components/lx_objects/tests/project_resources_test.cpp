// The project's resource store over a real working folder: the scan of
// "resources", the changed sources and usage counts of every kind of
// reference, the move of the working folder, and the conversion of
// keyed resources of old projects.

#include "lx_objects/background_element.h"
#include "lx_objects/composition.h"
#include "lx_objects/display_names.h"
#include "lx_objects/interface/interface_font.h"
#include "lx_objects/layout.h"
#include "lx_objects/layout_properties.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/registrations.h"
#include "lx_objects/resource_keys.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "model_fixture.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace ProjectResourcesTests {

using Archive::ObjectId;
using Manager = VastelProjectResourceManager;
constexpr ObjectId None = Archive::INVALID_OBJECT;

// An assertion that fails returns only from this helper, so the calling test carries on with the
// file missing. The assertion also needs a void function, which is why nothing is returned.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// QImage picks the file format from the suffix of the path, so the path must end in a known image
// suffix such as .png.
void writeImage(const QString &path, QColor colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

// Makes a 0.2 second clip of one colour, 16 by 8 pixels, by running ffmpeg, which must be on the
// PATH. The -y option overwrites an existing file instead of stopping to ask.
void writeClip(const QString &path, const char *colour)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                            QStringLiteral("color=%1:s=16x8:d=0.2").arg(colour), path});
    // Also false when ffmpeg could not be started, so the exit code below is read only after a
    // real run of at most one minute.
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
}

// Gives each test a database and two sibling folders under one temporary root: "work", the
// project's working folder, and "outside", where the source files lie that resources were copied
// from. A test fills both through the helpers and then runs the code under test on work and db.
class ProjectResources : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        Database::SetUp();
        Archive::setCurrentDatabase(db);
        work = temp.filePath("work");
        outside = temp.filePath("outside");
        ASSERT_TRUE(QDir().mkpath(work + "/resources"));
        ASSERT_TRUE(QDir().mkpath(outside));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the edit transaction goes first, then the current database is
        // cleared, and only then does the base class tear down the database itself.
        Archive::Database::find(db).abandonEditTransaction();
        Archive::setCurrentDatabase(Archive::NoId);
        Database::TearDown();
    }

    // Runs edit while a transaction is open on db and commits afterwards. If edit throws, commit
    // is not reached.
    void committed(const std::function<void()> &edit)
    {
        Archive::EditTransaction transaction(db);
        edit();
        transaction.commit();
    }

    // A resource copied into the working folder; the source is edited
    // afterwards when it is to count as changed.
    QUuid stored(const QString &source, bool changed, const std::function<void(const QString &)> &make)
    {
        const QUuid uuid = QUuid::createUuid();
        make(source);
        // The copy is named by the UUID in braces plus all that follows the first dot of the
        // source name, so front.png becomes {uuid}.png. The scan finds the UUID again from this
        // name.
        const QString copy = work + "/resources/" + uuid.toString(QUuid::WithBraces) + "." +
                             QFileInfo(source).completeSuffix();
        EXPECT_TRUE(QFile::copy(source, copy));
        // The copy is already made, so the six appended bytes reach the source alone and the two
        // files differ in length as well as content.
        if (changed) {
            QFile file(source);
            EXPECT_TRUE(file.open(QIODevice::Append));
            file.write("edited");
        }
        return uuid;
    }
    // Every image made here has the same pixels, so resources can be told apart by UUID but not by
    // content.
    QUuid storedImage(const QString &name, bool changed)
    {
        return stored(outside + "/" + name, changed, [](const QString &path) { writeImage(path, Qt::red); });
    }

    // The source path goes into the element's name, and that is the path the changed list is later
    // expected to report. The returned id is what a canvas keeps in backgroundElements.
    ObjectId background(const QUuid &uuid, const QString &path)
    {
        auto *element = new BackgroundElement;
        element->imageId = uuid;
        element->name = path;
        return add(BackgroundElement::ARRAY_ID, element);
    }

    // Looks the manager up anew on each call, so call it after the commit to see the refreshed
    // state.
    Archive::ObjectPtr<Manager> manager() const
    {
        return Archive::ObjectPtr<Manager>(Archive::getObject(Manager::ARRAY_ID, Manager::OBJECT_ID, db));
    }

    // Removes the whole tree when the fixture is destroyed, which comes after TearDown.
    QTemporaryDir temp;
    QString work;
    QString outside;
};

// Stores nine resources, seven of them with an edited source, and refers to them from each kind of
// owner. One refresh must then yield the changed list, the set of changed UUIDs and the usage
// counts.
TEST_F(ProjectResources, RefreshListsChangedSourcesAndCountsEveryReference)
{
    const QUuid same = storedImage("same.png", false);
    const QUuid front = storedImage("front.png", true);
    const QUuid plan = storedImage("plan.png", true);
    const QUuid panel = storedImage("panel.png", true);
    const QUuid clip = stored(outside + "/clip.mp4", true, [](const QString &path) { writeClip(path, "blue"); });
    const QUuid mask = storedImage("mask.png", true);
    const QUuid layer = storedImage("layer.png", true);
    // Copies a font installed on the system, so the test needs that file. An assertion failing
    // inside the lambda leaves only the lambda.
    const QUuid fontId = stored(outside + "/face.ttf", true, [](const QString &path) {
        QFile font(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"));
        ASSERT_TRUE(font.open(QIODevice::ReadOnly));
        writeBytes(path, font.readAll());
    });
    // Neither name holds a valid UUID, the second in spite of its braces. Both must be skipped, or
    // the size check below would give 11 instead of 9.
    writeBytes(work + "/resources/not-a-uuid.png", "x");
    writeBytes(work + "/resources/{12345}.png", "x");
    const QUuid generated = storedImage("generated.png", false);

    auto *properties = new ProjectProperties;
    // The first background has an unchanged source and the second an edited one. The id 4000 does
    // not come from add; it stands for a reference to no element, which the refresh must pass over
    // without an entry.
    properties->canvas.backgroundElements = {background(same, outside + "/same.png"),
                                             background(front, outside + "/front.png"), 4000};
    add(0, properties, ProjectProperties::OBJECT_ID);
    auto *layout = new Layout;
    layout->canvas.backgroundElements = {background(plan, outside + "/plan.png")};
    // The id is kept because the expected display name of the entry is built from it.
    const ObjectId layoutId = add(23, layout);
    auto *station = new TouchStation;
    // The image's UUID and its source path are set by separate calls and must use the same zone
    // index, here 0.
    station->setWelcomeZoneImageId(0, panel);
    station->setWelcomeZoneImagePath(0, outside + "/panel.png");
    const ObjectId stationId = add(Station::ARRAY_ID, station);
    auto *media = new MediaClip;
    // The text of the user id is the name the changed list must show for this clip.
    media->id = UserObjectId(1, QStringLiteral("Fountain"));
    media->resourceId = clip;
    media->filePath = outside + "/clip.mp4";
    add(MediaClip::ARRAY_ID, media);
    auto *adjustment = new Adjustment;
    adjustment->mask.kind = OutputMask::Resource;
    adjustment->mask.uuid = mask;
    adjustment->mask.name = outside + "/mask.png";
    const ObjectId adjustmentId = add(43, adjustment);
    // A generated mask is no file to compare but still counts as a use.
    auto *legacy = new Adjustment;
    legacy->mask.kind = OutputMask::Legacy;
    legacy->mask.uuid = generated;
    add(43, legacy);
    auto *composition = new Composition;
    ContentTarget &target = composition->contentTargets[1];
    target.mask.kind = OutputMask::Resource;
    target.mask.uuid = layer;
    target.mask.name = outside + "/layer.png";
    // Two instances under one target make two uses of its mask: the layer image is listed twice
    // below and its counter reaches 2.
    target.instances[0] = ContentTargetInstance();
    target.instances[1] = ContentTargetInstance();
    const ObjectId compositionId = add(36, composition);
    auto *font = new InterfaceFont;
    font->number = 3;
    font->resourceId = fontId;
    font->filePath = outside + "/face.ttf";
    add(InterfaceFont::ARRAY_ID, font);
    // The manager must be stored before the edit below can fetch it by its fixed id.
    add(Manager::ARRAY_ID, new Manager, Manager::OBJECT_ID);

    committed([&] {
        Archive::ObjectPtr<Manager>(Archive::editObject(Manager::ARRAY_ID, Manager::OBJECT_ID, db))->refresh(work, db);
    });
    const auto resources = manager();
    EXPECT_EQ(resources->workingFolder(), work);
    EXPECT_EQ(resources->size(), 9u) << "only the files named by a UUID";

    struct Entry
    {
        QString name;
        QUuid uuid;
        QString file;
        quint8 kind;
    };
    const QString layerName = DisplayNames::compositionName(qint32(compositionId), false, nullptr, db) + " - " +
                              Station::contentTargetName(1);
    // Compared by position, so the order is part of the check: project properties, layouts,
    // stations, media clips, adjustments, compositions, fonts. The image named same is absent
    // because its source still equals its copy.
    const std::vector<Entry> expected{
        {"Default layout background", front, outside + "/front.png", 2},
        {DisplayNames::layoutName(qint32(layoutId)), plan, outside + "/plan.png", 2},
        {Station::getDisplayName(stationId, false, nullptr, db), panel, outside + "/panel.png", 32},
        {"Fountain", clip, outside + "/clip.mp4", 4},
        {DisplayNames::adjustmentName(qint32(adjustmentId)), mask, outside + "/mask.png", 16},
        {layerName, layer, outside + "/layer.png", 16},
        {layerName, layer, outside + "/layer.png", 16},
        {"Font 3", fontId, outside + "/face.ttf", 8},
    };
    const auto &changed = resources->changedResources();
    // Stops the test on a different length, since the loop below indexes changed by the positions
    // of expected.
    ASSERT_EQ(size_t(changed.size()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(changed[int(i)].displayName, expected[i].name) << i;
        EXPECT_EQ(changed[int(i)].uuid, expected[i].uuid) << i;
        EXPECT_EQ(changed[int(i)].file, expected[i].file) << i;
        EXPECT_EQ(changed[int(i)].kind, expected[i].kind) << i;
    }
    // Eight entries but seven UUIDs, because the layer image is listed twice.
    EXPECT_EQ(resources->changedUuids().size(), 7);

    // Counters sit at the kind bit's index: bit 2 is index 1, bit 16 index 4.
    struct Count
    {
        QUuid uuid;
        size_t index;
        int32_t count;
    } counts[] = {{same, 1, 1}, {front, 1, 1}, {plan, 1, 1}, {panel, 5, 1}, {clip, 2, 1},
                  {mask, 4, 1}, {generated, 4, 1}, {layer, 4, 2}, {fontId, 3, 1}};
    for (const Count &c : counts) {
        // An unknown UUID gives a null record, so this has to stop the test before the record is
        // used.
        ASSERT_NE(resources->record(c.uuid), nullptr);
        EXPECT_EQ(resources->record(c.uuid)->usageCounts[c.index], c.count) << c.uuid.toString().toStdString();
    }
    // The mask holds the kind bits themselves: a background is bit value 2, which is 1 shifted
    // left by index 1.
    EXPECT_EQ(resources->record(same)->kindMask, 2u);
    EXPECT_EQ(resources->filePath(same),
              QDir::cleanPath(work + "/resources/" + same.toString(QUuid::WithBraces) + ".png"));
}

// Uses a manager that is not stored in the database, so it can be refreshed directly without a
// transaction.
TEST_F(ProjectResources, MovingTheWorkingFolderRewritesStoredPaths)
{
    const QUuid image = storedImage("image.png", false);
    Manager resources;
    resources.setProjectPath(temp.filePath("elsewhere"));
    EXPECT_TRUE(resources.workingFolder().isEmpty()) << "no path before the first refresh";
    resources.refresh(work, db);
    const QString inWork = resources.filePath(image);
    ASSERT_TRUE(inWork.startsWith(work));

    // Setting the folder it already has must leave the paths as they are.
    resources.setProjectPath(work);
    EXPECT_EQ(resources.filePath(image), inWork);
    // This folder is never created: the move rewrites the stored paths and does not need the files
    // to be there.
    const QString moved = temp.filePath("moved");
    resources.setProjectPath(moved);
    EXPECT_EQ(resources.workingFolder(), moved);
    // Only the leading folder is exchanged. The part after work, "/resources/{uuid}.png", keeps
    // its slash and is appended to the new folder.
    EXPECT_EQ(resources.filePath(image), moved + inWork.mid(work.size()));
}

// Builds an old project whose layouts, properties and clips refer to files by number, then
// upgrades it twice: from version 62, which must change nothing, and from 61, which must convert
// it.
TEST_F(ProjectResources, OldProjectKeysBecomeUuidResources)
{
    ASSERT_TRUE(QDir().mkpath(work + "/layouts"));
    ASSERT_TRUE(QDir().mkpath(work + "/media_clips"));
    // SetUp made this folder. It is removed so the test can tell whether an upgrade creates it.
    QDir(work + "/resources").removeRecursively();
    writeImage(work + "/layouts/back.png", Qt::green);
    writeImage(work + "/layouts/unused.png", Qt::blue);
    writeClip(work + "/media_clips/clip.tar.mp4", "red");
    auto *keys = new ResourceKeys;
    // Keys 1 and 2 share a file in the working folder, 3 and 4 share an absolute path outside it,
    // 5 has a suffix of two parts, and 6 names a file that does not exist.
    keys->names = {{1, "layouts/back.png"},     {2, "layouts/back.png"},   {3, "/srv/art/wall.png"},
                   {4, "/srv/art/wall.png"},    {5, "media_clips/clip.tar.mp4"}, {6, "layouts/missing.png"}};
    add(0, keys, ResourceKeys::OBJECT_ID);
    add(0, new ProjectProperties, ProjectProperties::OBJECT_ID);
    const ObjectId first = add(23, new Layout);
    const ObjectId second = add(23, new Layout);
    const ObjectId keyed = add(MediaClip::ARRAY_ID, new MediaClip);
    const ObjectId absolute = add(MediaClip::ARRAY_ID, new MediaClip);
    const ObjectId unresolved = add(MediaClip::ARRAY_ID, new MediaClip);
    // The first pair is the owner's array and id, the second the key and the flag. So the first
    // layout gets key 1 with flag 7, the second the missing file of key 6, and the project
    // properties key 3 with flag 2. No object is added here for the owner {45, 1}.
    LegacyBackgrounds::record({23, first}, {1, 7});
    LegacyBackgrounds::record({23, second}, {6, 0});
    LegacyBackgrounds::record({0, 0}, {3, 2});
    LegacyBackgrounds::record({45, 1}, {2, 0});
    LegacyMediaNumbers::store(keyed, 5);
    LegacyMediaNumbers::store(absolute, 4);
    LegacyMediaNumbers::store(unresolved, 6);

    committed([&] { upgradeResourceKeys(work, db, 62); });
    EXPECT_TRUE(Archive::getObject(0, ResourceKeys::OBJECT_ID, db)) << "62 is already converted";
    EXPECT_FALSE(QFileInfo::exists(work + "/resources"));

    // The same data with a version one lower is converted, which places the boundary between 61
    // and 62.
    committed([&] { upgradeResourceKeys(work, db, 61); });
    EXPECT_FALSE(Archive::getObject(0, ResourceKeys::OBJECT_ID, db));
    EXPECT_TRUE(LegacyBackgrounds::takeAll().isEmpty());
    EXPECT_TRUE(LegacyMediaNumbers::takeAll().isEmpty());
    // The file named by a key is moved and not copied, while one that no key names stays where it
    // was.
    EXPECT_FALSE(QFileInfo::exists(work + "/layouts/back.png"));
    EXPECT_TRUE(QFileInfo::exists(work + "/layouts/unused.png"));

    const auto layout = Archive::getObject<Layout>(first, db);
    ASSERT_EQ(layout->canvas.backgroundElements.size(), 1);
    const auto element = Archive::getObject<BackgroundElement>(layout->canvas.backgroundElements[0], db);
    // A file taken into the working folder keeps only its file name here. A file outside keeps its
    // whole path, as the wall image shows below.
    EXPECT_EQ(element->name, "back.png");
    EXPECT_EQ(element->scale, 10.0);
    EXPECT_EQ(element->flag, 7);
    EXPECT_EQ(element->position, QPointF());
    const QString movedImage = element->imageId.toString(QUuid::WithBraces) + ".png";
    const QStringList resources = QDir(work + "/resources").entryList(QDir::Files, QDir::Name);
    const auto clip = Archive::getObject<MediaClip>(keyed, db);
    const QString movedClip = clip->resourceId.toString(QUuid::WithBraces) + ".tar.mp4";
    QStringList expectedFiles{movedImage, movedClip};
    // The UUIDs are random, so the expected names must be sorted to match the sorted folder
    // listing.
    expectedFiles.sort();
    // Exactly two files: the missing file and the outside one get no copy.
    EXPECT_EQ(resources, expectedFiles);
    EXPECT_EQ(clip->filePath, "clip.tar.mp4");

    EXPECT_TRUE(Archive::getObject<Layout>(second, db)->canvas.backgroundElements.isEmpty());
    const auto properties = Archive::getObject<ProjectProperties>(0, db);
    ASSERT_EQ(properties->canvas.backgroundElements.size(), 1);
    const auto wall = Archive::getObject<BackgroundElement>(properties->canvas.backgroundElements[0], db);
    EXPECT_EQ(wall->name, "/srv/art/wall.png");
    EXPECT_EQ(wall->flag, 2);
    EXPECT_EQ(Archive::getObject<MediaClip>(absolute, db)->resourceId, wall->imageId) << "one UUID per path";
    EXPECT_EQ(Archive::getObject<MediaClip>(absolute, db)->filePath, "/srv/art/wall.png");
    // A key whose file is missing leaves the clip without a resource instead of with a UUID that
    // leads nowhere.
    EXPECT_TRUE(Archive::getObject<MediaClip>(unresolved, db)->resourceId.isNull());
    // One element for the first layout and one for the properties. The second layout and the owner
    // {45, 1} add none.
    EXPECT_EQ(Archive::arrayObjectCount(BackgroundElement::ARRAY_ID, db), 2u);
}

// Version 40 is old enough to convert, but no ResourceKeys object is stored, so key 1 cannot be
// resolved. The image stays in place, the layout stays empty, and the recorded background is still
// cleared away.
TEST_F(ProjectResources, UpgradeWithoutKeysOnlyEmptiesTheLegacyTables)
{
    ASSERT_TRUE(QDir().mkpath(work + "/layouts"));
    writeImage(work + "/layouts/back.png", Qt::green);
    const ObjectId layoutId = add(23, new Layout);
    LegacyBackgrounds::record({23, layoutId}, {1, 0});
    committed([&] { upgradeResourceKeys(work, db, 40); });
    EXPECT_TRUE(QFileInfo::exists(work + "/layouts/back.png"));
    EXPECT_TRUE(Archive::getObject<Layout>(layoutId, db)->canvas.backgroundElements.isEmpty());
    EXPECT_TRUE(LegacyBackgrounds::takeAll().isEmpty());
}

} // namespace ProjectResourcesTests
