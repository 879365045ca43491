/*
 * Runs a KiNET discovery on a worker thread and turns the answers into table rows. start() hands
 * the interface list to workerMain(), which posts one event per record and one per finished
 * interface. event() takes them on the model's own thread, so the rows need no lock. Events carry
 * their run number, and those of an earlier run are dropped. A SUPPLY record adds a row; port
 * records for a known address then fill its counts, and the table grows columns up to the highest
 * port met.
 */
#include "lx_gui/models/discovered_kinet_power_supplies.h"

#include "kinet/kinet_api.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "tarnix_core/util/thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>

#include <atomic>

namespace {

// One discovery at a time per process: start clears it, stop sets it, the
// worker reads it before each interface and while it listens.
std::atomic<int> s_cancel{0};

QColor paletteColour(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(group, role);
}

} // namespace

KinetDiscoveryEvent::KinetDiscoveryEvent(uint64_t run, const KinetDiscoveryRecord &record)
    : QEvent(QEvent::Type(DiscoveredKinetPowerSupplies::recordEventType())), run(run), record(record)
{
}

KinetDiscoveryStepComplete::KinetDiscoveryStepComplete(uint64_t run)
    : QEvent(QEvent::Type(DiscoveredKinetPowerSupplies::stepCompleteEventType())), run(run)
{
}

// What one run needs, filled in before the thread starts and left unchanged afterwards, so the
// worker and the model can both read the interface list without a lock.
struct DiscoveredKinetPowerSupplies::Worker
{
    DiscoveredKinetPowerSupplies *receiver = nullptr;
    uint64_t run = 0;
    std::vector<int> interfaces;
    Tarnix::Thread thread;
};

int DiscoveredKinetPowerSupplies::recordEventType()
{
    // The initialisation of a local static is thread-safe, so the worker and the GUI thread get
    // the same number whichever asks first.
    static const int type = QEvent::registerEventType();
    return type;
}

int DiscoveredKinetPowerSupplies::stepCompleteEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

DiscoveredKinetPowerSupplies::DiscoveredKinetPowerSupplies(const KinetPowerSupplyLibrary *library, uint32_t dbId)
    : m_library(library), m_dbId(dbId)
{
}

DiscoveredKinetPowerSupplies::~DiscoveredKinetPowerSupplies()
{
    // A quit must not sit out the remaining listening windows.
    stop();
    // The worker posts to this object through a raw pointer, so it has to be finished before the
    // members go.
    joinWorker();
}

void DiscoveredKinetPowerSupplies::joinWorker()
{
    if (m_worker)
        m_worker->thread.stop();
    // Freed only after the thread was stopped, because workerMain() reads the interface list
    // through a raw pointer to this object.
    m_worker.reset();
}

void DiscoveredKinetPowerSupplies::workerMain(void *argument)
{
    auto *worker = static_cast<Worker *>(argument);
    const uint64_t run = worker->run;
    DiscoveredKinetPowerSupplies *receiver = worker->receiver;
    // Called for each record that discover() delivers, on the worker's side. postEvent() may be
    // used from any thread and takes ownership of the event, so nothing is deleted here.
    const auto post = [receiver, run](const KinetDiscoveryRecord &record) {
        // A stop that came just before the call began would be forgotten by it.
        if (s_cancel.load() != 0)
            KiNETAPI::stop();
        QCoreApplication::postEvent(receiver, new KinetDiscoveryEvent(run, record));
    };
    for (const int interface : worker->interfaces) {
        if (s_cancel.load() == 0)
            KiNETAPI::discover(interface, post);
        // Posted for a skipped interface too, so after a stop the progress still runs up to its
        // total.
        QCoreApplication::postEvent(receiver, new KinetDiscoveryStepComplete(run));
    }
}

