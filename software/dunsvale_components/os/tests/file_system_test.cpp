/*
 * Exercises the FileUtils helpers: error texts, file name cleaning, recursive removal and
 * recursive copying. The disk tests build small trees in a temporary folder with writeFile, call
 * the helper and then look at what is left on disk. Removal is tried on read-only files, on a
 * folder without write permission and on links; copying is tried on clashes, a link loop, a single
 * file and a missing source.
 */
#include "os/file_system.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT in a helper leaves only the helper; the calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

mode_t fileModeOf(const QString &path)
{
    struct stat info {};
    // lstat reports on a link itself, not its target. The mask drops the file type bits, so a
    // regular file's 0100444 becomes 0444; a path that can't be read gives 0.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace

TEST(FileUtils, ErrorTextsForEveryCodeAndUnknownOnes)
{
    // Codes 0 to 14 each have a text of their own; 15 and -1 lie just outside the table on either
    // side and must both fall back to the unknown text.
    const std::vector<std::pair<int, const char *>> cases = {
        {0, "No error occurred"},
        {1, "An error occurred when reading from the file"},
        {2, "An error occurred when writing to the file"},
        {3, "A fatal error occurred"},
        {4, "Out of resources"},
        {5, "The file could not be opened"},
        {6, "The operation was aborted"},
        {7, "A timeout occurred"},
        {8, "An unspecified error occurred"},
        {9, "The file could not be removed"},
        {10, "The file could not be renamed"},
        {11, "The position in the file could not be changed"},
        {12, "The file could not be resized"},
        {13, "The file could not be accessed"},
        {14, "The file could not be copied"},
        {15, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileUtils::errorString(c.first), QString::fromLatin1(c.second)) << c.first;
    // The table follows Qt's own numbering.
    EXPECT_EQ(FileUtils::errorString(QFileDevice::RenameError), "The file could not be renamed");
    EXPECT_EQ(FileUtils::errorString(QFileDevice::CopyError), "The file could not be copied");
}

TEST(FileUtils, SanitizeReplacesForbiddenCharactersAndOneLeadingDot)
{
    // A leading dot is dropped, not replaced, and only one of them: ".a:b" loses its dot and its
    // colon turns into "_", giving "a_b", while "..x" keeps its second dot.
    const std::vector<std::pair<QString, QString>> cases = {
        {".a:b", "a_b"},
        {".a:b?", "a_b_"},
        {"..x", ".x"},
        {"a\\b/c?d|e*f^g<h>i:j\"k", "a_b_c_d_e_f_g_h_i_j_k"},
        {"plain name.txt", "plain name.txt"},
        {"", ""},
    };
    for (const auto &c : cases) {
        // The helper changes its argument in place as well as returning the result, so it gets a
        // copy and both are compared.
        QString text = c.first;
        EXPECT_EQ(FileUtils::sanitizeFileName(text, QLatin1Char('_')), c.second) << c.first.toStdString();
        EXPECT_EQ(text, c.second);
    }
}

TEST(FileUtils, RemoveFilesAndFoldersWithOrWithoutTheTop)
{
    QTemporaryDir temp;
    const QString root = temp.path() + "/tree";
    writeFile(root + "/a.txt", "a");
    writeFile(root + "/.hidden", "h");
    writeFile(root + "/sub/deeper/b.txt", "b");

    const QString readOnly = root + "/sub/read_only.txt";
    writeFile(readOnly, "r");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    EXPECT_TRUE(FileUtils::removeRecursively(readOnly));
    EXPECT_FALSE(QFileInfo::exists(readOnly));

    // With true as the second argument the top folder stays and only its content goes.
    EXPECT_TRUE(FileUtils::removeRecursively(root, true));
    EXPECT_TRUE(QFileInfo(root).isDir());
    // QDir::Hidden is needed here, or a leftover ".hidden" would go unnoticed.
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    writeFile(root + "/c.txt", "c");
    EXPECT_TRUE(FileUtils::removeRecursively(root));
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_FALSE(FileUtils::removeRecursively(root)) << "nothing there";
}

TEST(FileUtils, RemovingAReadOnlyFileNeverChangesItsMode)
{
    // A second name of the same file shows what the removal did to its mode.
    QTemporaryDir temp;
    const QString file = temp.path() + "/read_only.txt";
    const QString otherName = temp.path() + "/other_name.txt";
    writeFile(file, "k");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    // A hard link shares the inode, and with it the mode bits. The inode lives on while one name
    // is left, so the mode can still be read after the other name is removed.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(otherName).constData()), 0);

    EXPECT_TRUE(FileUtils::removeRecursively(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(fileModeOf(otherName), 0444u) << "never made world-writable on the way";
}

TEST(FileUtils, RemovingAFolderWithoutOwnerWriteStillEmptiesIt)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + "/shut";
    writeFile(folder + "/inner/x.txt", "x");
    // Mode 0500 lets the owner list and enter the folder but not delete from it, so for an
    // ordinary user x.txt can't go until the folder's mode is changed. Root is not held back by
    // this.
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "/inner").constData(), 0500), 0);
    EXPECT_TRUE(FileUtils::removeRecursively(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(FileUtils, RemovingALinkLeavesItsTargetAlone)
{
    QTemporaryDir temp;
    writeFile(temp.path() + "/outside/precious.txt", "p");
    writeFile(temp.path() + "/tree/own.txt", "o");
    // The link points at a folder, so a removal that followed it would empty "outside" too.
    ASSERT_TRUE(QFile::link(temp.path() + "/outside", temp.path() + "/tree/link"));
    EXPECT_TRUE(FileUtils::removeRecursively(temp.path() + "/tree"));
    EXPECT_FALSE(QFileInfo::exists(temp.path() + "/tree"));
    EXPECT_EQ(readFile(temp.path() + "/outside/precious.txt"), "p");
}

TEST(FileUtils, RelativePathIsReportedAndStillProcessed)
{
    QTemporaryDir temp;
    writeFile(temp.path() + "/rel.txt", "r");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(temp.path());
    testing::internal::CaptureStderr();
    const bool removed = FileUtils::removeRecursively("rel.txt");
    const std::string report = testing::internal::GetCapturedStderr();
    // The current folder belongs to the whole process, so it is put back before the checks,
    // whatever their outcome.
    QDir::setCurrent(previous);
    EXPECT_TRUE(removed);
    // The expected text stops before the line number, so edits to the source that move the line
    // don't break the test.
    EXPECT_NE(report.find("Error Tried to delete non-absolute path rel.txt at line "), std::string::npos) << report;
    EXPECT_NE(report.find("file_system.cpp"), std::string::npos);
}

TEST(FileUtils, CopyTreesAndHonourStopOnError)
{
    QTemporaryDir temp;
    const QString source = temp.path() + "/source";
    writeFile(source + "/a.txt", "a");
    writeFile(source + "/.hidden", "h");
    writeFile(source + "/sub/b.txt", "b");

    EXPECT_TRUE(FileUtils::copyRecursively(source, temp.path() + "/copy"));
    EXPECT_EQ(readFile(temp.path() + "/copy/a.txt"), "a");
    EXPECT_EQ(readFile(temp.path() + "/copy/.hidden"), "h");
    EXPECT_EQ(readFile(temp.path() + "/copy/sub/b.txt"), "b");

    const QString clash = temp.path() + "/clash";
    writeFile(clash + "/a.txt", "old");
    // a.txt already exists in the target. Stopping on errors makes the call return false; without
    // it the clash is passed over, the rest is copied and the call returns true.
    EXPECT_FALSE(FileUtils::copyRecursively(source, clash, true));
    EXPECT_TRUE(FileUtils::copyRecursively(source, clash, false));
    EXPECT_EQ(readFile(clash + "/a.txt"), "old") << "a copy never replaces a file";
    EXPECT_EQ(readFile(clash + "/sub/b.txt"), "b");
    EXPECT_EQ(readFile(clash + "/.hidden"), "h");

    // A link back up the tree is not followed.
    ASSERT_TRUE(QFile::link(source, source + "/loop"));
    EXPECT_TRUE(FileUtils::copyRecursively(source, temp.path() + "/looped", false));
    EXPECT_EQ(readFile(temp.path() + "/looped/sub/b.txt"), "b");
    // exists() follows links, so this would be true if "loop" had been copied either as a folder
    // with content or as a working link to the source.
    EXPECT_FALSE(QFileInfo::exists(temp.path() + "/looped/loop/sub"));

    EXPECT_TRUE(FileUtils::copyRecursively(source + "/a.txt", temp.path() + "/single.txt"));
    EXPECT_EQ(readFile(temp.path() + "/single.txt"), "a");
    EXPECT_FALSE(FileUtils::copyRecursively(temp.path() + "/missing", temp.path() + "/x"));
}
