/*
 * Runs the media import and delete commands against real files that ffmpeg writes into a temporary
 * folder. SetUp prepares two videos, a cut-off one and a text file with a video's suffix; import()
 * pushes a command and returns the ids of the clips it made. useClip() then puts a clip on a
 * timeline, which is what makes a deletion refuse or ask. Plain refusals are read from captured
 * warnings or from a scripted message box, while the question about unused media is answered by
 * clicking one of its buttons.
 */
#include "orbisk/commands/media_clip_commands.h"

#include "lx_gui/operations/media_clip_operations.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/display_names.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/tarnix_app/warning_box.h"

#include "commands_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::WarningCapture;

namespace {

// True only when the program starts, ends normally within 60 seconds and returns 0. A tool that is
// not installed gives false, so SetUp fails without ffmpeg instead of passing over the tests.
bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

class MediaCommands : public CommandsProject
{
protected:
    void SetUp() override
    {
        CommandsProject::SetUp();
        // 256 places for clips, the same size clipSet() gives its bit sets.
        selection.reset(new SelectionManager({{MediaClip::ARRAY_ID, 256}}));
        testSelection() = selection.get();
        ASSERT_TRUE(folder.isValid());
        good = folder.filePath("good.mp4");
        ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=1:s=64x48", good}));
        // A different frame size gives this file a different content. Import drops a file whose
        // content is already known, so two equal videos would count as one.
        second = folder.filePath("second.mp4");
        ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=1:s=32x24", second}));
        truncated = folder.filePath("truncated.mp4");
        {
            // The inner block closes both files at its end, which writes out buffered bytes before
            // a command or ffprobe reads them.
            QFile in(good), out(truncated);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
            out.write(in.read(600));
        }
        text = folder.filePath("notes.mp4");
        {
            QFile out(text);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("just some words, not a video\n");
        }
    }

    bitvector clipSet(std::initializer_list<ObjectId> ids) const
    {
        bitvector bits(256);
        for (const ObjectId id : ids)
            bits.setBit(id, false);
        return bits;
    }
    Archive::ConstObjectPtr<PresetTemplateState> templateState() const
    {
        return Archive::ConstObjectPtr<PresetTemplateState>(Archive::getObject(0, PresetTemplateState::OBJECT_ID, db));
    }
    Archive::ConstObjectPtr<MediaClip> clip(ObjectId id) const { return Archive::getObject<MediaClip>(id, db); }
    std::vector<ObjectId> import(const QStringList &files)
    {
        auto command = std::make_unique<ImportMediaClipCommand>(nullptr, files);
        // Ownership moves to the stack with the push, so the raw pointer is taken first; the new
        // ids are read through it while the stack holds the command.
        ImportMediaClipCommand *held = command.get();
        EXPECT_TRUE(CommandTestSupport::push(stack, std::move(command)));
        std::vector<ObjectId> ids;
        for (auto id = held->clips().find_first(); id != bitvector::npos; id = held->clips().find_next(id))
            ids.push_back(ObjectId(id));
        return ids;
    }
    // A timeline element that plays the clip.
    void useClip(ObjectId clipId)
    {
        auto *timeline = new Timeline;
        timeline->setLength(60000);
        timeline->allocateRowId();
        TimelineChangeSet changes;
        TimelineEl content;
        content.setKind(200);
        MediaParameters media;
        media.mediaClipId = quint32(clipId);
        content.parameters.set(media);
        timeline->createElement(content, 0, 1000, 0, 0, -1, -1, changes);
        committed([&] { addObject(Timeline::ARRAY_ID, timeline); });
        buildIndex();
        // Makes sure that the clip counts as used before a test relies on it. A failing ASSERT
        // leaves only this helper; the calling test goes on, marked as failed.
        ASSERT_FALSE(UsageTracker::elementsByMediaClip(clipId, db).empty());
    }

    QTemporaryDir folder;
    QString good, second, truncated, text;
};

} // namespace

