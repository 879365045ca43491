/*
 * Names the files of the fixture library and decides what to do with a downloaded one. The
 * FixtureDownloads functions judge a file by its path alone and touch no disk content: two of them
 * classify it, and targetPath turns it into a place below the library root or an error text.
 */
#include "lx_objects/util/fixture_library_constants.h"

#include <QDir>

const QString ColoursFilePath = QStringLiteral("/fixtures/colours.txt");
const QString FunctionsFilePath = QStringLiteral("/fixtures/functions.txt");
const QString HueComponentsFilePath = QStringLiteral("/fixtures/huecomponents.txt");
const QString ManufacturersFilePath = QStringLiteral("/fixtures/manufacturers.txt");
const QString FixtureIndexPath = QStringLiteral("/fixtures/fixture_index.sqlite");
const QString FixturesFolderName = QStringLiteral("fixtures");
const QString GobosFolderName = QStringLiteral("gobos");
const QString FixtureFileQuery =
    QStringLiteral("SELECT filename FROM fixtures WHERE manuId = ? AND modelId = ? AND modeId = ?");
// "base/fixtures/maker/lamp.dat" gives "maker" and "lamp.dat". A path without a slash, or ending
// in one, does not match.
const QRegularExpression LastTwoPathPartsPattern(QStringLiteral("([^\\/]+)\\/([^\\/]+)$"));
const QString CloudProvidersFilePath = QStringLiteral("/cloud_providers.json");

bool FixtureDownloads::replacesIndex(const QString &downloadedPath)
{
    // Looks for the path anywhere in the string, because the online library's base path may stand
    // in front.
    return downloadedPath.contains(FixtureIndexPath);
}

bool FixtureDownloads::isFixtureDefinition(const QString &downloadedPath)
{
    // Whatever matches none of these five counts as a definition, without a look at folder or
    // extension, so a new library table must be added here.
    for (const QString *table : {&FunctionsFilePath, &ManufacturersFilePath, &ColoursFilePath,
                                 &HueComponentsFilePath, &FixtureIndexPath})
        if (downloadedPath.contains(*table))
            return false;
    return true;
}

QString FixtureDownloads::storedETag(const QString &etag)
{
    static const QString suffix = QStringLiteral("-gzip");
    // "abc-gzip" becomes "abc"; the suffix is dropped only at the very end.
    return etag.endsWith(suffix) ? etag.left(etag.size() - suffix.size()) : etag;
}

namespace {

bool safeName(const QString &name)
{
    // A backslash separates folders on Windows, and a null character can end a name early in
    // system calls. Two dots are refused anywhere, so "a..b" fails too.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

} // namespace

FixtureDownloads::Target FixtureDownloads::targetPath(const QString &libraryRoot, const QString &downloadedPath)
{
    // The error returns leave folder and filePath empty, so callers must look at the error first.
    Target target;
    if (libraryRoot.isEmpty()) {
        target.error = QStringLiteral("No fixture library folder to write \"%1\" into").arg(downloadedPath);
        return target;
    }
    const QRegularExpressionMatch m = LastTwoPathPartsPattern.match(downloadedPath);
    if (!m.hasMatch()) {
        target.error = QStringLiteral("Downloaded path \"%1\" has no folder").arg(downloadedPath);
        return target;
    }
    const QString folder = m.captured(1);
    const QString file = m.captured(2);
    if (!safeName(folder) || !safeName(file)) {
        target.error = QStringLiteral("Downloaded path \"%1\" names a file outside the library").arg(downloadedPath);
        return target;
    }
    QString root = QDir::cleanPath(QDir(libraryRoot).absolutePath());
    // The closing slash makes the prefix test below compare whole folder names: without it
    // "/library/x" would seem to lie in "/lib".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString path = QDir::cleanPath(root + folder + QLatin1Char('/') + file);
    if (!path.startsWith(root)) {
        target.error = QStringLiteral("Downloaded path \"%1\" names a file outside the library").arg(downloadedPath);
        return target;
    }
    target.folder = folder;
    target.filePath = path;
    return target;
}
