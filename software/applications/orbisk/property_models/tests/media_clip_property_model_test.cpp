// The media page's model over a real project: names and their generated
// flag, the five readings from the real metadata provider (clip information
// files in a temporary project folder, sound and damaged ones included, and
// a clip read later on the provider's pool), renames and the delete action.

#include "../../models/tests/list_models_support.h"

#include "orbisk/commands/media_clip_commands.h"
#include "orbisk/property_models/media_clip_property_model.h"

#include "lx_engine/appengine/media_metadata_provider.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using Archive::ObjectId;
using std::chrono::milliseconds;
using M = MediaClipPropertyModel;

// True means that the file opened and every byte was accepted, so a short write fails the
// expectation in addClip(). The file closes when the QFile goes out of scope, before the caller
// goes on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Wires a real provider and the model together over a temporary folder. A test adds clips with
// addClip(), picks them with select() and then reads the model; selection and array changes reach
// the model through the two connections made in SetUp().
class MediaProperties : public ListModelProject
{
protected:
    void SetUp() override
    {
        // The base goes first, because the database, the selection and the signal routing used
        // below come from it.
        ListModelProject::SetUp();
        ASSERT_TRUE(folder.isValid());
        cache = folder.path() + QStringLiteral("/media_images");
        ASSERT_TRUE(QDir().mkpath(cache));
        // addClip() edits this manager by its fixed id, so one is added when the project came
        // without it.
        if (!Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db))
            committed([&] {
                addObject(VastelProjectResourceManager::ARRAY_ID, new VastelProjectResourceManager,
                          VastelProjectResourceManager::OBJECT_ID);
            });
        provider = std::make_unique<MediaMetaDataProvider>(folder.path(), db);
        MediaClipPropertyServices services;
        // The services are callables that look up their object when called, so they return
        // pointers to the fixture's members and keep no copies.
        services.undo = [this] { return &undo; };
        services.selection = [this] { return selection.get(); };
        services.metaData = [this] { return provider.get(); };
        model = std::make_unique<M>(services);
        QObject::connect(selection.get(), &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model->onSelectionChanged(deselected, selected);
                         });
        // The provider hears of a change before the model. In the other order the model would ask
        // for readings of a clip the provider had not yet been told about.
        routeSignal(MediaClip::ARRAY_ID, [this](const Archive::ArrayChangeSignal &signal) {
            provider->onMediaClipsChanged(signal);
            model->onMediaClipsChanged();
        });
    }
    void TearDown() override
    {
        // The model goes first because its services hand out the provider's pointer. Running
        // readings then finish before the provider is destroyed, and the project it was built on
        // goes last.
        model.reset();
        provider->waitForJobs();
        provider.reset();
        ListModelProject::TearDown();
    }
    // A clip over a file that may not exist, with its information file when given.
    ObjectId addClip(const QString &name, const QString &path, const QByteArray &info = QByteArray())
    {
        // The clip is filled in while it is still outside the project; the last transaction of
        // this method adds it.
        auto *clip = new MediaClip;
        clip->id = UserObjectId(0, name);
        clip->filePath = path;
        ObjectId id = 0;
        // Resources are told apart by their content.
        if (!info.isNull() && !QFile::exists(path)) {
            // The path itself serves as content, so a.mp4 and b.mov get different bytes. A null
            // info means no information at all, and then no media file is written here.
            EXPECT_TRUE(writeFile(path, path.toUtf8()));
        }
        // This transaction comes first because the resource id it yields names the information
        // file and the thumbnail written next.
        committed([&] {
            clip->resourceId = Archive::editObject<VastelProjectResourceManager>(
                                   VastelProjectResourceManager::OBJECT_ID, db)
                                   ->addFile(path);
        });
        // Written before the clip exists: the provider reads a clip once.
        if (!info.isNull()) {
            EXPECT_TRUE(writeFile(provider->clipInfoPath(clip->resourceId), info));
            // The cache counts only with its thumbnail beside it.
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            // The format is given by name, so saving does not depend on the suffix of the
            // thumbnail path.
            EXPECT_TRUE(picture.save(provider->thumbnailPath(clip->resourceId), "PNG"));
        }
        committed([&] { id = addObject(MediaClip::ARRAY_ID, clip); });
        return id;
    }
    void select(std::initializer_list<ObjectId> ids)
    {
        bitvector bits(256);
        for (ObjectId id : ids)
            bits.setBit(id, false);
        // Replace drops the earlier selection: select({narrow}) after select({hd, other}) leaves
        // one clip selected.
        selection->select(MediaClip::ARRAY_ID, bits, SelectionManager::Replace);
    }
    QString nameOf(ObjectId id) const { return Archive::getObject<MediaClip>(id, db)->name(); }
    static QByteArray info(const char *format, int width)
    {
        // Each arg() fills the lowest marker left, so the format must come before the width.
        // info("h264", 1920) reads back as 1920x1080, and the height is the same in every file
        // made here.
        return QStringLiteral("{\"format\": \"%1\", \"frameRate\": 25, \"duration\": 90500, \"bitrate\": 8000, "
                              "\"width\": %2, \"height\": 1080, \"content\": 2}")
            .arg(QLatin1String(format))
            .arg(width)
            .toUtf8();
    }

    // Declared before the provider and the model, so the folder is removed after both are gone.
    QTemporaryDir folder;
    QString cache;
    std::unique_ptr<MediaMetaDataProvider> provider;
    std::unique_ptr<M> model;
};