void DiscoveredKinetPowerSupplies::start(const std::vector<int> &interfaces)
{
    // The old run ends at its next wait, and whatever it still posted is
    // dropped by its run number.
    if (m_worker) {
        stop();
        // The join has to come before s_cancel is cleared below; otherwise the old worker could
        // see the cleared flag and carry on with its next interface.
        joinWorker();
    }
    m_stepCount = 0;
    m_interfaceCount = int(interfaces.size());
    // From here on, events still queued from the previous run no longer match and cannot add rows
    // to the emptied table.
    ++m_run;
    s_cancel.exchange(0);
    beginResetModel();
    m_rows.clear();
    m_portColumnCount = 0;
    endResetModel();
    emit progress(0, progressTotal(m_interfaceCount));

    m_worker = std::make_unique<Worker>();
    m_worker->receiver = this;
    m_worker->run = m_run;
    m_worker->interfaces = interfaces;
    m_worker->thread.start(&DiscoveredKinetPowerSupplies::workerMain, m_worker.get(), "Thread", 3);
}

void DiscoveredKinetPowerSupplies::stop()
{
    // The flag is set before the running call is ended, so the worker finds it when it reaches the
    // next interface. Nothing waits here; joinWorker() does that.
    s_cancel.exchange(1);
    if (KiNETAPI::isRunning())
        KiNETAPI::stop();
}

bool DiscoveredKinetPowerSupplies::isRunning() const
{
    return m_worker && m_worker->thread.isRunning();
}

int DiscoveredKinetPowerSupplies::currentInterface() const
{
    if (!isRunning())
        return -1;
    // The step count advances as the step events are handled, so this follows the model's progress
    // and may lag slightly behind the worker. It gives -1 once all steps are counted.
    const std::vector<int> interfaces = m_worker->interfaces;
    return m_stepCount >= 0 && m_stepCount < int(interfaces.size()) ? interfaces[size_t(m_stepCount)] : -1;
}

int DiscoveredKinetPowerSupplies::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DiscoveredKinetPowerSupplies::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FixedColumns + int(m_portColumnCount);
}

// A supply that is in use, or whose ports are not known, is drawn in the disabled colour and,
// through flags(), can't be selected.
bool DiscoveredKinetPowerSupplies::isGreyed(const DiscoveredKinetPowerSupply &row) const
{
    return row.used || row.portCounts.empty();
}

QVariant DiscoveredKinetPowerSupplies::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const DiscoveredKinetPowerSupply &row = m_rows[size_t(index.row())];
    const int column = index.column();
    const bool portColumn = column >= FixedColumns && column < FixedColumns + int(m_portColumnCount);
    // Port 1 sits in column 4, right after the fixed columns. For columns 0 to 2 the subtraction
    // wraps to a huge number, so the value is used only where portColumn holds.
    const uint32_t port = uint32_t(column - 3);
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return row.typeName.isEmpty() ? row.deviceText : row.typeName;
        case 1:
            return row.name;
        case 2:
            return QString::asprintf("%d.%d.%d.%d", int(row.address >> 24), int((row.address >> 16) & 0xFF),
                                     int((row.address >> 8) & 0xFF), int(row.address & 0xFF));
        case 3:
            return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", row.mac[0], row.mac[1], row.mac[2], row.mac[3],
                                     row.mac[4], row.mac[5]);
        default:
            if (portColumn) {
                // A port the supply has but where nothing was found shows 0, while a port it does
                // not have stays empty and gets the disabled background.
                const auto found = row.portCounts.find(port);
                if (found != row.portCounts.end())
                    return uint(found->second);
            }
            return {};
        }
    case Qt::ForegroundRole:
        return paletteColour(isGreyed(row) ? QPalette::Disabled : QPalette::Active, QPalette::Text);
    case Qt::BackgroundRole:
        if (portColumn && row.portCounts.find(port) == row.portCounts.end())
            return paletteColour(QPalette::Disabled, QPalette::Base);
        return {};
    case TypeNameRole:
        return row.typeName.isEmpty() ? row.deviceText : row.typeName;
    case PortCountRole:
        if (row.portCounts.empty())
            return 0;
        // The map is ordered by port number, so this is the highest port and not the number of
        // entries: ports 1, 2 and 5 give 5.
        return uint(row.portCounts.rbegin()->first);
    case ProtocolVersionRole:
        return int(row.protocolVersion);
    case ChromasicRole:
        return row.chromasic;
    case AddressRole:
        return uint(row.address);
    case SortRole:
        // Sorted as a number, an address ending in 9 comes before one ending in 10; as text it
        // would come after.
        if (column == 2)
            return uint(row.address);
        if (column == 3) {
            // The six bytes are packed with the first one highest, so a MAC ending in 01:02 after
            // four zero bytes becomes 258, and numeric order equals byte order.
            qulonglong mac = 0;
            for (const uint8_t byte : row.mac)
                mac = (mac << 8) | byte;
            return mac;
        }
        return data(index, Qt::DisplayRole);
    default:
        return {};
    }
}

