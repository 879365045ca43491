/*
 * Asks the user for paths and remembers the choice per settings key, so the next dialog can open
 * where the last one ended. The open choosers start from the given path or, failing that, from
 * initialDialogFolder; the save chooser takes its folder from there directly. It then corrects the
 * typed name, records it and deals with an existing file before handing the path back. An empty
 * path or list means the caller has no file to work on.
 */
#include "tarnix_core/tarnix_app/file_dialogs.h"

#include "os/file_system.h"
#include "tarnix_core/settings/versioned_settings.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

void rememberDialogPath(const DialogLocation &location, const QString &path)
{
    if (!location.key.isEmpty())
        VersionedSettings::instance().setValue(location.key, path);
}

QString dialogStart(const DialogLocation &location, const QString &startPath)
{
    return startPath.isEmpty() ? initialDialogFolder(location, false) : startPath;
}

} // namespace

// For saving, a remembered file gives its folder: the file /a/b.txt becomes /a. For opening, an
// existing path is returned whole, and a vanished file gives the folder it was in. Without a
// remembered path the standard folder is used.
QString initialDialogFolder(const DialogLocation &location, bool forSave)
{
    QString remembered;
    if (!location.key.isEmpty())
        remembered = VersionedSettings::instance().value(location.key, QString(), true).toString();
    if (!remembered.isEmpty()) {
        const QFileInfo info(remembered);
        if (forSave)
            return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        return info.exists() ? remembered : info.absolutePath();
    }
    QString folder = QStandardPaths::writableLocation(location.location);
    if (!location.subfolder.isEmpty())
        folder += QLatin1Char('/') + location.subfolder;
    // Creates a missing folder, so that the dialog has a place to open in.
    QDir().mkpath(folder);
    return folder;
}

QString chooseOpenFile(QWidget *parent, const DialogLocation &location, const QString &startPath,
                       const QString &caption, const QString &filter, const QString &selectedFilter)
{
    QString selected = selectedFilter;
    const QString path = QFileDialog::getOpenFileName(parent, caption, dialogStart(location, startPath), filter,
                                                      selectedFilter.isEmpty() ? nullptr : &selected);
    if (!path.isEmpty())
        rememberDialogPath(location, path);
    return path;
}

QStringList chooseOpenFiles(QWidget *parent, const DialogLocation &location, const QString &startPath,
                            const QString &caption, const QString &filter, const QString &selectedFilter,
                            QFileDialog::Options options)
{
    QString selected = selectedFilter;
    const QStringList paths = QFileDialog::getOpenFileNames(parent, caption, dialogStart(location, startPath), filter,
                                                            selectedFilter.isEmpty() ? nullptr : &selected, options);
    if (!paths.isEmpty())
        rememberDialogPath(location, paths.first());
    return paths;
}

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &description, const QString &suffix,
                       const QString &defaultName, const DialogLocation &location, int flags, int *resultCode)
{
    auto finish = [resultCode](int code, const QString &path) {
        if (resultCode)
            *resultCode = code;
        return path;
    };
    QString start = initialDialogFolder(location, true);
    if (!start.isEmpty() && !defaultName.isEmpty())
        start = QDir(start).filePath(defaultName);
    const QString filter = description.isEmpty() ? QString() : description + QStringLiteral(" (*.") + suffix + QLatin1Char(')');
    // Qt's own overwrite question is switched off because the name can still change below;
    // confirmOverwrite asks about the final path.
    QString path = QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return finish(SaveFileCancelled, QString());

    const QFileInfo chosen(path);
    QString name = chosen.fileName();
    const QString original = name;
    FileUtils::sanitizeFileName(name, QLatin1Char('_'));
    if (name != original)
        path = QDir(chosen.path()).filePath(name);
    // The match is exact in case: with suffix abc, plan becomes plan.abc and plan.ABC becomes
    // plan.ABC.abc.
    if (!suffix.isEmpty() && !path.endsWith(QLatin1Char('.') + suffix, Qt::CaseSensitive))
        path += QLatin1Char('.') + suffix;
    path = QFileInfo(path).absoluteFilePath();
    // Stored before the overwrite question, so a refused path is remembered too.
    rememberDialogPath(location, path);

    if (QFileInfo::exists(path)) {
        // With no Skip button offered, the answer is either overwrite or cancel.
        if ((flags & ConfirmOverwrite) && confirmOverwrite(path, false, parent) == CancelAnswer)
            return finish(SaveFileOverwriteRefused, QString());
        // Reached when overwriting was accepted or not asked about. The old file is gone before
        // the caller writes the new one, so a caller that needs it after a failure must leave this
        // flag out.
        if ((flags & RemoveExisting) && !QFile::remove(path)) {
            QMessageBox::critical(parent, QObject::tr("Error"), QObject::tr("Failed to remove %1").arg(path),
                                  QMessageBox::Ok);
            return finish(SaveFileRemoveFailed, QString());
        }
    }
    return finish(SaveFileChosen, path);
}

int confirmOverwrite(const QString &path, bool offerSkip, QWidget *parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(QObject::tr("Overwrite"));
    box.setText(QObject::tr("%1 already exists.").arg(path));
    box.setInformativeText(QObject::tr("Do you want to overwrite it?"));
    QPushButton *overwrite = box.addButton(QObject::tr("Overwrite"), QMessageBox::YesRole);
    QPushButton *skip = offerSkip ? box.addButton(QObject::tr("Skip"), QMessageBox::NoRole) : nullptr;
    box.addButton(QMessageBox::Cancel);
    box.exec();
    // Null when the box closes without a button; that, like Cancel, ends in CancelAnswer.
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == overwrite)
        return OverwriteAnswer;
    if (clicked && skip && clicked == skip)
        return SkipAnswer;
    return CancelAnswer;
}