TEST_F(MediaCommands, ImportKeepsOnlyFilesThatExistDecodeAndAreNew)
{
    // The decoder agrees with the reference tool on which files are video.
    EXPECT_TRUE(runTool("ffprobe", {"-v", "error", good}));
    // A missing ffprobe would give false here too; the check on the good video before it rules
    // that out.
    EXPECT_FALSE(runTool("ffprobe", {"-v", "error", text}));

    auto command = std::make_unique<ImportMediaClipCommand>(
        nullptr, QStringList{folder.filePath("gone.mp4"), text, good, truncated, second});
    EXPECT_EQ(command->text(), QStringLiteral("Import Media"));
    ImportMediaClipCommand *held = command.get();
    WarningCapture capture;
    // The unusable files stand before and between the good ones, so one bad file must neither stop
    // the import nor shift the order of the rest.
    const auto trip = roundTrip(std::move(command));
    expectExactRoundTrip(trip);
    // What was left out is named, so that the user knows why it did not come.
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].title, QStringLiteral("Import Media"));
    const QStringList named = capture.warnings[0].informativeText.split(QLatin1Char('\n'));
    EXPECT_TRUE(named.contains(folder.filePath("gone.mp4")));
    EXPECT_TRUE(named.contains(text));
    // Whether 600 bytes are enough to decode is left to the decoder. The file must be either kept
    // or named in the warning, never both and never neither.
    EXPECT_EQ(named.contains(truncated), !held->files().contains(truncated));
    // The informative text has one path on each line, so the number of lines is the number of
    // files left out: two if the truncated file was kept, three if not.
    EXPECT_EQ(capture.warnings[0].text, QStringLiteral("%1 file(s) could not be opened as media.").arg(named.size()));
    // These two hold in either case, since the truncated file stood between them in the list.
    EXPECT_EQ(held->files().front(), good);
    EXPECT_EQ(held->files().back(), second);
    EXPECT_FALSE(held->files().contains(text));
    EXPECT_FALSE(held->files().contains(folder.filePath("gone.mp4")));
    EXPECT_EQ(held->clips().count(), size_t(held->files().size()));
    if (held->files().contains(truncated)) {
        EXPECT_TRUE(runTool("ffprobe", {"-v", "error", truncated})) << "kept only when it decodes";
    }

    // Numbers continue after the highest; the same content again is dropped.
    const auto numbers = templateState()->orderNumbers;
    // The set sorts the numbers, so its two ends are the lowest and the highest: 0 and 1 when two
    // files were kept, 0 and 2 when three were.
    std::set<quint16> used;
    for (const auto &entry : numbers)
        used.insert(entry.second);
    EXPECT_EQ(*used.begin(), 0);
    EXPECT_EQ(*used.rbegin(), quint16(held->files().size() - 1));
    // Another path with the same bytes, so a comparison of paths alone would let it in.
    const QString copy = folder.filePath("copy.mp4");
    ASSERT_TRUE(QFile::copy(good, copy));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<ImportMediaClipCommand>(nullptr,
                                                                                          QStringList{copy})))
        << "its content is a media resource already";
    EXPECT_EQ(capture.warnings.size(), 1u) << "a file already imported is no fault";
    const QString third = folder.filePath("third.mp4");
    ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=1:s=16x16", third}));
    const std::vector<ObjectId> more = import({third});
    ASSERT_EQ(more.size(), 1u);
    EXPECT_TRUE(selection->isSelected(MediaClip::ARRAY_ID, more[0])) << "the imported clip is selected";
    stack.undo();
    EXPECT_FALSE(selection->isSelected(MediaClip::ARRAY_ID, more[0]));
    // The clip is looked up by its old id after the redo, so redo has to restore it under that id.
    // Its number is one past the highest before it: 2 if the first import kept two files.
    stack.redo();
    EXPECT_EQ(templateState()->orderNumbers.at(clip(more[0])->resourceId), quint16(*used.rbegin() + 1));
}

TEST_F(MediaCommands, ImportStopsAtTheClipCapacity)
{
    committed([&] {
        // 255 clips leave one place out of 256, one fewer than the two files offered below. The
        // import is refused whole; it does not take the first file and drop the second.
        for (int i = 0; i < 255; ++i) {
            ObjectId id = Archive::INVALID_OBJECT;
            Archive::ObjectPtr<Archive::ObjectBase> handle(new MediaClip, 0, 0);
            Archive::addObject(MediaClip::ARRAY_ID, id, handle, db);
        }
    });
    WarningCapture capture;
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<ImportMediaClipCommand>(nullptr,
                                                                                          QStringList{good, second})));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, QStringLiteral("There is insufficient capacity to add this media."));
    EXPECT_EQ(capture.warnings[0].informativeText,
              QStringLiteral("You can only add 1 more piece(s) of media in this project."));
}

