/*
 * Declares the tree model that shows the online fixture index with check boxes, and the row type
 * it uses for fixtures and modes. The tree is a snapshot, taken at construction and again on each
 * rebuild, so later changes in the index or the local library show only after another rebuild.
 */
#pragma once

#include "orbisk/fixture_library/fixture_library_model.h"

#include <map>

class FixtureLibrary;
class OnlineFixtureLibrary;

// A fixture row of the online index: a library fixture row with the mode name
// and whether the server holds a newer definition than the local one.
class OnlineLibraryTreeModelItem : public FixtureTreeModelItem
{
public:
    explicit OnlineLibraryTreeModelItem(TreeModelItem *parent) : FixtureTreeModelItem(parent) {}
    QVariant data(int column, int role) const override;

    bool updateAvailable = false;
    QString modeName;
};

class OnlineFixtureLibraryModel : public TreeModel
{
    Q_OBJECT

public:
    OnlineFixtureLibraryModel(const FixtureLibrary *library, OnlineFixtureLibrary *online, QObject *parent = nullptr);

    void rebuild();
    void setAllChecked(int state);
    int allItemsChecked() const { return m_allChecked; }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

signals:
    void allItemsCheckedStateChanged(int state);

private:
    // One index record with its local status worked out, as rebuild passes it to addRow.
    struct IndexRow
    {
        FixtureModelKey key;
        QString name;
        QString fileName;
        qint32 modelClass = 0;
        QString modeName;
        QString status;
        bool update = false;
    };
    void addRow(const IndexRow &row, std::map<quint16, bool> &seen);
    void setCheckDown(TreeModelItem *item, int state);
    void updateAncestors(TreeModelItem *item);
    QModelIndex indexOf(TreeModelItem *item, int column) const;

    const FixtureLibrary *m_library;
    OnlineFixtureLibrary *m_online;
    // Top-level rows by manufacturer id. The items hang below the root item, so this must be
    // emptied whenever the root's children are removed.
    std::map<quint16, ManufacturerTreeModelItem *> m_manufacturers;
    // A Qt::CheckState value for the whole tree; 0 is Qt::Unchecked, matching the state new rows
    // get.
    int m_allChecked = 0;
};
