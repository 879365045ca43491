/*
 * Turns the library's entries into a two-level tree, manufacturers above their fixture models, and
 * answers view queries through custom roles. Rows are copied from the library by rebuild() and do
 * not follow later changes until it runs again. Favourites live beside the tree as a list of keys,
 * so a rebuild leaves them untouched; they are read from the settings at construction and written
 * back only by saveFavourites(). A single dragged row is serialised as its model key under a
 * private MIME type.
 */
#include "orbisk/fixture_library/fixture_library_model.h"

#include "orbisk/fixture_library/fixture_library.h"

#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/settings/versioned_settings.h"

#include <QBuffer>
#include <QMimeData>

#include <algorithm>

namespace {

const QString fixLibFavouritesKey = QStringLiteral("fixtures/favourites");
// The trailing slash matters: loadFavourites() appends a slot number directly, giving for example
// "fixtures/FavouriteFixtures/7".
const QString fixLibOldFavouritesGroup = QStringLiteral("fixtures/FavouriteFixtures/");

} // namespace

const char *const FixtureLibraryModel::MimeType = "application/x-com-tirnelcontrols-fixturetypekey";

void registerFixtureLibraryMetaTypes()
{
    // The static initialiser runs once, on the first call, so the function can be called freely
    // from constructors and data().
    static const bool registered = [] {
        qRegisterMetaType<FixtureModelKey>("FixtureModelKey");
        qRegisterMetaType<FixModelClass>("FixModelClass");
        qRegisterMetaType<SortItem>("SortItem");
        return true;
    }();
    (void)registered;
}

QVariant AbstractFixtureLibraryTreeItem::data(int column, int role) const
{
    if (role == FixtureLibraryRoles::ItemKind)
        return itemKind();
    if (role == FixtureLibraryRoles::Sort) {
        registerFixtureLibraryMetaTypes();
        // The sort text is taken from column 0 whichever column was asked for, so a row has one
        // sort position. The group comes from the subclass and outranks the text.
        return QVariant::fromValue(SortItem{TreeModelItem::data(0, Qt::DisplayRole).toString(), sortGroup()});
    }
    return TreeModelItem::data(column, role);
}

ManufacturerTreeModelItem::ManufacturerTreeModelItem(TreeModelItem *parent, quint16 number, const QString &name)
    : AbstractFixtureLibraryTreeItem(parent), m_number(number)
{
    setData(0, name, Qt::DisplayRole);
}

QVariant ManufacturerTreeModelItem::data(int column, int role) const
{
    if (role == FixtureLibraryRoles::Manufacturer)
        return m_number;
    return AbstractFixtureLibraryTreeItem::data(column, role);
}

qint32 ManufacturerTreeModelItem::sortGroup() const
{
    // Lower groups sort first. Number 0 gives group 1, or 2 when the row carries the Dali role;
    // the custom manufacturer gives 3, number 800 gives 4 and the rest share 5, where the name
    // decides.
    switch (m_number) {
    case 0:
        return data(0, FixtureLibraryRoles::Dali).toBool() ? 2 : 1;
    case FixtureModelKey::CUSTOM_MANUFACTURER:
        return 3;
    case 800:
        return 4;
    default:
        return 5;
    }
}

