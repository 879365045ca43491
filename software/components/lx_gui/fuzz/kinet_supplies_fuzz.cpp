// A discovery's replies as the supply table takes them: datagrams, each
// with a two-byte length and a byte naming one of four senders in front,
// read into records and merged into the table, whose every cell, role and
// header is then asked for. The table must keep to the ports a port table
// can name.

#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "lx_gui/models/discovered_kinet_power_supplies.h"

#include "lx_engine/appengine/usage_records.h"
#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct KinetSuppliesSetup
{
    int argc = 1;
    char name[24] = "kinet_supplies_fuzz";
    char *argv[2] = {name, nullptr};
    // The table colours its greyed rows from the application palette, as in the program.
    QGuiApplication app{argc, argv};
    KinetPowerSupplyLibrary library;
    uint32_t db = 0;

    KinetSuppliesSetup()
    {
        (void)LxObjects::registrationCount();
        if (library.rowCount() == 0)
            abort();
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(db);
        using UsageTracker::KinetPowerSupplyUsage;
        UsageTracker::ensureUsageRecord<KinetPowerSupplyUsage>(UsageTracker::UsageArray, KinetPowerSupplyUsage::Kind, db);
        edit.commit();
    }
};

KinetSuppliesSetup &kinetSuppliesSetup()
{
    static KinetSuppliesSetup setup;
    return setup;
}

void touch(const QAbstractItemModel &model)
{
    const int columns = model.columnCount();
    if (columns > DiscoveredKinetPowerSupplies::FixedColumns + int(DiscoveredKinetPowerSupplies::MaxPort))
        abort();
    for (int column = 0; column <= columns; ++column) {
        model.headerData(column, Qt::Horizontal, Qt::DisplayRole);
        for (int row = 0; row <= model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, column);
            model.flags(index);
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::ForegroundRole), int(Qt::UserRole)})
                model.data(index, role);
            for (int role = DiscoveredKinetPowerSupplies::TypeNameRole; role <= DiscoveredKinetPowerSupplies::SortRole;
                 ++role)
                model.data(index, role);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    KinetSuppliesSetup &setup = kinetSuppliesSetup();
    static const uint32_t senders[4] = {0x0A000002, 0x0A000003, 0xC0A80105, 0x0A000001};
    const uint32_t ownAddress = 0x0A000001;
    DiscoveredKinetPowerSupplies model(&setup.library, setup.db);
    size_t at = 0;
    while (size - at >= 3) {
        const size_t length = size_t(data[at]) << 8 | data[at + 1];
        const uint32_t sender = senders[data[at + 2] & 3];
        at += 3;
        if (length > size - at || length > size_t(Kinet::BUFFER_SIZE))
            break;
        std::vector<uint8_t> datagram(data + at, data + at + length);
        at += length;
        std::vector<KinetDiscoveryRecord> records;
        Kinet::readReply(datagram.data(), int32_t(datagram.size()), sender, ownAddress, records);
        for (const KinetDiscoveryRecord &record : records) {
            KinetDiscoveryEvent event(0, record);
            QCoreApplication::sendEvent(&model, &event);
        }
    }
    touch(model);
    return 0;
}
