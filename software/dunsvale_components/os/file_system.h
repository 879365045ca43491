#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// Recursive removal and copy of files and folders, file names from user
// texts, and the texts of file errors shown when saving fails.
class FileUtils
{
public:
    // The text of a QFileDevice error code; "Unknown error" for any other code.
    static QString errorString(int32_t code);
    // Removes a file or a folder tree; with keepTopFolder only the folder's contents.
    static bool removeRecursively(const QString &path, bool keepTopFolder = false);
    // Copies a file, or a folder tree into destination; a copy never replaces
    // an existing file. Without stopOnError failures are passed over.
    static bool copyRecursively(const QString &source, const QString &destination, bool stopOnError = true);
    // Replaces the characters that file names cannot hold and drops one leading ".".
    static QString &sanitizeFileName(QString &text, QChar replacement);
};
