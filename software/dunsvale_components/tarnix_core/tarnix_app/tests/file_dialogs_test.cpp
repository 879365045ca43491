/*
 * Drives the file dialogs with scripted answers and checks the returned path, the result code,
 * what each dialog showed and which path was remembered. A ModalScript is given its answers before
 * the call that opens the dialogs, and its list of seen dialogs is read afterwards. The remembered
 * path lives in the shared settings under one key, so it links one call to the next within a test
 * and is removed before each test.
 */
#include "app_test_support.h"

#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/tarnix_app/file_dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using AppTestSupport::ModalScript;

class FileDialogsTest : public ::testing::Test
{
protected:
    // The setting outlives a test, so it is removed here; otherwise a dialog would start in the
    // folder chosen by the test before.
    void SetUp() override
    {
        AppTestSupport::application();
        ASSERT_TRUE(folder.isValid());
        VersionedSettings::instance().remove(key, true);
    }
    QString inFolder(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }
    // Looks at the remembered path first and falls back to the documents folder, with no
    // subfolder.
    DialogLocation location() const { return DialogLocation{key, QStandardPaths::DocumentsLocation, QString()}; }

    const QString key = QStringLiteral("FileDialogsTest/Last");
    // Created anew for each test and deleted with its contents when the fixture is destroyed.
    QTemporaryDir folder;
};

// Only the file name is changed, not the folder in front of it. Each of the seven special
// characters becomes one underscore, a leading dot is dropped, and the suffix is compared by case,
// so "upper.WREL" gets a second one.
TEST_F(FileDialogsTest, SaveNameIsSanitisedAndGetsTheSuffix)
{
    struct Case
    {
        const char *typed;
        const char *expected;
    };
    const Case cases[] = {
        {"plain", "plain.wrel"},
        {"has.wrel", "has.wrel"},
        {"upper.WREL", "upper.WREL.wrel"},
        {"a?b|c*d^e<f>g:h", "a_b_c_d_e_f_g_h.wrel"},
        {".hidden", "hidden.wrel"},
    };
    for (const Case &c : cases) {
        ModalScript script;
        script.pick(inFolder(QString::fromLatin1(c.typed)));
        // Starts at a value that is not expected, so the check shows that the call wrote a result.
        int code = -1;
        const QString path = chooseSaveFile(nullptr, "Save it", "Projects", "wrel", QString(), location(), 3, &code);
        EXPECT_EQ(code, SaveFileChosen) << c.typed;
        EXPECT_EQ(path, inFolder(QString::fromLatin1(c.expected))) << c.typed;
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Save it"));
        EXPECT_EQ(script.seen[0].nameFilters, QStringList{"Projects (*.wrel)"});
        // The remembered path is the final one with its suffix, not the name as typed.
        EXPECT_EQ(VersionedSettings::instance().value(key).toString(), path);
    }
}

TEST_F(FileDialogsTest, DialogFolderFollowsTheLastChoice)
{
    const QString documents = AppTestSupport::documentsFolder();
    // Removes the folder with its contents, so the check that it is a directory proves that the
    // call below created it.
    QDir(documents).removeRecursively();
    EXPECT_EQ(initialDialogFolder(location(), true), documents);
    EXPECT_TRUE(QFileInfo(documents).isDir());
    DialogLocation sub = location();
    sub.subfolder = QStringLiteral("Projects");
    EXPECT_EQ(initialDialogFolder(sub, false), documents + QStringLiteral("/Projects"));

    ModalScript script;
    script.pick(inFolder("first"));
    // Nothing is remembered yet, so the proposed name is offered in the documents folder. The
    // choice is then remembered as first.wrel in the temporary folder, although no such file has
    // been written.
    const QString saved = chooseSaveFile(nullptr, "Save", QString(), "wrel", "proposed.wrel", location(), 1);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(QFileInfo(script.seen[0].selectedFile).fileName(), QStringLiteral("proposed.wrel"));
    EXPECT_EQ(QFileInfo(script.seen[0].selectedFile).absolutePath(), documents);
    EXPECT_EQ(initialDialogFolder(location(), true), folder.path());
    // An open dialog starts at a remembered file that exists, else at its folder.
    EXPECT_EQ(initialDialogFolder(location(), false), folder.path());
    TestSupport::writeFile(saved, "x");
    // The same call gave the folder a moment ago; now that the file exists, it gives the file
    // itself.
    EXPECT_EQ(initialDialogFolder(location(), false), saved);

    const QString other = inFolder("other.wrel");
    TestSupport::writeFile(other, "y");
    ModalScript open;
    open.pick(other);
    EXPECT_EQ(chooseOpenFile(nullptr, location(), QString(), "Open", "Projects (*.wrel)", "Projects (*.wrel)"), other);
    ASSERT_EQ(open.seen.size(), 1u);
    EXPECT_EQ(open.seen[0].directory, folder.path());
    EXPECT_EQ(VersionedSettings::instance().value(key).toString(), other);

    ModalScript cancelled;
    // An empty pick stands for a cancelled dialog, which must leave the remembered path alone.
    cancelled.pick(QString());
    EXPECT_TRUE(chooseOpenFiles(nullptr, location(), folder.path(), "Open", QString(), QString()).isEmpty());
    EXPECT_EQ(VersionedSettings::instance().value(key).toString(), other);
}