QVariant DiscoveredKinetPowerSupplies::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("Type");
    case 1:
        return tr("Name");
    case 2:
        return tr("IP Address");
    case 3:
        return tr("MAC Address");
    default:
        if (section >= FixedColumns && section < FixedColumns + int(m_portColumnCount))
            return tr("Port %1").arg(section - 3);
        return {};
    }
}

Qt::ItemFlags DiscoveredKinetPowerSupplies::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()) ||
        isGreyed(m_rows[size_t(index.row())]))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool DiscoveredKinetPowerSupplies::event(QEvent *event)
{
    if (event->type() == recordEventType()) {
        const auto *e = static_cast<KinetDiscoveryEvent *>(event);
        // Stale events still count as handled, so the base class does not see them.
        if (e->run != m_run)
            return true;
        // Each interface is worth 100 steps. With three interfaces the total is 300, and a
        // progress record of 40 during the second one reports 140.
        if (e->record.kind == Kinet::PROGRESS)
            emit progress(m_stepCount * 100 + int(e->record.id), progressTotal(m_interfaceCount));
        else
            handleRecord(e->record);
        return true;
    }
    if (event->type() == stepCompleteEventType()) {
        if (static_cast<KinetDiscoveryStepComplete *>(event)->run != m_run)
            return true;
        ++m_stepCount;
        emit progress(m_stepCount * 100, progressTotal(m_interfaceCount));
        return true;
    }
    return QAbstractTableModel::event(event);
}

int DiscoveredKinetPowerSupplies::rowOf(uint32_t address) const
{
    const auto &byAddress = m_rows.get<ByAddress>();
    const auto found = byAddress.find(address);
    if (found == byAddress.end())
        return -1;
    // The address index finds the entry, and project<0> turns it into a position in the
    // random-access index, which is the row number.
    return int(m_rows.project<0>(found) - m_rows.begin());
}

void DiscoveredKinetPowerSupplies::handleRecord(const KinetDiscoveryRecord &record)
{
    // Highest port this record brings in. The columns are grown once, after the switch, when the
    // row data is already in place.
    uint32_t maximum = 0;
    switch (record.kind) {
    case Kinet::SUPPLY: {
        DiscoveredKinetPowerSupply row;
        row.address = record.address;
        row.mac = record.mac;
        row.serial = record.wideValue;
        row.protocolVersion = uint8_t(record.id & 0xFF);
        row.deviceText = parseInfoText(record.firstText);
        row.name = QString::fromStdString(record.secondText);
        row.used = UsageTracker::isKinetPowerSupplyUsed(row.address, m_dbId);
        if (m_library) {
            // The type is looked up by bits 16 to 31 of the serial: 0x12345678 gives 0x1234. With
            // no library or no match, the type name stays empty and data() shows the device text
            // instead.
            const QModelIndex type = m_library->indexOfSerialPrefix(quint16((row.serial >> 16) & 0xFFFF));
            if (type.isValid()) {
                row.typeName = type.data(KinetPowerSupplyLibrary::NameRole).toString();
                row.chromasic = type.data(KinetPowerSupplyLibrary::ChromasicRole).toBool();
                const uint32_t ports =
                    std::min<uint32_t>(type.data(KinetPowerSupplyLibrary::PortCountRole).toUInt(), MaxPort);
                // Known ports start at 0, so they show up as present before any value record
                // arrives.
                for (uint32_t port = 1; port <= ports; ++port)
                    row.portCounts.emplace(port, 0);
                maximum = std::max(maximum, ports);
            }
        }
        // The address is the unique key, so a supply that answers again, perhaps on a second
        // interface, keeps its first row and the counts gathered there.
        if (rowOf(row.address) < 0) {
            const int at = int(m_rows.size());
            beginInsertRows(QModelIndex(), at, at);
            m_rows.push_back(std::move(row));
            endInsertRows();
        }
        break;
    }
    case Kinet::PORTS: {
        // Records for an address without a row are ignored; the SUPPLY record has to come first.
        const int at = rowOf(record.address);
        if (at < 0)
            break;
        uint32_t highest = 0;
        m_rows.modify(m_rows.begin() + at, [&](DiscoveredKinetPowerSupply &row) {
            for (const auto &port : record.ports) {
                // Sets the count back to 0 even when the port was already counted; ports not named
                // keep theirs.
                row.portCounts[port.first] = 0;
                highest = std::max<uint32_t>(highest, port.first);
            }
        });
        maximum = std::max(maximum, highest);
        // Only columns that already exist are reported: with 4 port columns and a highest port of
        // 6, columns 4 to 7. The rest are announced by the column insertion below.
        if (m_portColumnCount != 0 && highest != 0)
            emit dataChanged(index(at, 4), index(at, int(std::min(highest, m_portColumnCount)) + 3));
        break;
    }
    case Kinet::VALUE_32:
    case Kinet::VALUE_64:
    case Kinet::VALUE_48:
        // Each of these records counts as one item on its port, whereas VALUE_SUM brings a whole
        // amount.
        addToPortCount(record.address, record.id, 1, maximum);
        break;
    case Kinet::VALUE_SUM:
        addToPortCount(record.address, record.id, record.value, maximum);
        break;
    default:
        break;
    }
    if (maximum > m_portColumnCount) {
        // Port p is column p + 3. Growing from 2 to 6 ports inserts columns 6 to 9. Columns never
        // shrink within a run; only start() resets them.
        beginInsertColumns(QModelIndex(), int(m_portColumnCount) + 4, int(maximum) + 3);
        m_portColumnCount = maximum;
        endInsertColumns();
    }
}