Qt::ItemFlags FixtureTreeModelItem::flags() const
{
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QVariant FixtureTreeModelItem::data(int column, int role) const
{
    using namespace FixtureLibraryRoles;
    switch (role) {
    case Key:
        registerFixtureLibraryMetaTypes();
        return QVariant::fromValue(key);
    case ModelNumber:
        return uint(key.modelId());
    case ModeNumber:
        return uint(key.modeId());
    case Uuid:
        return uuid;
    case Class:
        registerFixtureLibraryMetaTypes();
        return QVariant::fromValue(FixModelClass{modelClass});
    case PlainLed:
        return plainLed;
    case SingleGroup:
        return singleGroup;
    case ChannelGroups:
        // Zero groups is reported as an invalid variant rather than 0. The filter's one-group test
        // rejects only valid counts other than 1, so such a model passes it.
        return channelGroups ? QVariant(uint(channelGroups)) : QVariant();
    case ChannelCount:
        return uint(channelCount);
    case Legacy:
        return legacy;
    case LibrarySource:
        return librarySource;
    default:
        return AbstractFixtureLibraryTreeItem::data(column, role);
    }
}

FixtureLibraryModel::FixtureLibraryModel(const FixtureLibrary *library, QObject *parent)
    : TreeModel(parent), m_library(library)
{
    registerFixtureLibraryMetaTypes();
    loadFavourites();
}

void FixtureLibraryModel::rebuild()
{
    // The reset brackets the whole refill because every item is replaced; views and proxies drop
    // the indexes they held.
    beginResetModel();
    rootItem()->removeChildren();
    // The map points at the nodes just removed, so it has to be emptied before any lookup below.
    m_manufacturers.clear();
    for (const auto &[word, entry] : m_library->entriesByKey()) {
        (void)word;
        if (entry->sources.empty())
            continue;
        // The sources map is ordered by kind, so its first element is the lowest kind and
        // therefore the effective model. With kinds 3 and 6 present, the row shows the one from
        // kind 3.
        const FixtureModel &model = entry->sources.begin()->second.first;
        const quint16 manufacturer = model.spec.key.manufacturerId();
        ManufacturerTreeModelItem *&parentItem = m_manufacturers[manufacturer];
        // A manufacturer node is created when its first model turns up, so manufacturers without
        // models get no row. The reference into the map stores the new node for the models that
        // follow.
        if (!parentItem)
            parentItem = new ManufacturerTreeModelItem(rootItem(), manufacturer,
                                                       m_library->manufacturerName(manufacturer));
        auto *item = new FixtureTreeModelItem(parentItem);
        item->setData(0, model.spec.name, Qt::DisplayRole);
        item->key = model.spec.key;
        item->modelClass = model.spec.modelClass;
        item->uuid = model.spec.uuid;
        item->channelGroups = quint32(model.patchGroups().size());
        // The count is clamped before the unsigned conversion, since a negative result such as -1
        // would otherwise become 4294967295.
        item->channelCount = quint32(std::max(0, model.channelCount(-1, true)));
        item->plainLed = model.isSimpleLedModel();
        item->singleGroup = model.isSinglePatchGroup();
        item->legacy = model.spec.legacy;
        item->librarySource = m_library->librarySourceOf(model.spec.key);
    }
    endResetModel();
}

QModelIndex FixtureLibraryModel::manufacturerIndex(quint32 manufacturer) const
{
    // Only the low 16 bits are the map key, so 0x10005 finds manufacturer 5. A manufacturer that
    // has no row yields an invalid index.
    auto it = m_manufacturers.find(quint16(manufacturer & 0xFFFF));
    if (it == m_manufacturers.end())
        return QModelIndex();
    return index(it->second->row(), 0);
}

QVariant FixtureLibraryModel::data(const QModelIndex &index, int role) const
{
    // Favourite is not stored in the items: it is worked out from the row's key and the current
    // list on each query. A row without a key is never a favourite.
    if (role == FixtureLibraryRoles::Favourite) {
        const QVariant key = TreeModel::data(index, FixtureLibraryRoles::Key);
        if (!key.isValid())
            return false;
        const FixtureModelKey k = key.value<FixtureModelKey>();
        return std::find(m_favourites.begin(), m_favourites.end(), k) != m_favourites.end();
    }
    return TreeModel::data(index, role);
}

bool FixtureLibraryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == FixtureLibraryRoles::Favourite) {
        // The key is read through the base class, and a row without one falls through to the
        // ordinary setData() below. The change stays in memory until saveFavourites() is called.
        const QVariant key = TreeModel::data(index, FixtureLibraryRoles::Key);
        if (key.isValid()) {
            if (value.toBool())
                addFavourite(key.value<FixtureModelKey>());
            else
                removeFavourite(key.value<FixtureModelKey>());
            return true;
        }
    }
    return TreeModel::setData(index, value, role);
}

