/*
 * Checks importing, adding and removing media clips against a project database and a
 * ResourceManager that live for one test. The fixture writes a small file into a temporary folder
 * and puts one media folder at id 0 for the clips to be listed in. Import fills a
 * MediaClipUndoData with the clip's id and its place in the folder, and the same record later
 * drives the removal, so it has to outlive the import. Results are read back from the clip, the
 * folder's items, the resource's use count and the usage tracker.
 */
#include "operations_test_support.h"

#include "lx_gui/operations/media_clip_operations.h"

#include "lx_objects/object_folder.h"

#include "tarnix_core/io/resource_manager.h"

#include <QFile>
#include <QTemporaryDir>

using namespace OperationsTestSupport;
using namespace UsageTracker;
using UsageTestSupport::None;
using namespace VastelOperations;
using Archive::ObjectId;

namespace {

class MediaOperations : public OperationsDatabase
{
protected:
    void SetUp() override
    {
        OperationsDatabase::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The bytes are no video, so a successful import here shows that the contents are not
        // checked for being playable.
        clipPath = writeFile("clip.mp4", "not really a video");
        auto *objectFolder = new ObjectFolder;
        objectFolder->name = "Media";
        // Id 0 is fixed because folderItems() reads exactly that folder.
        addAt(ObjectFolder::ARRAY_ID, objectFolder, 0);
    }

    QString writeFile(const QString &name, const QByteArray &contents)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT macros work only in functions that return void. A
        // failed open is reported, but the path is still returned.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // The QFile is destroyed on return, which closes it, so the contents are written out
        // before the caller uses the path.
        return path;
    }

    MediaClipUndoData import(const QString &path, const QString &name = QString())
    {
        MediaClipUndoData record;
        EXPECT_TRUE(importMediaClip(path, name, resources, record));
        return record;
    }

    Archive::ConstObjectPtr<MediaClip> clip(ObjectId id) const
    {
        // Reads the latest state and not the committed one, so a test can check a clip while its
        // own transaction is still open.
        return Archive::ConstObjectPtr<MediaClip>(Archive::getLatestObject(MediaClip::ARRAY_ID, id, db));
    }

    QList<Archive::ObjectTag> folderItems() const
    {
        const Archive::ConstObjectPtr<ObjectFolder> f(
            Archive::getLatestObject(ObjectFolder::ARRAY_ID, 0, db));
        // A missing folder gives an empty list, the same answer as a folder without items.
        return f ? f->items : QList<Archive::ObjectTag>();
    }

    QTemporaryDir folder;
    QString clipPath;
    ResourceManager resources;
};

} // namespace

TEST_F(MediaOperations, CapacityTextsAtTheLimit)
{
    committed([&] {
        // 250 clips leave room for 6, as the warning below says, which puts the limit at 256.
        for (int i = 0; i < 250; ++i) {
            ObjectId id = Archive::INVALID_OBJECT;
            Archive::ObjectPtr<Archive::ObjectBase> handle(new MediaClip, 0, 0);
            Archive::addObject(MediaClip::ARRAY_ID, id, handle, db);
        }
    });
    // Asking for exactly the remaining 6 is accepted without a warning; the limit itself can be
    // reached.
    EXPECT_TRUE(confirmMediaCapacity(6));
    EXPECT_TRUE(capture.warnings.empty());
    EXPECT_FALSE(confirmMediaCapacity(10));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, "There is insufficient capacity to add this media.");
    EXPECT_EQ(capture.warnings[0].informativeText,
              "You can only add 6 more piece(s) of media in this project.");

    committed([&] {
        for (int i = 0; i < 6; ++i) {
            ObjectId id = Archive::INVALID_OBJECT;
            Archive::ObjectPtr<Archive::ObjectBase> handle(new MediaClip, 0, 0);
            Archive::addObject(MediaClip::ARRAY_ID, id, handle, db);
        }
    });
    // With 256 clips in place the text changes, instead of offering 0 more pieces.
    EXPECT_FALSE(confirmMediaCapacity(1));
    ASSERT_EQ(capture.warnings.size(), 2u);
    EXPECT_EQ(capture.warnings[1].informativeText, "The limit has been reached.");
}

