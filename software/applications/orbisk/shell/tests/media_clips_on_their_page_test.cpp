// The media page of the properties panel in the main window, as a designer
// meets it: stills, a clip with sound, a damaged file, an empty file and a
// picture of a very large size imported beside a clip that plays on the
// pixel wall; each clip's page read, several clips named at once with undo
// and redo, a clip's file taken away on disk, and the names and readings
// found again after saving and opening the project.

#include "media_on_pixels_fixture.h"

#include "orbisk/property_models/media_clip_property_model.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/media_clip_properties_widget.h"
#include "orbisk/tests/qt_test_print.h"

#include "lx_engine/appengine/media_metadata_provider.h"
#include "tarnix_core/util/duration_text.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace editing_while_simulated {

namespace {

bool ffmpeg(const QStringList &arguments, std::string *why)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    const bool made = process.waitForFinished(120000) && process.exitCode() == 0;
    *why = process.readAllStandardError().toStdString();
    return made;
}

// What the page shows: name text, placeholder, then the five readings.
struct Shown
{
    QString name, placeholder;
    QStringList readings;
};

class MediaClipsOnTheirPage : public MediaOnPixels
{
protected:
    void SetUp() override
    {
        MediaOnPixels::SetUp();
        if (HasFatalFailure())
            return;
        showTheWindow();
    }

    QString file(const char *name) const { return clipFolder.filePath(QLatin1String(name)); }

    // The files imported at once, as the import dialog hands them over;
    // the clips made, by file name.
    std::map<QString, ObjectId> import(const QStringList &files)
    {
        auto command = std::make_unique<ImportMediaClipCommand>(engine(), files);
        ImportMediaClipCommand *made = command.get();
        std::map<QString, ObjectId> clips;
        if (!push(std::move(command)))
            return clips;
        const bitvector ids = made->clips();
        for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
            clips[QFileInfo(Archive::getObject<MediaClip>(ObjectId(id), db)->filePath).fileName()] = ObjectId(id);
        return clips;
    }

    // The import as above, with the warning that names the files left out
    // answered; those names, one a line, in the order given.
    std::map<QString, ObjectId> importLeavingOut(const QStringList &files, QStringList *leftOut)
    {
        AppTestSupport::ModalScript script;
        script.click(QStringLiteral("OK"));
        const auto clips = import(files);
        EXPECT_TRUE(script.finished()) << "the files left out are named";
        if (!script.seen.empty()) {
            EXPECT_EQ(script.seen[0].title, QStringLiteral("Import Media"));
            *leftOut = script.seen[0].informative.split(QLatin1Char('\n'));
        }
        return clips;
    }

    // A test picture of that size made and imported on its own.
    ObjectId importStill(const char *name, const char *size)
    {
        std::string why;
        const bool made = ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1").arg(QLatin1String(size)),
                                  "-frames:v", "1", file(name)},
                                 &why);
        EXPECT_TRUE(made) << why;
        const auto clips = made ? import({file(name)}) : std::map<QString, ObjectId>();
        return clips.size() == 1 ? clips.begin()->second : Archive::INVALID_OBJECT;
    }

    MediaClipPropertiesWidget *page() const
    {
        return qobject_cast<MediaClipPropertiesWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::MediaClipProperties));
    }
    void select(std::initializer_list<ObjectId> clips)
    {
        bitvector ids(256);
        for (ObjectId c : clips)
            ids.setBit(c, false);
        engine()->selectionManager()->selectMediaClips(ids, 5);
        QCoreApplication::processEvents();
        ASSERT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("MediaClipPropertiesWidget"));
    }
    Shown shown() const
    {
        Shown s;
        if (MediaClipPropertiesWidget *p = page()) {
            s.name = p->nameEdit()->text();
            s.placeholder = p->nameEdit()->placeholderText();
            for (int row = 0; row < 5; ++row)
                s.readings << p->valueLabel(row)->text();
        }
        return s;
    }
    // The page's readings once they begin as expected, or after a while.
    QStringList readingsOnceRead(const QStringList &expected)
    {
        within([&] {
            QCoreApplication::processEvents();
            return shown().readings.mid(0, expected.size()) == expected;
        }, 20000);
        return shown().readings.mid(0, expected.size());
    }
    void type(const QString &text)
    {
        QLineEdit *field = page()->nameEdit();
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        // Typed as text input: the key simulator knows Latin-1 keys only.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            field->insert(text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void passThroughTheName()
    {
        page()->nameEdit()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(page()->nameEdit()->hasFocus());
        gui()->propertiesWidget()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_FALSE(page()->nameEdit()->hasFocus());
    }
    QString storedName(ObjectId c) const { return Archive::getObject<MediaClip>(c, db)->name(); }
    void shotOfThePage(const char *name) const
    {
        QCoreApplication::processEvents();
        page()->grab().save(ShellTest::shotPath(name));
    }

    static QString ms(qint32 duration) { return Tarnix::durationText(duration, 2, false, true); }
};

} // namespace