TEST_F(MediaCommands, DeleteAsksWhenClipsAreInUse)
{
    const std::vector<ObjectId> clips = import({good, second});
    ASSERT_EQ(clips.size(), 2u);
    stack.clear();
    useClip(clips[0]);

    // One clip in use: its name, nothing deleted; through the production sink.
    const WarningTextSink previous = setWarningSink(showWarningBox);
    struct Shot
    {
        bitvector set;
        const char *file;
        QString text;
    };
    const Shot refused[] = {
        {clipSet({clips[0]}), "media_one_in_use.png",
         QStringLiteral("%1 is in use and cannot be deleted.").arg(DisplayNames::mediaClipName(qint32(clips[0])))},
    };
    for (const Shot &shot : refused) {
        // The script has to be ready before the push: the box opens and closes inside it, so the
        // click must come from the callback. That is also why finished() can be checked straight
        // afterwards.
        AppTestSupport::ModalScript script;
        const QString path = QDir::tempPath() + QLatin1Char('/') + QLatin1String(shot.file);
        script.then([&](QWidget *box) {
            script.seen.push_back(AppTestSupport::describeModal(box));
            box->grab().save(path);
            AppTestSupport::clickButton(box, QStringLiteral("OK"));
        });
        EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<DeleteMediaClipsCommand>(shot.set, nullptr)));
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Delete Media"));
        EXPECT_EQ(script.seen[0].text, shot.text);
        EXPECT_GT(QFileInfo(path).size(), 0);
    }
    // Now both clips are in use. With nothing left to delete there is no question to ask, and the
    // text speaks of the whole selection instead of naming one clip.
    useClip(clips[1]);
    {
        AppTestSupport::ModalScript script;
        const QString path = QDir::tempPath() + QStringLiteral("/media_all_in_use.png");
        script.then([&](QWidget *box) {
            script.seen.push_back(AppTestSupport::describeModal(box));
            box->grab().save(path);
            AppTestSupport::clickButton(box, QStringLiteral("OK"));
        });
        EXPECT_FALSE(CommandTestSupport::push(
            stack, std::make_unique<DeleteMediaClipsCommand>(clipSet({clips[0], clips[1]}), nullptr)));
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(script.seen[0].text, QStringLiteral("All of the selected media is in use and cannot be deleted."));
    }
    setWarningSink(previous);
}

TEST_F(MediaCommands, DeletingSomeInUseLeavesThemAndUndoBringsTheOthersBack)
{
    const std::vector<ObjectId> clips = import({good, second});
    ASSERT_EQ(clips.size(), 2u);
    // Drops the import from the history, so that the undo further down can reach nothing but the
    // deletion.
    stack.clear();
    useClip(clips[0]);
    // Read now, because the clip can't be asked for its resource id once it is deleted, and the
    // order numbers are keyed by that id.
    const QUuid kept = clip(clips[1])->resourceId;
    ASSERT_TRUE(templateState()->orderNumbers.count(kept));

    // Cancel comes first because it must leave both clips in place; the second pass needs the same
    // mix of one used and one unused clip.
    for (const QString &answer : {QStringLiteral("Cancel"), QStringLiteral("Delete unused media")}) {
        SCOPED_TRACE(answer.toStdString());
        // Unlike the plain refusals, this question opens its box without the warning sink being
        // switched.
        AppTestSupport::ModalScript script;
        const QString path = QDir::tempPath() + QStringLiteral("/media_some_in_use.png");
        script.then([&](QWidget *box) {
            script.seen.push_back(AppTestSupport::describeModal(box));
            box->grab().save(path);
            AppTestSupport::clickButton(box, answer);
        });
        auto command = std::make_unique<DeleteMediaClipsCommand>(clipSet({clips[0], clips[1]}), nullptr);
        if (answer == QStringLiteral("Cancel")) {
            EXPECT_FALSE(CommandTestSupport::push(stack, std::move(command)));
        } else {
            // The round trip ends with the deletion applied, so the checks below see the project
            // without the clip until the explicit undo.
            const auto trip = roundTrip(std::move(command));
            expectExactRoundTrip(trip);
            EXPECT_TRUE(clip(clips[0])) << "the clip in use stays";
            EXPECT_FALSE(clip(clips[1]));
            EXPECT_EQ(templateState()->orderNumbers.count(kept), 0u);
            stack.undo();
            EXPECT_TRUE(clip(clips[1])) << "undo brings it back";
            // The order number has to return with the clip, or the clip would be back without its
            // place in the order.
            EXPECT_EQ(templateState()->orderNumbers.count(kept), 1u);
        }
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Delete Media"));
        EXPECT_EQ(script.seen[0].text, QStringLiteral("Some of the selected media is in use and cannot be deleted.\n"
                                                      "Do you want to delete the unused media?"));
        EXPECT_TRUE(script.seen[0].buttons.contains(QStringLiteral("Delete unused media")));
        EXPECT_TRUE(script.seen[0].buttons.contains(QStringLiteral("Cancel")));
    }
    // An empty selection is refused outright. No script is waiting here to answer a box.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<DeleteMediaClipsCommand>(clipSet({}), nullptr)));
}