void FixtureLibraryModel::addFavourite(const FixtureModelKey &key)
{
    // The list runs from oldest to newest. When it already holds 50 keys the front one is dropped,
    // so the new key becomes the 50th.
    if (m_favourites.size() >= size_t(MaxFavourites))
        m_favourites.erase(m_favourites.begin());
    m_favourites.push_back(key);
}

void FixtureLibraryModel::removeFavourite(const FixtureModelKey &key)
{
    // An unnumbered custom key stands for every model of its manufacturer.
    const bool wholeManufacturer = !key.isLibraryKey();
    // Repeated entries of a key go together, and the remaining keys keep their order, which
    // decides what addFavourite() drops next.
    m_favourites.erase(std::remove_if(m_favourites.begin(), m_favourites.end(),
                                      [&](const FixtureModelKey &k) {
                                          return k == key ||
                                                 (wholeManufacturer && k.manufacturerId() == key.manufacturerId());
                                      }),
                       m_favourites.end());
}

void FixtureLibraryModel::loadFavourites()
{
    VersionedSettings &settings = VersionedSettings::instance();
    const QVariant stored = settings.value(fixLibFavouritesKey, QVariant(), true);
    // Text that does not parse as a key is skipped, so one bad setting does not lose the others.
    auto take = [this](const QString &text) {
        FixtureModelKey key;
        if (FixtureModelKey::fromString(text, key))
            m_favourites.push_back(key);
    };
    // A stored list wins, even an empty one. The numbered slots 1 to 50 of the older layout are
    // read only when there is no usable list, and gaps between them are allowed.
    if (stored.isValid() && stored.canConvert<QStringList>()) {
        for (const QString &text : stored.toStringList())
            take(text);
    } else {
        for (int n = 1; n <= MaxFavourites; ++n) {
            const QVariant old = settings.value(fixLibOldFavouritesGroup + QString::number(n), QVariant(), true);
            if (old.isValid())
                take(old.toString());
        }
        settings.clearGroup(fixLibOldFavouritesGroup, false);
    }
    // Keeps the newest entries: of 53 stored keys the first 3 are erased.
    if (m_favourites.size() > size_t(MaxFavourites))
        m_favourites.erase(m_favourites.begin(), m_favourites.end() - MaxFavourites);
}

void FixtureLibraryModel::saveFavourites() const
{
    QStringList texts;
    for (const FixtureModelKey &key : m_favourites)
        texts << key.toString();
    VersionedSettings::instance().setValue(fixLibFavouritesKey, texts);
}

QStringList FixtureLibraryModel::mimeTypes() const
{
    return {QString::fromLatin1(MimeType)};
}

QMimeData *FixtureLibraryModel::mimeData(const QModelIndexList &indexes) const
{
    // The payload has room for one key, so an empty or multiple selection gives no drag data.
    if (indexes.size() != 1)
        return nullptr;
    const QVariant stored = TreeModel::data(indexes.first(), FixtureLibraryRoles::Key);
    // A row without a key is written as a default-constructed key rather than refused.
    const FixtureModelKey key = stored.isValid() ? stored.value<FixtureModelKey>() : FixtureModelKey();
    QByteArray payload;
    QBuffer buffer(&payload);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(CurrentStreamVersion);
    out.setDevice(&buffer);
    out.beginTag(FixtureModelKey::TYPE_CODE, false);
    key.write(out);
    out.endTag(FixtureModelKey::TYPE_CODE);
    // The stream writes through the buffer into payload, so it is closed before the bytes are
    // handed to the MIME object.
    out.close();
    // Allocated without a parent; by Qt's convention the caller takes ownership.
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(MimeType), payload);
    return mime;
}
