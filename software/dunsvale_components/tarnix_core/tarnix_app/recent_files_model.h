#pragma once

#include <QAbstractListModel>

class RecentFiles;

// The recent-files list for item views, with a "browse" row while the list
// is empty.
class RecentFilesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { PathRole = Qt::UserRole + 1, MarkerRole = Qt::UserRole + 2 };

    explicit RecentFilesModel(RecentFiles *list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    void setShowBrowseRow(bool show);
    bool showBrowseRow() const { return m_showBrowseRow; }

private:
    RecentFiles *m_list;
    unsigned m_marker = 0;
    bool m_showBrowseRow = true;
};
