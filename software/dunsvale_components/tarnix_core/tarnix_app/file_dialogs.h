/*
 * Declares the file choosers and the location they share. The flags of chooseSaveFile combine as
 * bits, and its optional result code tells apart the cases that all return an empty path.
 */
#pragma once

#include <QFileDialog>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

class QWidget;

// Where a file dialog starts: the last chosen path remembered under a
// versioned-settings key, else a standard folder.
struct DialogLocation
{
    // When empty, nothing is read from or written to the settings.
    QString key;
    QStandardPaths::StandardLocation location = QStandardPaths::DocumentsLocation;
    // Appended to the standard folder, not to a remembered path.
    QString subfolder;
};

enum ChooseSaveFileFlag { ConfirmOverwrite = 1, RemoveExisting = 2 };
// SaveFileRemoveFailed can come up only with RemoveExisting, SaveFileOverwriteRefused only with
// ConfirmOverwrite.
enum ChooseSaveFileResult {
    SaveFileChosen = 0,
    SaveFileRemoveFailed = 1,
    SaveFileCancelled = 2,
    SaveFileOverwriteRefused = 3,
};
enum ConfirmOverwriteAnswer { OverwriteAnswer = 0, SkipAnswer = 1, CancelAnswer = 2 };

QString initialDialogFolder(const DialogLocation &location, bool forSave);
QString chooseOpenFile(QWidget *parent, const DialogLocation &location, const QString &startPath,
                       const QString &caption, const QString &filter, const QString &selectedFilter);
QStringList chooseOpenFiles(QWidget *parent, const DialogLocation &location, const QString &startPath,
                            const QString &caption, const QString &filter, const QString &selectedFilter,
                            QFileDialog::Options options = {});
QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &description, const QString &suffix,
                       const QString &defaultName, const DialogLocation &location, int flags,
                       int *resultCode = nullptr);
int confirmOverwrite(const QString &path, bool offerSkip, QWidget *parent);
