/*
 * Reads a comma-separated list of power-supply types into rows and finds them again by name or
 * serial prefix. The rows come in two parts: those from the list, up to m_listedCount, and behind
 * them the types that addProjectTypes() takes from the project's supplies. Both lookup maps hold
 * row numbers, so rows may only be added or cut at the end unless the maps are rebuilt, as load()
 * does. The sort proxy orders the names for display and leaves these rows where they are.
 */
#include "lx_gui/kinet/kinet_power_supply_library.h"

#include "lx_objects/kinet_power_supply.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/natural_compare.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <boost/tokenizer.hpp>

// Q_INIT_RESOURCE must not be used inside a namespace, hence a function at file scope.
static void kinetLibraryInitResources()
{
    Q_INIT_RESOURCE(kinet);
}

namespace {

// Splits a list line; false on a malformed escape.
bool kinetLibraryFields(const QString &line, QStringList &fields)
{
    using Tokenizer = boost::tokenizer<boost::escaped_list_separator<char>>;
    // Quotes protect a comma and a backslash escapes the next character: "A, B",4 gives the two
    // fields A, B and 4. Fields read before a malformed escape stay in the output, so the caller
    // must drop them on false.
    const std::string text = line.toStdString();
    try {
        const Tokenizer tokens(text, boost::escaped_list_separator<char>('\\', ',', '"'));
        for (const std::string &token : tokens)
            fields << QString::fromStdString(token).trimmed();
    } catch (const boost::escaped_list_error &) {
        return false;
    }
    return true;
}

} // namespace

KinetPowerSupplyType KinetPowerSupplyType::of(const KinetPowerSupply &supply)
{
    KinetPowerSupplyType type;
    type.name = supply.typeName;
    type.portCount = supply.ports;
    type.protocolVersion = supply.protocol;
    type.chromasic = supply.protocolOption;
    return type;
}

// The reverse of of(): it writes the same four values back and leaves the rest of the supply
// alone.
void KinetPowerSupplyType::applyTo(KinetPowerSupply &supply) const
{
    supply.typeName = name;
    supply.ports = portCount;
    supply.protocol = protocolVersion;
    supply.protocolOption = chromasic;
}

KinetPowerSupplyLibrary::KinetPowerSupplyLibrary(const QString &listPath, QObject *parent)
    : QAbstractListModel(parent)
{
    // Must run before the file is opened, because the default path points into the compiled-in
    // resources.
    kinetLibraryInitResources();
    QFile file(listPath);
    if (file.open(QIODevice::ReadOnly))
        load(file);
}

// Replaces all rows, project types included, so addProjectTypes() has to be called again
// afterwards.
void KinetPowerSupplyLibrary::load(QIODevice &device)
{
    beginResetModel();
    m_types.clear();
    m_serialPrefixToRow.clear();
    m_nameKeyToRow.clear();
    m_listedCount = 0;
    QTextStream stream(&device);
    // readLine() returns a null string only at the end; an empty line is not null and does not
    // stop the loop.
    for (QString line = stream.readLine(); !line.isNull(); line = stream.readLine()) {
        if (line.startsWith(QLatin1String("//")))
            continue;
        QStringList fields;
        // A line the tokenizer cannot read is skipped like a short one.
        if (!kinetLibraryFields(line.trimmed(), fields) || fields.size() < 4)
            continue;
        KinetPowerSupplyType type;
        type.name = fields[0];
        // toUInt() yields 0 for text that is not a number, so such a line still becomes a type,
        // with 0 ports.
        type.portCount = fields[1].toUInt();
        type.protocolVersion = quint8(fields[2].toUInt());
        type.chromasic = fields[3].toUInt() != 0;
        std::set<quint32> prefixes;
        for (int i = 4; i < fields.size(); ++i) {
            const std::set<quint32> more = serialPrefixesOf(fields[i]);
            prefixes.insert(more.begin(), more.end());
        }
        const QString key = nameKey(type.name);
        // The first line with a given key wins. A later one is dropped before its prefixes are
        // stored, so they do not lead to the earlier type.
        if (m_nameKeyToRow.count(key))
            continue;
        const int row = int(m_types.size());
        m_types.push_back(type);
        // Here the last one wins: a prefix named by two types leads to the later row. The cast
        // loses nothing, as a prefix has four hex digits.
        for (const quint32 prefix : prefixes)
            m_serialPrefixToRow[quint16(prefix)] = row;
        m_nameKeyToRow[key] = row;
    }
    m_listedCount = int(m_types.size());
    endResetModel();
}