void DiscoveredKinetPowerSupplies::addToPortCount(uint32_t address, uint32_t port, uint32_t amount,
                                                  uint32_t &maximum)
{
    // Any host may answer: a port outside the range a port table can name
    // would make the table grow without bound.
    if (port < 1 || port > MaxPort)
        return;
    const int at = rowOf(address);
    if (at < 0)
        return;
    // Entries of the container are const and change only through modify(). The address key stays
    // untouched, so the entry keeps its place.
    m_rows.modify(m_rows.begin() + at,
                  [&](DiscoveredKinetPowerSupply &row) { row.portCounts[port] += amount; });
    maximum = std::max(maximum, port);
    if (port <= m_portColumnCount)
        emit dataChanged(index(at, int(port) + 3), index(at, int(port) + 3));
}

void DiscoveredKinetPowerSupplies::setUsedFlags(bool fromProject)
{
    // Changed rows are collected first and reported together, so views hear nothing about rows
    // whose flag stayed the same.
    bitvector changed;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const bool used = fromProject && UsageTracker::isKinetPowerSupplyUsed(m_rows[i].address, m_dbId);
        if (used != m_rows[i].used) {
            m_rows.modify(m_rows.begin() + std::ptrdiff_t(i), [used](DiscoveredKinetPowerSupply &row) { row.used = used; });
            changed.setBit(uint32_t(i), true);
        }
    }
    emitRowsChanged(this, changed);
}

void DiscoveredKinetPowerSupplies::clearUsedFlags()
{
    setUsedFlags(false);
}

void DiscoveredKinetPowerSupplies::refreshUsedFlags()
{
    setUsedFlags(true);
}

void DiscoveredKinetPowerSupplies::emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // An empty role list tells views that any role may have changed, which is needed because the
    // used flag affects both colour and item flags.
    emit dataChanged(topLeft, bottomRight, {});
}

// Returns the text after "D:", so "M:x D:Panel #:7 R:2" gives "Panel". The "R:" part may be
// missing; text without the other three marks gives an empty string.
QString DiscoveredKinetPowerSupplies::parseInfoText(const std::string &info)
{
    static const QRegularExpression pattern(QStringLiteral("M:(.+)\\sD:(.+)\\s#:((?:.(?!R:))*)(?:\\sR:(.+))?"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(info), 0);
    return match.hasMatch() ? match.captured(2) : QString();
}

