#pragma once

#include <QString>

namespace Os {
class DurableBatch;
}

namespace Archive {

// Makes a save of several files of a database folder one step. The files are
// staged under temporary names; a commit record naming the save's generation
// and its files, written whole, is the moment the save happens; the renames
// follow. A save interrupted before its record is undone, one interrupted
// after it is finished, by recover() at the next load or save, so the folder
// always holds exactly one complete generation.
class FolderCommit
{
public:
    static QString recordPath(const QString &folder, const QString &infoFileName);
    // A fresh generation name, used in the staged files' names.
    static QString newGeneration();
    // Throws std::runtime_error when a committed save cannot be finished.
    static void recover(const QString &folder, const QString &recordPath);
    // Syncs the batch, writes the record and renames. Throws
    // "Error writing to file"; a failure before the record was written leaves
    // the folder as it was.
    static void commit(const QString &folder, const QString &recordPath, Os::DurableBatch &batch);
};

} // namespace Archive
