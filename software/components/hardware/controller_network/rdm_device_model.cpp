/*
 * Presents discovered RDM devices as table rows and passes edits of two columns on to the devices.
 * Rows are appended by addDevice() and live in one vector, whose order is the row order. data()
 * serves display text, edit values, sort values and lookup keys from a row, asking the fixture
 * library for names at each call. setData() checks an edit, hands it to the writer and stores it
 * only when the request was sent, so the order is check, send, store, notify.
 */
#include "hardware/controller_network/rdm_device_model.h"

#include <QStringList>

// Neither pointer is owned, so both objects must outlive the model. Either may be null: without
// names the table shows numeric ids, and without a writer setData() refuses every edit.
RdmDeviceModel::RdmDeviceModel(const RdmNames *names, RdmDeviceWriter *writer, QObject *parent)
    : QAbstractTableModel(parent), m_names(names), m_writer(writer)
{
    registerRdmMetaTypes();
}

// Appends without looking for duplicates, so adding a device twice gives two rows. The vector must
// change between the begin and end calls, or attached views lose track of the rows.
void RdmDeviceModel::addDevice(const Rdm::DeviceInfo &device)
{
    const int row = int(m_devices.size());
    beginInsertRows(QModelIndex(), row, row);
    m_devices.push_back(device);
    endInsertRows();
}

void RdmDeviceModel::clear()
{
    beginResetModel();
    m_devices.clear();
    endResetModel();
}

int RdmDeviceModel::rowCount(const QModelIndex &) const
{
    return int(m_devices.size());
}

int RdmDeviceModel::columnCount(const QModelIndex &) const
{
    return COLUMN_COUNT;
}

QVariant RdmDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The empty answer for the vertical header also suppresses the row numbers Qt would show by
    // default.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case DEVICE:
        return tr("Device");
    case MANUFACTURER:
        return tr("Manufacturer");
    case MODEL:
        return tr("Model");
    case PERSONALITY:
        return tr("Personality");
    case FOOTPRINT:
        return tr("Footprint");
    case START_ADDRESS:
        return tr("Start Address");
    case FLAGS:
        return tr("Flags");
    default:
        return QVariant();
    }
}

Qt::ItemFlags RdmDeviceModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!index.isValid() || index.row() >= int(m_devices.size()))
        return f;
    const Rdm::DeviceInfo &d = m_devices[size_t(index.row())];
    // A device with a single personality offers nothing to choose, so that cell stays read-only;
    // the start address can be edited on any device.
    if ((index.column() == PERSONALITY && d.personalityCount > 1) || index.column() == START_ADDRESS)
        f |= Qt::ItemIsEditable;
    return f;
}

// The current personality is part of the key, so an accepted personality edit changes what the
// library is asked for.
RdmKey RdmDeviceModel::rdmKeyOf(const Rdm::DeviceInfo &device)
{
    RdmKey key;
    key.estaId = device.id.manufacturer;
    key.rdmModelId = device.modelId;
    key.personality = device.currentPersonality;
    return key;
}

int RdmDeviceModel::progressOf(const Rdm::DeviceId &id)
{
    // The manufacturer forms the upper 16 bits of the 48-bit UID and the device the lower 32.
    // Manufacturer 0x8000 with device 0 gives 50, and the highest UID gives 100. Multiplying by
    // 100 first keeps the precision and still fits into 64 bits.
    const uint64_t position = (uint64_t(id.manufacturer) << 32) + id.device;
    return int(position * 100 / ((uint64_t(1) << 48) - 1));
}

