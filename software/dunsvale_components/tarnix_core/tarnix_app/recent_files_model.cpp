#include "tarnix_core/tarnix_app/recent_files_model.h"

#include "tarnix_core/settings/recent_files.h"

#include <QFileInfo>
#include <QIcon>

RecentFilesModel::RecentFilesModel(RecentFiles *list, QObject *parent) : QAbstractListModel(parent), m_list(list)
{
    connect(m_list, &RecentFiles::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int RecentFilesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const int files = m_list->files().size();
    return m_showBrowseRow ? qMax(files, 1) : files;
}

QVariant RecentFilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const QStringList &files = m_list->files();
    const bool browseRow = files.isEmpty();
    const QString path = index.row() < files.size() ? files.at(index.row()) : QString();
    switch (role) {
    case Qt::DisplayRole:
        return browseRow ? tr("Browse for an existing file...") : QFileInfo(path).fileName();
    case Qt::DecorationRole:
        return browseRow ? QVariant(QIcon(QStringLiteral(":/icons/32x32/open_project.png"))) : QVariant();
    case PathRole:
        return path;
    case MarkerRole:
        return index.row() == 0 && m_marker != 0 ? QVariant(m_marker) : QVariant();
    default:
        return QVariant();
    }
}

bool RecentFilesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != MarkerRole)
        return QAbstractListModel::setData(index, value, role);
    if (!index.isValid() || index.row() != 0)
        return false;
    m_marker = value.toUInt();
    emit dataChanged(index, index, {});
    return true;
}

bool RecentFilesModel::removeRows(int row, int count, const QModelIndex &parent)
{
    const int files = m_list->files().size();
    if (parent.isValid() || row < 0 || row >= files || count <= 0)
        return false;
    // Rows past the last file hold nothing to remove.
    const int last = qMin(row + count, files) - 1;
    const QStringList doomed = m_list->files().mid(row, last - row + 1);
    const bool blocked = m_list->blockSignals(true);
    beginRemoveRows(QModelIndex(), row, last);
    for (const QString &path : doomed)
        m_list->remove(path);
    endRemoveRows();
    m_list->blockSignals(blocked);
    return true;
}

void RecentFilesModel::setShowBrowseRow(bool show)
{
    if (show == m_showBrowseRow)
        return;
    const bool empty = m_list->files().isEmpty();
    if (empty)
        beginResetModel();
    m_showBrowseRow = show;
    if (empty)
        endResetModel();
}
