#include "hardware/controller_network/dali_ballast_model.h"

namespace {

uint64_t bit(int address)
{
    return uint64_t(1) << address;
}

} // namespace

DaliBallastModel::DaliBallastModel(QObject *parent) : QAbstractListModel(parent) {}

const std::vector<uint64_t> &DaliBallastModel::rows() const
{
    if (!m_rows) {
        std::vector<uint64_t> rows;
        const uint64_t both = m_presentSet | m_clashSet;
        for (int a = 0; a < ADDRESS_COUNT; ++a)
            if (both & bit(a))
                rows.push_back(uint64_t(a));
        m_rows = std::move(rows);
    }
    return *m_rows;
}

int DaliBallastModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows().size());
}

QVariant DaliBallastModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= rows().size())
        return QVariant();
    const uint64_t address = rows()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(address + 1);
    case AddressRole:
        return QVariant::fromValue<qulonglong>(address);
    case ClashRole:
        return (m_clashSet & bit(int(address))) != 0;
    default:
        return QVariant();
    }
}

void DaliBallastModel::setState(int address, int32_t state)
{
    if (!valid(address))
        return;
    beginResetModel();
    m_entries[size_t(address)].state = state;
    if (state == Present)
        m_presentSet |= bit(address);
    else if (state == Clash)
        m_clashSet |= bit(address);
    m_rows.reset();
    endResetModel();
    emit ballastsChanged();
}

void DaliBallastModel::setRandomByte(int address, int index, uint8_t value)
{
    if (valid(address) && index >= 0 && index < 3)
        m_entries[size_t(address)].randomAddress[size_t(index)] = value;
}

void DaliBallastModel::setRandomAddress(int address, uint8_t l, uint8_t m, uint8_t h)
{
    if (valid(address))
        m_entries[size_t(address)].randomAddress = {{h, m, l}};
}

uint32_t DaliBallastModel::randomAddress(int address) const
{
    if (!valid(address))
        return NO_RANDOM_ADDRESS;
    const auto &r = m_entries[size_t(address)].randomAddress;
    return uint32_t(r[0]) << 16 | uint32_t(r[1]) << 8 | r[2];
}

void DaliBallastModel::clearSets(int address)
{
    beginResetModel();
    if (address == -1) {
        m_presentSet = 0;
        m_clashSet = 0;
    } else if (valid(address)) {
        m_presentSet &= ~bit(address);
        m_clashSet &= ~bit(address);
    }
    m_rows.reset();
    emit ballastsChanged();
    endResetModel();
}

void DaliBallastModel::clearAll()
{
    beginResetModel();
    m_entries.fill(Entry());
    m_presentSet = 0;
    m_clashSet = 0;
    m_rows.reset();
    endResetModel();
    emit ballastsChanged();
}

void DaliBallastModel::moveEntry(int from, int to)
{
    if (!valid(from) || !valid(to))
        return;
    beginResetModel();
    Entry &target = m_entries[size_t(to)];
    Entry &source = m_entries[size_t(from)];
    target.randomAddress = source.randomAddress;
    target.state = Present;
    m_presentSet |= bit(to);
    source.randomAddress = Entry().randomAddress;
    source.state = Absent;
    m_presentSet &= ~bit(from);
    m_rows.reset();
    endResetModel();
    emit ballastsChanged();
}

void DaliBallastModel::swapRandomAddresses(int a, int b)
{
    if (valid(a) && valid(b))
        std::swap(m_entries[size_t(a)].randomAddress, m_entries[size_t(b)].randomAddress);
}

void DaliBallastModel::clearGroups()
{
    m_groups.fill(Groups());
}

void DaliBallastModel::addGroupBits(int address, uint16_t bits)
{
    if (!valid(address))
        return;
    m_groups[size_t(address)].mask |= bits;
    m_groups[size_t(address)].known = true;
}

int DaliBallastModel::firstAbsentAddress() const
{
    for (int a = 0; a < ADDRESS_COUNT; ++a)
        if (m_entries[size_t(a)].state == Absent)
            return a;
    return -1;
}

bool DaliBallastModel::hasPresentBallast() const
{
    for (const Entry &e : m_entries)
        if (e.state == Present)
            return true;
    return false;
}