QString RdmDeviceModel::displayText(const Rdm::DeviceInfo &d, int column) const
{
    const RdmKey key = rdmKeyOf(d);
    switch (column) {
    case DEVICE: {
        // Eight hex digits with leading zeros, then the sub-device in decimal unless it is 0:
        // device 0x1a2b with sub-device 3 reads "00001a2b:3".
        QString text = QStringLiteral("%1").arg(d.id.device, 8, 16, QLatin1Char('0'));
        if (d.id.subDevice != 0)
            text += QLatin1Char(':') + QString::number(d.id.subDevice);
        return text;
    }
    case MANUFACTURER: {
        const QString name = m_names ? m_names->rdmManufacturerName(key) : QString();
        if (!name.isEmpty())
            return name;
        return tr("Unknown (id: 0x%1)").arg(d.id.manufacturer, 4, 16, QLatin1Char('0'));
    }
    case MODEL: {
        const FixtureModelSpec spec = m_names ? m_names->findRdmSpec(key) : FixtureModelSpec();
        if (spec.key.isValid())
            return spec.legacy ? spec.name + QLatin1String(FixtureModelSpec::LEGACY_SUFFIX) : spec.name;
        return tr("Unknown (id: 0x%2)").arg(d.modelId, 4, 16, QLatin1Char('0'));
    }
    case PERSONALITY:
        return QString::number(d.currentPersonality);
    case FOOTPRINT:
        // A footprint above the 512 channels of a universe is left blank, and a start address
        // above 512 shows as a dash. The sort and edit roles still return the raw numbers.
        return d.footprint <= 512 ? QString::number(d.footprint) : QString();
    case START_ADDRESS:
        return d.startAddress < 513 ? QString::number(d.startAddress) : QStringLiteral("-");
    case FLAGS: {
        QStringList words;
        if (d.flags & Rdm::DeviceInfo::FLAG_PROXY)
            words << tr("Proxy");
        if (d.flags & Rdm::DeviceInfo::FLAG_SUB_DEVICES)
            words << tr("Sub devices");
        if (d.flags & Rdm::DeviceInfo::FLAG_PROXIED)
            words << tr("Proxied");
        return words.join(QStringLiteral(", "));
    }
    default:
        return QString();
    }
}

QVariant RdmDeviceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_devices.size()) || index.column() >= COLUMN_COUNT)
        return QVariant();
    const Rdm::DeviceInfo &d = m_devices[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == PERSONALITY)
            return int(d.currentPersonality);
        return displayText(d, column);
    case Qt::EditRole:
        // The count travels with the current value so that an editor knows the range to offer;
        // setData() reads back only the current value.
        if (column == PERSONALITY)
            return QVariant::fromValue(RdmPersonality{d.currentPersonality, d.personalityCount});
        if (column == START_ADDRESS)
            return uint(d.startAddress);
        return QVariant();
    case DEVICE_ID_ROLE:
        return QVariant::fromValue(d.id);
    case SORT_ROLE:
        // Numeric columns sort by number, since as text "10" would come before "9". The device
        // column puts the sub-device below the device id, so device 2 with sub-device 1 becomes
        // 131073 and sorts right after device 2 itself.
        switch (column) {
        case DEVICE:
            return qulonglong(uint64_t(d.id.device) << 16 | d.id.subDevice);
        case PERSONALITY:
            return uint(d.currentPersonality);
        case FOOTPRINT:
            return uint(d.footprint);
        case START_ADDRESS:
            return uint(d.startAddress);
        case FLAGS:
            return uint(d.flags);
        default:
            return displayText(d, column);
        }
    case RDM_KEY_ROLE:
        return QVariant::fromValue(rdmKeyOf(d));
    case MODEL_KEY_ROLE:
        return QVariant::fromValue(m_names ? m_names->findRdmSpec(rdmKeyOf(d)).key : FixtureModelKey());
    default:
        return QVariant();
    }
}

// True means the request went out and the row was updated. An unchanged value returns false and
// sends nothing.
bool RdmDeviceModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(m_devices.size()))
        return false;
    Rdm::DeviceInfo &d = m_devices[size_t(index.row())];
    if (index.column() == PERSONALITY) {
        if (!value.canConvert<RdmPersonality>())
            return false;
        const uint8_t personality = value.value<RdmPersonality>().current;
        // The device would refuse one it does not have, and the table would
        // show what it never took.
        if (personality == d.currentPersonality || personality < 1 || personality > d.personalityCount)
            return false;
        // The device's answer is not awaited, but a request that could not be sent keeps
        // the old value.
        if (!m_writer || !m_writer->setPersonality(d, personality))
            return false;
        d.currentPersonality = personality;
    } else if (index.column() == START_ADDRESS) {
        // Only a channel of the universe: a wider number must not wrap onto one.
        bool ok = false;
        const uint number = value.toUInt(&ok);
        if (!ok || number < 1 || number > 512)
            return false;
        // Narrowed only after the range check: 65537 cut to 16 bits would be 1, a valid channel.
        const uint16_t address = uint16_t(number);
        if (address == d.startAddress)
            return false;
        // The writer receives the row with its old address still in place, the new one beside it.
        if (!m_writer || !m_writer->setStartAddress(d, address))
            return false;
        d.startAddress = address;
    } else {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}
