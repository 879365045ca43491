/*
 * Declares the tree model behind the fixture pickers, its two kinds of row and the roles through
 * which they are queried. Views and the sort/filter proxy see rows only through these roles, so
 * they need not know the item classes. Each item answers its own roles and passes unknown ones to
 * its base class, while the model itself adds the favourite state.
 */
#pragma once

#include "lx_objects/fixture_model_key.h"
#include "tarnix_core/models/tree_model.h"

#include <QMetaType>
#include <QObject>
#include <QUuid>

#include <climits>
#include <map>
#include <vector>

class FixtureLibrary;

// The class number of a fixture model, as its own type so pickers can tell
// it from a plain number.
struct FixModelClass
{
    qint32 value = 0;
};

// What the library pickers sort by: a group first, then the text naturally.
struct SortItem
{
    QString text;
    // A default item lands in the last group, which is where the proxy puts rows that supply no
    // sort item.
    qint32 group = INT_MAX;
};

// These must follow the complete types and stand outside any namespace; QVariant cannot carry the
// structs without them.
Q_DECLARE_METATYPE(FixModelClass)
Q_DECLARE_METATYPE(SortItem)

namespace FixtureLibraryRoles {
// The values start above Qt::UserRole to stay clear of Qt's own roles, and must remain distinct
// because data() selects by number alone.
enum : int
{
    Manufacturer = Qt::UserRole + 1,
    Key = Qt::UserRole + 2,
    ModelNumber = Qt::UserRole + 3,
    ModeNumber = Qt::UserRole + 4,
    Uuid = Qt::UserRole + 5,
    Class = Qt::UserRole + 6,
    PlainLed = Qt::UserRole + 7,
    SingleGroup = Qt::UserRole + 8,
    ChannelGroups = Qt::UserRole + 9,
    ChannelCount = Qt::UserRole + 10,
    Legacy = Qt::UserRole + 11,
    ItemKind = Qt::UserRole + 12,
    Favourite = Qt::UserRole + 13,
    Sort = Qt::UserRole + 14,
    LibrarySource = Qt::UserRole + 15,
    Dali = Qt::UserRole + 16,
};
}

void registerFixtureLibraryMetaTypes();

class AbstractFixtureLibraryTreeItem : public QObject, public TreeModelItem
{
public:
    explicit AbstractFixtureLibraryTreeItem(TreeModelItem *parent) : TreeModelItem(parent) {}
    // Tells the row types apart through the ItemKind role: 0 for a manufacturer, 1 for a fixture
    // model.
    virtual int itemKind() const = 0;
    QVariant data(int column, int role) const override;

protected:
    virtual qint32 sortGroup() const = 0;
};

class ManufacturerTreeModelItem : public AbstractFixtureLibraryTreeItem
{
public:
    ManufacturerTreeModelItem(TreeModelItem *parent, quint16 number, const QString &name);
    int itemKind() const override { return 0; }
    quint16 number() const { return m_number; }
    QVariant data(int column, int role) const override;

protected:
    qint32 sortGroup() const override;

private:
    quint16 m_number;
};

class FixtureTreeModelItem : public AbstractFixtureLibraryTreeItem
{
public:
    explicit FixtureTreeModelItem(TreeModelItem *parent) : AbstractFixtureLibraryTreeItem(parent) {}
    int itemKind() const override { return 1; }
    Qt::ItemFlags flags() const override;
    QVariant data(int column, int role) const override;

    // These fields are a snapshot filled in by FixtureLibraryModel::rebuild() and served read-only
    // through data().
    FixtureModelKey key;
    qint32 modelClass = 0;
    QUuid uuid;
    quint32 channelGroups = 0;
    quint32 channelCount = 0;
    bool plainLed = false;
    bool singleGroup = false;
    bool legacy = false;
    qint32 librarySource = -1;

protected:
    // All models share one group, so siblings are ordered by name alone.
    qint32 sortGroup() const override { return 0; }
};

class FixtureLibraryModel : public TreeModel
{
    Q_OBJECT

public:
    static constexpr int MaxFavourites = 50;
    static const char *const MimeType;

    // Loads the favourites but no rows; the tree stays empty until rebuild() is called.
    explicit FixtureLibraryModel(const FixtureLibrary *library, QObject *parent = nullptr);

    void rebuild();
    void saveFavourites() const;
    QModelIndex manufacturerIndex(quint32 manufacturer) const;
    const std::vector<FixtureModelKey> &favourites() const { return m_favourites; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

private:
    void loadFavourites();
    void addFavourite(const FixtureModelKey &key);
    void removeFavourite(const FixtureModelKey &key);

    // Not owned. It is read on each rebuild(), so the library must still exist then.
    const FixtureLibrary *m_library;
    // Lookup into the tree's own top-level nodes, valid only until the next rebuild().
    std::map<quint16, ManufacturerTreeModelItem *> m_manufacturers;
    // Ordered from oldest to newest, at most MaxFavourites keys.
    std::vector<FixtureModelKey> m_favourites;
};