// Every kind of file imported at once while the wall plays its clip: what
// the decoder can read comes in with its readings; an empty file and a
// damaged one do not come in.
TEST_F(MediaClipsOnTheirPage, EachKindOfFileShowsItsReadings)
{
    addMediaScene();
    start();
    std::string why;
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", file("still.png")}, &why)) << why;
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", file("still.jpg")}, &why)) << why;
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100", "-t", "3", "-c:v", "mpeg4", "-b:v", "400k", "-c:a",
                        "aac", "-shortest", file("sound.mp4")},
                       &why))
        << why;
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:size=16000x9000", "-frames:v", "1", file("huge.png")}, &why))
        << why;
    {
        QFile whole(file("sound.mp4"));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile damaged(file("damaged.mp4"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // Its header, and barely a frame after it.
        damaged.write(bytes.left(bytes.size() / 8));
        QFile empty(file("empty.mp4"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    QStringList leftOut;
    const auto clips = importLeavingOut({file("still.png"), file("still.jpg"), file("sound.mp4"), file("huge.png"),
                                         file("damaged.mp4"), file("empty.mp4")},
                                        &leftOut);
    EXPECT_EQ(leftOut, (QStringList{file("damaged.mp4"), file("empty.mp4")}));
    EXPECT_FALSE(clips.count("empty.mp4")) << "an empty file is no media";
    EXPECT_FALSE(clips.count("damaged.mp4")) << "a clip the decoder cannot open stays out";
    for (const char *name : {"still.png", "still.jpg", "sound.mp4", "huge.png"})
        EXPECT_TRUE(clips.count(name)) << name << " imported";

    struct Case
    {
        const char *file;
        QStringList readings;
    };
    const Case cases[] = {
        {"still.png", {"png", "64x48"}},
        {"still.jpg", {"mjpeg", "64x48"}},
        {"sound.mp4", {"mpeg4", "160x90", ms(3000), "25.00 fps"}},
        {"huge.png", {"png", "16000x9000"}},
    };
    for (const Case &c : cases) {
        if (!clips.count(c.file))
            continue;
        select({clips.at(c.file)});
        const Shown s = shown();
        EXPECT_EQ(s.name, "") << c.file;
        EXPECT_EQ(s.placeholder, c.file) << c.file << ": its file name stands for its name";
        EXPECT_EQ(readingsOnceRead(c.readings), c.readings) << c.file;
    }
    shotOfThePage("media_clip_page_sound_clip.png");

    expectColours("the wall's clip plays on through the imports", asPlaced);
}

// Two clips named at once from the page, undone and redone; then one of
// them named on its own, and the name wiped, while the wall plays.
TEST_F(MediaClipsOnTheirPage, SeveralClipsNamedAtOnce)
{
    addMediaScene();
    start();
    const ObjectId dawn = importStill("dawn.png", "32x16");
    ASSERT_NE(dawn, Archive::INVALID_OBJECT);
    select({clip, dawn});
    EXPECT_EQ(shown().name, "");
    EXPECT_EQ(shown().placeholder, "") << "two generated names that differ";
    // Both run at 25 frames a second; nothing else is common to them.
    EXPECT_EQ(readingsOnceRead({"", "", "", "25.00 fps"}), QStringList({"", "", "", "25.00 fps"}));

    const int before = engine()->undoManager()->projectStack()->index();
    type(QStringLiteral("Façade"));
    EXPECT_EQ(storedName(clip), "Façade");
    EXPECT_EQ(storedName(dawn), "Façade");
    EXPECT_EQ(shown().name, "Façade");
    EXPECT_EQ(engine()->undoManager()->projectStack()->index(), before + 1) << "one step for both";
    shotOfThePage("media_clip_page_two_named.png");
    undo();
    EXPECT_EQ(storedName(clip), "");
    EXPECT_EQ(storedName(dawn), "");
    EXPECT_EQ(shown().name, "");
    redo();
    EXPECT_EQ(storedName(dawn), "Façade");
    EXPECT_EQ(shown().name, "Façade");

    select({dawn});
    type(QStringLiteral("Dawn"));
    EXPECT_EQ(storedName(dawn), "Dawn");
    EXPECT_EQ(storedName(clip), "Façade");
    select({clip, dawn});
    EXPECT_EQ(shown().name, "") << "names differ";
    EXPECT_EQ(shown().placeholder, "");
    // A click into the field and out again, typing nothing, keeps both names.
    const int steps = engine()->undoManager()->projectStack()->index();
    passThroughTheName();
    EXPECT_EQ(storedName(clip), "Façade");
    EXPECT_EQ(storedName(dawn), "Dawn");
    EXPECT_EQ(engine()->undoManager()->projectStack()->index(), steps);

    // The name wiped while both share it gives them their file names back.
    undo();
    select({clip, dawn});
    EXPECT_EQ(shown().name, "Façade");
    type(QString());
    EXPECT_EQ(storedName(clip), "");
    EXPECT_EQ(storedName(dawn), "");
    EXPECT_EQ(shown().placeholder, "") << "two file names";
    EXPECT_EQ(engine()->undoManager()->projectStack()->index(), steps);
    select({dawn});
    EXPECT_EQ(shown().placeholder, "dawn.png");
    type(QString());
    EXPECT_EQ(engine()->undoManager()->projectStack()->index(), steps) << "nothing to clear";
    expectColours("renamed while playing", asPlaced);
}

// A clip whose file is taken away on disk while the project is open keeps
// its readings; names and readings come back after saving and opening.
TEST_F(MediaClipsOnTheirPage, NamesAndReadingsAfterSavingAndOpening)
{
    const ObjectId dusk = importStill("dusk.png", "64x48"), gone = importStill("gone.png", "80x40");
    ASSERT_NE(dusk, Archive::INVALID_OBJECT);
    ASSERT_NE(gone, Archive::INVALID_OBJECT);
    select({dusk});
    type(QStringLiteral("Dusk"));
    EXPECT_EQ(readingsOnceRead({"png", "64x48"}), QStringList({"png", "64x48"}));
    select({gone});
    EXPECT_EQ(readingsOnceRead({"png", "80x40"}), QStringList({"png", "80x40"}));
    engine()->mediaMetaDataProvider()->waitForJobs();
    ASSERT_TRUE(QFile::remove(file("gone.png")));
    select({dusk});
    select({gone});
    EXPECT_EQ(shown().readings.mid(0, 2), QStringList({"png", "80x40"})) << "read before the file went";

    const QString saved = clipFolder.filePath(QStringLiteral("project.kmproj"));
    ASSERT_TRUE(ShellTest::saveAsAndReopen(saved));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    showTheWindow();
    ASSERT_TRUE(Archive::getObject<MediaClip>(dusk, db));
    EXPECT_EQ(storedName(dusk), "Dusk");
    select({dusk});
    EXPECT_EQ(shown().name, "Dusk");
    EXPECT_EQ(readingsOnceRead({"png", "64x48"}), QStringList({"png", "64x48"}));
    select({gone});
    EXPECT_EQ(shown().placeholder, "gone.png");
    shotOfThePage("media_clip_page_reopened.png");
}


// Files named as users name them come in under their names, are packed into
// the project and come back from it after their own files are gone; a file
// that is missing or only text stays out.
TEST_F(MediaClipsOnTheirPage, OddFileNamesComeInAndBackFromTheSavedProject)
{
    struct Case
    {
        QString name;
        const char *size;
    };
    const Case cases[] = {
        {QStringLiteral("two words.png"), "20x10"},
        {QStringLiteral("Light & Shadow.png"), "22x10"},
        {QStringLiteral("夜景 ночь.png"), "24x10"},
        // The longest name the file system takes, its dots early.
        {QStringLiteral("v1.2 ") + QString(82, QChar(0x591C)) + QStringLiteral(".png"), "26x10"},
    };
    QStringList files;
    for (const Case &c : cases) {
        std::string why;
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1").arg(QLatin1String(c.size)),
                            "-frames:v", "1", clipFolder.filePath(c.name)},
                           &why))
            << c.name.toStdString() << ": " << why;
        files << clipFolder.filePath(c.name);
    }
    {
        QFile text(file("notes.mp4"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Cue list for the opening night.\n");
    }
    QStringList leftOut;
    auto clips = importLeavingOut(files + QStringList{file("notes.mp4"), file("never there.png")}, &leftOut);
    EXPECT_EQ(leftOut, (QStringList{file("notes.mp4"), file("never there.png")}));
    EXPECT_EQ(clips.size(), std::size(cases)) << "the text and the missing file stay out";

    const auto expectEach = [&](const char *when) {
        for (const Case &c : cases) {
            SCOPED_TRACE(when + (": " + c.name.toStdString()));
            ASSERT_TRUE(clips.count(c.name));
            select({clips.at(c.name)});
            EXPECT_EQ(shown().placeholder, c.name);
            const QStringList readings{"png", QLatin1String(c.size)};
            EXPECT_EQ(readingsOnceRead(readings), readings);
        }
    };
    expectEach("imported");

    const QString saved = clipFolder.filePath(QStringLiteral("odd names.kmproj"));
    ASSERT_TRUE(ShellTest::saveAsAndReopen(saved));
    for (const QString &f : files)
        ASSERT_TRUE(QFile::remove(f));
    ASSERT_TRUE(app.closeProject());
    ASSERT_TRUE(app.openProjectFile(saved));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    showTheWindow();
    std::map<QString, ObjectId> reopened;
    for (const auto &[name, id] : clips) {
        auto c = Archive::getObject<MediaClip>(id, db);
        ASSERT_TRUE(c) << name.toStdString();
        reopened[QFileInfo(c->filePath).fileName()] = id;
        auto index = Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
        ASSERT_TRUE(index);
        EXPECT_TRUE(QFile::exists(index->filePath(c->resourceId))) << name.toStdString() << ": the project's copy";
    }
    EXPECT_EQ(reopened, clips);
    expectEach("reopened without the original files");
    shotOfThePage("media_clip_page_odd_name.png");
}

// The page's Delete key takes an unused clip away while the wall plays its
// own; Backspace in the name field only edits the name.
TEST_F(MediaClipsOnTheirPage, DeleteKeyOnThePage)
{
    addMediaScene();
    start();
    const ObjectId spare = importStill("spare.png", "32x16");
    ASSERT_NE(spare, Archive::INVALID_OBJECT);
    select({spare});

    QLineEdit *field = page()->nameEdit();
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, QStringLiteral("Spares"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Archive::getObject<MediaClip>(spare, db)) << "Backspace in the field deletes no clip";
    EXPECT_EQ(storedName(spare), "Spare");

    page()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(page(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Archive::getObject<MediaClip>(spare, db)) << "deleted by its key";
    EXPECT_TRUE(Archive::getObject<MediaClip>(clip, db));
    undo();
    ASSERT_TRUE(Archive::getObject<MediaClip>(spare, db));
    EXPECT_EQ(storedName(spare), "Spare");
    expectColours("the wall's clip plays on", asPlaced);
}

// Delete pressed on the page over the clip the wall plays: the user is told
// and nothing goes; with a spare clip beside it only the spare goes, undo
// brings it back, and the wall plays on throughout.
TEST_F(MediaClipsOnTheirPage, DeletingTheClipThatPlaysAsksFirst)
{
    addMediaScene();
    start();
    const ObjectId spare = importStill("spare & more.png", "32x16");
    ASSERT_NE(spare, Archive::INVALID_OBJECT);
    const int steps = engine()->undoManager()->projectStack()->index();
    const auto pressDelete = [&](const QString &answer) {
        AppTestSupport::ModalScript script;
        script.then([&](QWidget *box) {
            script.seen.push_back(AppTestSupport::describeModal(box));
            AppTestSupport::clickButton(box, answer);
        });
        // As the user's click back into the window after an earlier box.
        QApplication::setActiveWindow(page()->window());
        page()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(page(), Qt::Key_Delete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(script.finished());
        return script.seen.empty() ? AppTestSupport::SeenDialog() : script.seen[0];
    };

    select({clip});
    AppTestSupport::SeenDialog seen = pressDelete(QStringLiteral("OK"));
    EXPECT_EQ(seen.title, QStringLiteral("Delete Media"));
    EXPECT_EQ(seen.text, QStringLiteral("stripes.mkv is in use and cannot be deleted."));
    EXPECT_TRUE(Archive::getObject<MediaClip>(clip, db));
    EXPECT_EQ(engine()->undoManager()->projectStack()->index(), steps) << "no step for a refusal";

    select({clip, spare});
    seen = pressDelete(QStringLiteral("Cancel"));
    EXPECT_EQ(seen.text, QStringLiteral("Some of the selected media is in use and cannot be deleted.\n"
                                        "Do you want to delete the unused media?"));
    EXPECT_TRUE(Archive::getObject<MediaClip>(spare, db)) << "cancelled";
    seen = pressDelete(QStringLiteral("Delete unused media"));
    EXPECT_TRUE(Archive::getObject<MediaClip>(clip, db));
    EXPECT_FALSE(Archive::getObject<MediaClip>(spare, db));
    expectColours("the clip in use plays on", asPlaced);
    undo();
    ASSERT_TRUE(Archive::getObject<MediaClip>(spare, db));
    select({spare});
    EXPECT_EQ(shown().placeholder, "spare & more.png");
    EXPECT_EQ(readingsOnceRead({"png", "32x16"}), QStringList({"png", "32x16"}));
    redo();
    EXPECT_FALSE(Archive::getObject<MediaClip>(spare, db));
    EXPECT_TRUE(Archive::getObject<MediaClip>(clip, db));
    expectColours("after undo and redo", asPlaced);
}

// The clip a scene plays stays undeletable while any scene plays it: a copy
// of the scene keeps it in use when the first goes, the clip can go once the
// copy has gone too, and undoing back to the scenes makes it in use again;
// all while the wall plays, and so again after saving and opening.
TEST_F(MediaClipsOnTheirPage, TheClipIsInUseForAsLongAsAScenePlaysIt)
{
    addMediaScene();
    start();
    select({clip});
    const auto refused = [&](const std::string &step) {
        AppTestSupport::ModalScript script(3000);
        script.click(QStringLiteral("OK"));
        QApplication::setActiveWindow(page()->window());
        page()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(page(), Qt::Key_Delete);
        QCoreApplication::processEvents();
        const bool kept = Archive::getObject<MediaClip>(clip, db).isValid();
        EXPECT_EQ(script.finished(), kept) << step << ": a box for a refusal only";
        if (kept && !script.seen.empty()) {
            EXPECT_EQ(script.seen[0].text, QStringLiteral("stripes.mkv is in use and cannot be deleted.")) << step;
        }
        return kept;
    };
    const auto sceneAt = [&](ObjectId source, const QPointF &at) {
        auto command = std::make_unique<CopySceneCommand>(quint32(source), SpaceLocation{quint32(wall), at}, engine());
        CopySceneCommand *copy = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return ObjectId(copy->sceneId());
    };
    const auto deleteScene = [&](ObjectId id) {
        ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(bitvector(id + 1, id), engine())));
    };

    EXPECT_TRUE(refused("played by the scene"));
    const ObjectId copy = sceneAt(scene, QPointF(900, 420));
    ASSERT_NE(copy, Archive::INVALID_OBJECT);
    deleteScene(scene);
    select({clip});
    EXPECT_TRUE(refused("the copy plays it"));
    deleteScene(copy);
    select({clip});
    EXPECT_FALSE(refused("no scene plays it"));
    undo();
    ASSERT_TRUE(Archive::getObject<MediaClip>(clip, db)) << "the clip back";
    undo();
    select({clip});
    EXPECT_TRUE(refused("the copy back"));
    undo();
    undo();
    select({clip});
    EXPECT_TRUE(refused("the first scene alone"));
    redo();
    redo();
    redo();
    select({clip});
    EXPECT_FALSE(refused("redone to no scene"));
    undo();

    stop();
    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("clip_unused.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    select({clip});
    EXPECT_FALSE(refused("reopened with no scene"));
}

} // namespace editing_while_simulated