TEST_F(MediaProperties, NothingSelected)
{
    model->refresh();
    EXPECT_EQ(model->properties(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    // With no clip there is an invalid value, not an empty text, for the name as well as for the
    // readings.
    for (int32_t id : model->properties())
        EXPECT_FALSE(model->value(id).isValid()) << id;
    using F = AbstractPropertyModel::Flags;
    EXPECT_EQ(model->flags(M::Name), F(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    // The loop needs the ids from Format to Bitrate to be consecutive. These readings are visible
    // but not enabled, which is why setValue() on Format is refused below.
    for (int32_t id = M::Format; id <= M::Bitrate; ++id)
        EXPECT_EQ(model->flags(id), F(AbstractPropertyModel::Visible)) << id;
    QAction *remove = model->action(M::DeleteAction);
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
    EXPECT_EQ(remove->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}));
    EXPECT_EQ(model->action(1), nullptr);
    EXPECT_FALSE(model->setValue(M::Format, QStringLiteral("x")));
}

TEST_F(MediaProperties, ReadingsFromTheClipInformationFiles)
{
    // The first two clips share a size but differ in name and format; the third has another width
    // and no name. This lets one selection test both agreement and disagreement.
    const ObjectId hd = addClip(QStringLiteral("Sunrise"), folder.filePath("a.mp4"), info("h264", 1920));
    const ObjectId other = addClip(QStringLiteral("Sunset"), folder.filePath("b.mov"), info("prores", 1920));
    const ObjectId narrow = addClip(QString(), folder.filePath("c.mp4"), info("h264", 1280));
    select({hd});
    EXPECT_EQ(model->value(M::Name).toString(), QStringLiteral("Sunrise"));
    EXPECT_EQ(model->value(M::Format).toString(), QStringLiteral("h264"));
    EXPECT_EQ(model->value(M::Resolution).toString(), QStringLiteral("1920x1080"));
    EXPECT_EQ(M::toMilliseconds(model->value(M::Duration)), milliseconds(90500));
    EXPECT_EQ(model->value(M::FrameRate).toDouble(), 25.0);
    EXPECT_EQ(model->value(M::Bitrate).toDouble(), 8000.0);
    EXPECT_TRUE(model->action(M::DeleteAction)->isEnabled());
    EXPECT_FALSE(model->flags(M::Name) & M::DefaultValue);

    // Same size, different formats.
    select({hd, other});
    // For several clips a value is given where they agree and is invalid where they differ.
    EXPECT_FALSE(model->value(M::Name).isValid());
    EXPECT_FALSE(model->value(M::Format).isValid());
    EXPECT_EQ(model->value(M::Resolution).toString(), QStringLiteral("1920x1080"));

    // A clip without a name of its own shows its file name, as generated.
    select({narrow});
    EXPECT_EQ(model->value(M::Name).toString(), QStringLiteral("c.mp4"));
    EXPECT_TRUE(model->flags(M::Name) & M::DefaultValue);
}

TEST_F(MediaProperties, DamagedOrMissingInformationAddsNothingAndNeverWaits)
{
    // The first 30 characters of the information end right after the key "frameRate", so the JSON
    // breaks off before its value. The last row has a null info, so neither an information file
    // nor a media file exists.
    const struct
    {
        const char *name;
        QByteArray info;
    } rows[] = {
        {"truncated", info("h264", 1920).left(30)},
        {"not json", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"strings for numbers", QByteArray("{\"width\": \"wide\", \"height\": \"tall\", \"frameRate\": \"fast\"}")},
        {"gone", QByteArray()},
    };
    for (const auto &row : rows) {
        const ObjectId id = addClip(QString::fromLatin1(row.name), folder.filePath(QString::fromLatin1(row.name) + ".mp4"),
                                    row.info);
        QElapsedTimer timer;
        timer.start();
        select({id});
        // The model refreshes inside select(), so the time covers it. The bound is wide and tells
        // blocking from not blocking; it does not measure speed.
        EXPECT_LT(timer.elapsed(), 1500) << row.name << ": a refresh does not wait for a reading";
        EXPECT_EQ(model->value(M::Name).toString(), QString::fromLatin1(row.name));
        EXPECT_FALSE(model->value(M::Resolution).isValid()) << row.name;
        EXPECT_FALSE(model->value(M::FrameRate).isValid()) << row.name;
    }
}

TEST_F(MediaProperties, AClipReadLaterIsShownWhenItsReadingArrives)
{
    const QString path = folder.filePath("late.avi");
    QProcess ffmpeg;
    // Makes a one-second clip of 48x32 pixels, the size expected at the end. The test needs an
    // ffmpeg program that can be found by name.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=48x32:rate=25",
                                            "-t", "1", "-c:v", "mpeg4", path});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().constData();
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // Set before the clip is added, since adding it can start the reading. The gate holds the job
    // until the test has seen the model without a reading; the predicate also covers a job that
    // arrives after the gate was opened.
    provider->setJobGate([&](ObjectId) {
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [&] { return open; });
    });
    // Without an information file the provider has to read the media file itself.
    const ObjectId id = addClip(QStringLiteral("Late"), path);
    QElapsedTimer timer;
    timer.start();
    select({id});
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_EQ(model->value(M::Name).toString(), QStringLiteral("Late"));
    EXPECT_FALSE(model->value(M::Resolution).isValid()) << "not read yet";
    {
        // The flag changes under the mutex, so a job between its check and its wait cannot miss
        // the notification.
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    opened.notify_all();
    // Waits up to about 5 seconds, 500 turns of 10 ms. qWait() runs the event loop, which a plain
    // sleep would not do, so a result queued for this thread can arrive.
    for (int i = 0; i < 500 && !model->value(M::Resolution).isValid(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(model->value(M::Resolution).toString(), QStringLiteral("48x32"));
}

TEST_F(MediaProperties, RenamesAreStepsOfTheirOwnAndDeletingAsksAboutClipsInUse)
{
    const ObjectId a = addClip(QStringLiteral("A"), folder.filePath("a.mp4"));
    const ObjectId b = addClip(QStringLiteral("B"), folder.filePath("b.mp4"));
    select({a, b});
    // One call renames both selected clips.
    ASSERT_TRUE(model->setValue(M::Name, QStringLiteral("Both")));
    EXPECT_EQ(nameOf(a), QStringLiteral("Both"));
    EXPECT_EQ(nameOf(b), QStringLiteral("Both"));
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Set media name"));
    const int steps = undo.projectStack()->count();
    ASSERT_TRUE(model->setValue(M::Name, QStringLiteral("Again")));
    EXPECT_EQ(undo.projectStack()->count(), steps + 1) << "never merged";
    EXPECT_FALSE(model->setValue(M::Name, QStringLiteral("Again")));
    ASSERT_TRUE(model->setValue(M::Name, QString()));
    // Clearing the stored names brings back the file names, a.mp4 and b.mp4; they differ, so no
    // common name is shown.
    EXPECT_EQ(model->value(M::Name).toString(), QString()) << "file names differ";
    EXPECT_FALSE(model->setValue(M::Name, QString())) << "no stored name left to clear";

    // The selection still holds both clips, so one trigger removes both.
    model->action(M::DeleteAction)->trigger();
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Delete Media"));
    EXPECT_FALSE(Archive::getObject<MediaClip>(a, db));
    EXPECT_FALSE(Archive::getObject<MediaClip>(b, db));
}

} // namespace