std::set<quint32> KinetPowerSupplyLibrary::serialPrefixesOf(const QString &field)
{
    static const QRegularExpression pattern(QStringLiteral("0x([0-9a-fA-F]{4,4})(?:-0x([0-9a-fA-F]{4,4}))?"));
    std::set<quint32> prefixes;
    const QRegularExpressionMatch match = pattern.match(field);
    if (!match.hasMatch())
        return prefixes;
    const quint32 first = match.captured(1).toUInt(nullptr, 16);
    const quint32 last = match.capturedLength(2) > 0 ? match.captured(2).toUInt(nullptr, 16) : first;
    // The range 0x0010-0x0012 gives 16, 17 and 18. The 32-bit counter lets a range end at 0xFFFF;
    // a 16-bit one would wrap to 0 and never stop.
    for (quint32 value = first; value <= last; ++value)
        prefixes.insert(value);
    return prefixes;
}

int KinetPowerSupplyLibrary::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_types.size());
}

QVariant KinetPowerSupplyLibrary::data(const QModelIndex &index, int role) const
{
    // An invalid index and a row out of range both end as a null type.
    const KinetPowerSupplyType *type = index.isValid() ? typeAt(index.row()) : nullptr;
    if (!type)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return type->name;
    case PortCountRole:
        return uint(type->portCount);
    case ProtocolVersionRole:
        return int(type->protocolVersion);
    case ChromasicRole:
        return type->chromasic;
    default:
        return QVariant();
    }
}

// Lets spellings that differ in case, spaces or punctuation meet: "Unit-60 A" and "unit 60a" both
// become "unit60a". Lower-casing must come first, since the pattern would remove capitals.
QString KinetPowerSupplyLibrary::nameKey(const QString &name)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]"));
    return name.toLower().remove(others);
}

QModelIndex KinetPowerSupplyLibrary::indexOfName(const QString &name) const
{
    const auto found = m_nameKeyToRow.find(nameKey(name));
    return found == m_nameKeyToRow.end() ? QModelIndex() : index(found->second, 0);
}

QModelIndex KinetPowerSupplyLibrary::indexOfSerialPrefix(quint16 prefix) const
{
    const auto found = m_serialPrefixToRow.find(prefix);
    return found == m_serialPrefixToRow.end() ? QModelIndex() : index(found->second, 0);
}

// The pointer goes stale when rows are added, removed or reloaded, so it should not be kept.
const KinetPowerSupplyType *KinetPowerSupplyLibrary::typeAt(int row) const
{
    return row >= 0 && row < int(m_types.size()) ? &m_types[size_t(row)] : nullptr;
}

// Leaves m_listedCount as it is, which is what marks the new row as a project type. No serial
// prefix is stored, as the type carries none.
void KinetPowerSupplyLibrary::addType(const KinetPowerSupplyType &type)
{
    const QString key = nameKey(type.name);
    if (m_nameKeyToRow.count(key))
        return;
    const int row = int(m_types.size());
    beginInsertRows(QModelIndex(), row, row);
    m_types.push_back(type);
    m_nameKeyToRow[key] = row;
    endInsertRows();
}

void KinetPowerSupplyLibrary::addProjectTypes()
{
    auto supplies = Archive::objects<KinetPowerSupply>(0);
    while (supplies.next())
        addType(KinetPowerSupplyType::of(*supplies.current()));
}

// Cuts the rows back to the listed ones. Only the name map needs pruning, because added types
// never enter the prefix map.
void KinetPowerSupplyLibrary::removeProjectTypes()
{
    if (int(m_types.size()) <= m_listedCount)
        return;
    beginRemoveRows(QModelIndex(), m_listedCount, int(m_types.size()) - 1);
    m_types.resize(size_t(m_listedCount));
    for (auto it = m_nameKeyToRow.begin(); it != m_nameKeyToRow.end();) {
        if (it->second >= m_listedCount)
            it = m_nameKeyToRow.erase(it);
        else
            ++it;
    }
    endRemoveRows();
}

KinetPowerSupplyLibrarySortProxy::KinetPowerSupplyLibrarySortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Keeps the order up to date when project types are added to or removed from the source model.
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

bool KinetPowerSupplyLibrarySortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return Tarnix::naturalCompare(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
}