// The question comes after the file dialog, so two dialogs are seen. Refusing returns an empty
// path and leaves the file as it was.
TEST_F(FileDialogsTest, ExistingFileAsksBeforeOverwriting)
{
    const QString existing = inFolder("kept.wrel");
    TestSupport::writeFile(existing, "old");

    ModalScript cancelled;
    cancelled.pick(existing).click("Cancel");
    int code = -1;
    EXPECT_TRUE(chooseSaveFile(nullptr, "Save", "P", "wrel", QString(), location(), 3, &code).isEmpty());
    EXPECT_EQ(code, SaveFileOverwriteRefused);
    ASSERT_EQ(cancelled.seen.size(), 2u);
    EXPECT_EQ(cancelled.seen[1].title, QStringLiteral("Overwrite"));
    EXPECT_EQ(cancelled.seen[1].text, existing + QStringLiteral(" already exists."));
    EXPECT_EQ(cancelled.seen[1].informative, QStringLiteral("Do you want to overwrite it?"));
    EXPECT_EQ(TestSupport::readFile(existing), QByteArray("old"));

    // Confirming alone leaves the file for the writer to replace.
    ModalScript confirmed;
    confirmed.pick(existing).click("Overwrite");
    EXPECT_EQ(chooseSaveFile(nullptr, "Save", "P", "wrel", QString(), location(), 1, &code), existing);
    EXPECT_EQ(code, SaveFileChosen);
    EXPECT_EQ(TestSupport::readFile(existing), QByteArray("old"));

    ModalScript removed;
    removed.pick(existing).click("Overwrite");
    // With 3 in place of the 1 above, the confirmed file is removed before the call returns.
    EXPECT_EQ(chooseSaveFile(nullptr, "Save", "P", "wrel", QString(), location(), 3, &code), existing);
    EXPECT_FALSE(QFileInfo::exists(existing));

    ModalScript dialogCancelled;
    dialogCancelled.pick(QString());
    EXPECT_TRUE(chooseSaveFile(nullptr, "Save", "P", "wrel", QString(), location(), 3, &code).isEmpty());
    EXPECT_EQ(code, SaveFileCancelled);
}

TEST_F(FileDialogsTest, FailedRemovalIsReported)
{
    // A file of the process file system exists and cannot be removed, even by root.
    const QString existing = QStringLiteral("/proc/version");
    const QByteArray before = TestSupport::readFile(existing);
    ModalScript script;
    // Three dialogs are answered in turn: the file choice, the overwrite question and the error
    // message.
    script.pick(existing).click("Overwrite").click("OK");
    int code = -1;
    // The suffix is empty, so the name stays as picked and the existing file is the one addressed.
    EXPECT_TRUE(chooseSaveFile(nullptr, "Save", QString(), QString(), QString(), location(), 3, &code).isEmpty());
    EXPECT_EQ(code, SaveFileRemoveFailed);
    ASSERT_EQ(script.seen.size(), 3u);
    EXPECT_EQ(script.seen[2].title, QStringLiteral("Error"));
    EXPECT_EQ(script.seen[2].text, QStringLiteral("Failed to remove ") + existing);
    EXPECT_TRUE(script.missed.isEmpty());
    EXPECT_EQ(TestSupport::readFile(existing), before);
}

// The function only asks and returns the answer, so no file is created for it. The Skip button is
// shown exactly when the caller offers it.
TEST_F(FileDialogsTest, ConfirmOverwriteAnswers)
{
    struct Case
    {
        bool offerSkip;
        const char *button;
        int answer;
    };
    const Case cases[] = {
        {false, "Overwrite", OverwriteAnswer},
        {true, "Skip", SkipAnswer},
        {true, "Cancel", CancelAnswer},
        {false, "Cancel", CancelAnswer},
    };
    for (const Case &c : cases) {
        ModalScript script;
        script.click(QString::fromLatin1(c.button));
        EXPECT_EQ(confirmOverwrite("/x/y.wrel", c.offerSkip, nullptr), c.answer) << c.button;
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].buttons.contains("Skip"), c.offerSkip);
        EXPECT_TRUE(script.missed.isEmpty());
    }
}

} // namespace
