#pragma once

#include <QRegularExpression>
#include <QString>

// Paths of the fixture library, relative to its root and to the online library's base path.
extern const QString ColoursFilePath;
extern const QString FunctionsFilePath;
extern const QString HueComponentsFilePath;
extern const QString ManufacturersFilePath;
extern const QString FixtureIndexPath;
extern const QString FixturesFolderName;
extern const QString GobosFolderName;
// Bound in order: manufacturer id, model id, mode id.
extern const QString FixtureFileQuery;
// Group 1 the folder, group 2 the file of a path's last two components.
extern const QRegularExpression LastTwoPathPartsPattern;
extern const QString CloudProvidersFilePath;

namespace FixtureDownloads {

// True when the downloaded path replaces the fixture index, which must be
// closed while it is written.
bool replacesIndex(const QString &downloadedPath);
// True for a fixture definition; the library tables and the index are not.
bool isFixtureDefinition(const QString &downloadedPath);
// The ETag kept for the next conditional request ("-gzip" dropped).
QString storedETag(const QString &etag);

struct Target {
    QString folder; // the folder handed to the writer
    QString filePath;
    QString error; // empty on success
};

// Where a downloaded file goes under the library root. The names come from a
// server, so a folder or file name holding "/", "\" or ".." is refused, as is
// any result that would leave the root.
Target targetPath(const QString &libraryRoot, const QString &downloadedPath);

} // namespace FixtureDownloads
