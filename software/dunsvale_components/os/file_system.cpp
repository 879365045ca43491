/*
 * Supplies texts for file error codes, deletes and copies folder trees, and cleans file names.
 * removeRecursively() and copyRecursively() call themselves for each entry of a folder, list
 * entries through the same filter and never descend into a link. Neither undoes its work: after a
 * failure, what was already deleted or copied stays so.
 */
#include "os/file_system.h"

#include "os/debug_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <map>

namespace {

const std::map<int32_t, QString> &errorTexts()
{
    // Built at the first call and kept, so the texts stay in the language that was installed then.
    static const std::map<int32_t, QString> texts = {
        {0, QCoreApplication::translate("FileUtils", "No error occurred")},
        {1, QCoreApplication::translate("FileUtils", "An error occurred when reading from the file")},
        {2, QCoreApplication::translate("FileUtils", "An error occurred when writing to the file")},
        {3, QCoreApplication::translate("FileUtils", "A fatal error occurred")},
        {4, QCoreApplication::translate("FileUtils", "Out of resources")},
        {5, QCoreApplication::translate("FileUtils", "The file could not be opened")},
        {6, QCoreApplication::translate("FileUtils", "The operation was aborted")},
        {7, QCoreApplication::translate("FileUtils", "A timeout occurred")},
        {8, QCoreApplication::translate("FileUtils", "An unspecified error occurred")},
        {9, QCoreApplication::translate("FileUtils", "The file could not be removed")},
        {10, QCoreApplication::translate("FileUtils", "The file could not be renamed")},
        {11, QCoreApplication::translate("FileUtils", "The position in the file could not be changed")},
        {12, QCoreApplication::translate("FileUtils", "The file could not be resized")},
        {13, QCoreApplication::translate("FileUtils", "The file could not be accessed")},
        {14, QCoreApplication::translate("FileUtils", "The file could not be copied")},
    };
    return texts;
}

const QRegularExpression &forbiddenCharacters()
{
    static const QRegularExpression pattern(QStringLiteral("[\\\\/?|*^<>:\"]"));
    return pattern;
}

// Without NoDotAndDotDot the recursion would enter the folder itself and its parent. System also
// lists dangling links, which would otherwise be left behind and make rmdir fail.
constexpr QDir::Filters EntryFilter = QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// The same report line as the framework's error report, which this layer
// cannot call.
void reportError(const QString &message, int line)
{
    char buffer[512];
    // A longer report is cut to 511 bytes and then loses its line end.
    std::snprintf(buffer, sizeof buffer, "Error %s at line %d in file %s\n", message.toLocal8Bit().constData(), line,
                  __FILE__);
    Os::writeDebugOutput(buffer);
}

} // namespace

QString FileUtils::errorString(int32_t code)
{
    const auto &texts = errorTexts();
    auto found = texts.find(code);
    if (found != texts.end())
        return found->second;
    return QCoreApplication::translate("FileUtils", "Unknown error");
}

bool FileUtils::removeRecursively(const QString &path, bool keepTopFolder)
{
    if (QDir::isRelativePath(path))
        reportError(QStringLiteral("Tried to delete non-absolute path %1").arg(path), __LINE__);
    const QFileInfo info(path);
    // A link is removed itself, never what it points to.
    if (!info.exists() && !info.isSymLink())
        return false;
    if (!info.isDir() || info.isSymLink()) {
        // Unlinking depends on the folder's permissions alone, so the file's
        // own read-only mode needs no change.
        return QFile::remove(path);
    }
    // A folder without owner write or search permission cannot be emptied.
    const QFile::Permissions ownerAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if ((info.permissions() & ownerAll) != ownerAll)
        QFile::setPermissions(path, info.permissions() | ownerAll);
    const QStringList entries = QDir(path).entryList(EntryFilter, QDir::Unsorted);
    for (const QString &entry : entries) {
        // Subfolders are always removed whole; keepTopFolder counts for the outermost folder
        // alone.
        if (!removeRecursively(path + QDir::separator() + entry, false))
            return false;
    }
    if (keepTopFolder)
        return true;
    // rmdir takes only an empty folder, which the loop above has to provide.
    return QDir().rmdir(path);
}

// QFile::copy never overwrites, so a file that already exists at the destination counts as a
// failure.
bool FileUtils::copyRecursively(const QString &source, const QString &destination, bool stopOnError)
{
    const QFileInfo info(source);
    if (!info.exists())
        return false;
    // A link to a folder is not descended into: it could lead back up the tree.
    if (!info.isDir() || info.isSymLink())
        return QFile::copy(source, destination);
    // mkpath also succeeds on an existing folder, so a copy into one adds to its contents.
    if (!QDir(source).mkpath(destination))
        return false;
    const QStringList entries = QDir(source).entryList(EntryFilter, QDir::Unsorted);
    for (const QString &entry : entries) {
        // Nested calls stop at their first failure. With stopOnError false the outer loop goes on
        // to the next entry and still returns true, so true does not prove a complete copy.
        const bool copied = copyRecursively(source + QDir::separator() + entry,
                                            destination + QDir::separator() + entry, true);
        if (!copied && stopOnError)
            return false;
    }
    return true;
}

QString &FileUtils::sanitizeFileName(QString &text, QChar replacement)
{
    // Changes the caller's string: ".a/b?" with '_' becomes "a_b_". The dot is tested after the
    // replacing, so a leading dot that came from the replacement goes too.
    text.replace(forbiddenCharacters(), QString(replacement));
    if (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    return text;
}
