#include "tarnix_widgets/file_path_widget.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>
#include <QTimer>

FilePathWidget::FilePathWidget(QWidget* parent) : TranslatableWidget(parent)
{
    auto* edit = new QLineEdit;
    setWidget(edit);
    edit->setClearButtonEnabled(true);
    m_browse = new QAction(this);
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    edit->addAction(m_browse, QLineEdit::TrailingPosition);
    connect(m_browse, &QAction::triggered, this, &FilePathWidget::browse);
    connect(edit, &QLineEdit::textChanged, this, &FilePathWidget::filePathChanged);
    setFocusProxy(edit);
    edit->installEventFilter(this);
    retranslateUi();
}

QString FilePathWidget::filePath() const
{
    return widget()->text();
}

void FilePathWidget::setFilePath(const QString& path)
{
    if (path == widget()->text())
        return;
    const bool blocked = blockSignals(true);
    widget()->setText(path);
    blockSignals(blocked);
    widget()->setFocus(Qt::OtherFocusReason);
    widget()->selectAll();
    emit filePathChanged(path);
}

void FilePathWidget::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    retranslateUi();
    emit filePathChanged(widget()->text());
}

bool FilePathWidget::hasValidPath() const
{
    const QString path = widget()->text();
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    switch (m_mode) {
    case ExistingFile: return info.exists() && info.isFile();
    case Folder: return info.exists() && info.isDir();
    case AnyFile: return true;
    default: return false;
    }
}

void FilePathWidget::retranslateUi()
{
    m_browse->setToolTip(tr("Browse..."));
    switch (m_mode) {
    case ExistingFile:
    case AnyFile: widget()->setPlaceholderText(tr("Select a file...")); break;
    case Folder: widget()->setPlaceholderText(tr("Select a folder...")); break;
    default: widget()->setPlaceholderText(QString()); break;
    }
}

bool FilePathWidget::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        m_browse->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
        return true;
    }
    return TranslatableWidget::event(event);
}

bool FilePathWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Queued: the line edit's own focus handling would place the cursor afterwards.
    if (watched == widget() && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, widget(), &QLineEdit::selectAll);
    return TranslatableWidget::eventFilter(watched, event);
}

void FilePathWidget::browse()
{
    QFileDialog dialog(this, QString(), QString(), QString());
    dialog.setWindowTitle(m_dialogTitle);
    switch (m_mode) {
    case Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    case AnyFile: dialog.setFileMode(QFileDialog::AnyFile); break;
    default: dialog.setFileMode(QFileDialog::ExistingFile); break;
    }
    dialog.setNameFilters(m_nameFilters);
    const QString start = widget()->text().isEmpty() ? m_defaultPath : widget()->text();
    const QFileInfo info(start);
    if (!start.isEmpty() && info.isFile()) {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else if (!start.isEmpty()) {
        dialog.setDirectory(start);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList selected = dialog.selectedFiles();
    const QString path = selected.isEmpty() ? QString() : selected.first();
    if (path != widget()->text())
        setFilePath(path);
}