TEST_F(MediaOperations, ImportsShareOneResourceAndCountEachUse)
{
    Archive::EditTransaction edit(db);
    // The line break in the name is expected to come back as a space.
    const MediaClipUndoData first = import(clipPath, "Intro\nloop");
    const MediaClipUndoData second = import(clipPath);

    EXPECT_EQ(resources.size(), 1u);
    const auto a = clip(first.clipId);
    const auto b = clip(second.clipId);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->resourceId.isNull());
    EXPECT_EQ(a->resourceId, b->resourceId);
    // Two clips from one path share one resource, so the count is 2 while the manager holds a
    // single entry.
    EXPECT_EQ(resources.record(a->resourceId)->usageCounts[2], 2);
    EXPECT_EQ(a->id.name(), "Intro loop");
    EXPECT_EQ(b->id.name(), "");
    EXPECT_EQ(a->filePath, clipPath);
    EXPECT_LT(a->id.number(), b->id.number());

    EXPECT_EQ(first.position, 0);
    EXPECT_EQ(second.position, 1);
    ASSERT_EQ(folderItems().size(), 2);
    EXPECT_EQ(folderItems()[1].arrayId, MediaClip::ARRAY_ID);
    EXPECT_EQ(folderItems()[1].objectId, second.clipId);
}

TEST_F(MediaOperations, RemovalKeepsTheClipAndNumbersAreNeverReused)
{
    Archive::EditTransaction edit(db);
    MediaClipUndoData first = import(clipPath);
    const MediaClipUndoData second = import(writeFile("other.png", "image"));
    // Read before the removal, because clip() is empty for this id afterwards and could not be
    // dereferenced.
    const QUuid resource = clip(first.clipId)->resourceId;
    const quint32 secondNumber = clip(second.clipId)->id.number();

    first.removeClip(resources);
    EXPECT_EQ(first.position, 0);
    ASSERT_TRUE(first.keptClip);
    EXPECT_FALSE(clip(first.clipId));
    // The resource record must still be found at a count of 0; removing the last clip does not
    // drop it.
    EXPECT_EQ(resources.record(resource)->usageCounts[2], 0);
    EXPECT_EQ(folderItems().size(), 1);

    const MediaClipUndoData third = import(clipPath);
    // If the first two clips had numbers 1 and 2, this one must get at least 3, although 1 is free
    // again.
    EXPECT_GT(clip(third.clipId)->id.number(), secondNumber);

    // A clip its folder does not list is still removed.
    MediaClipUndoData unlisted;
    addMediaClip(nullptr, unlisted);
    unlisted.folderId = 5;
    unlisted.removeClip(resources);
    EXPECT_EQ(unlisted.position, -1);
    EXPECT_FALSE(clip(unlisted.clipId));
}

TEST_F(MediaOperations, TheTrackerKnowsTheFolderOfEveryListedClip)
{
    MediaClipUndoData first;
    committed([&] { first = import(clipPath); });
    EXPECT_EQ(folderOfMediaClip(first.clipId, db), ObjectId(0));

    // Removed, then the removal undone by replaying its recorded edits.
    Archive::startRecordingEdits(db);
    // Recording starts before this transaction and stops after it, so the undo data holds the
    // removal's edits and not the earlier import.
    committed([&] { first.removeClip(resources); });
    const Archive::EditUndoData undo = Archive::stopRecordingEdits(db);
    EXPECT_EQ(folderOfMediaClip(first.clipId, db), None);
    committed([&] { Archive::applyEditUndoData(undo, db); });
    EXPECT_TRUE(clip(first.clipId));
    ASSERT_EQ(folderItems().size(), 1);
    EXPECT_EQ(folderOfMediaClip(first.clipId, db), ObjectId(0));

    // A clip no folder lists: position -1, and the entry is gone.
    MediaClipUndoData unlisted;
    committed([&] { addMediaClip(nullptr, unlisted); });
    unlisted.folderId = 5;
    committed([&] { unlisted.removeClip(resources); });
    EXPECT_EQ(unlisted.position, -1);
    EXPECT_EQ(folderOfMediaClip(unlisted.clipId, db), None);
    // Removing a clip that no folder lists must not disturb the entry of one that is listed.
    EXPECT_EQ(folderOfMediaClip(first.clipId, db), ObjectId(0));
}

TEST_F(MediaOperations, UnreadableFileIsRefusedWithAMessage)
{
    const std::string before = dump(false);
    Archive::EditTransaction edit(db);
    MediaClipUndoData record;
    EXPECT_FALSE(importMediaClip(folder.filePath("missing.mp4"), "Missing", resources, record));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_TRUE(capture.warnings[0].informativeText.contains("missing.mp4"));
    EXPECT_EQ(record.clipId, None);
    EXPECT_EQ(resources.size(), 0u);
    EXPECT_EQ(Archive::arrayObjectCount(MediaClip::ARRAY_ID, db), 0u);
    // Compared while the transaction is still open, so a refused import must not leave even a
    // pending change.
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(folderItems().isEmpty());
}
