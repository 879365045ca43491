// The discovery table as a person sees it: a table view over the model with
// one supply the project already uses, greyed and not selectable.

#include "lx_gui/models/discovered_kinet_power_supplies.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/tests/usage_test_support.h"
#include "lx_gui/kinet/kinet_power_supply_library.h"

#include "widgets_test_support.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// The database behind the usage records comes from the base class. The library is a member because
// the model is given a pointer to it, so it has to live as long as a test's model does.
class DiscoveredSuppliesTable : public UsageTestSupport::UsageDatabase
{
protected:
    void SetUp() override
    {
        // Comes first because the table view and the palette colours need a running application.
        WidgetsTestSupport::application();
        UsageTestSupport::UsageDatabase::SetUp();
    }
    KinetPowerSupplyLibrary library;
};

// Hands one record to the model as a discovery event. sendEvent() runs the handler before it
// returns, so there is no event loop to spin before looking at the rows.
void deliver(DiscoveredKinetPowerSupplies &model, const KinetDiscoveryRecord &record)
{
    KinetDiscoveryEvent event(0, record);
    QCoreApplication::sendEvent(&model, &event);
}

KinetDiscoveryRecord supply(uint32_t address, uint64_t serial, const char *name, uint8_t last)
{
    KinetDiscoveryRecord r;
    r.kind = 1;
    r.address = address;
    r.id = 2;
    r.wideValue = serial;
    r.mac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, last};
    r.firstText = "M:Maker D:Box #:1";
    r.secondText = name;
    return r;
}

} // namespace

TEST_F(DiscoveredSuppliesTable, UsedRowIsGreyAndNotSelectable)
{
    // Uses the address of the second supply, "Stage", which makes row 1 the one already in use.
    committed([&] { UsageTracker::setKinetPowerSupplyIdentity(0x0A010204, 3, true, db); });
    DiscoveredKinetPowerSupplies model(&library, db);
    deliver(model, supply(0x0A010203, 0x30000000, "Lobby", 0x5e));
    deliver(model, supply(0x0A010204, 0x62000000, "Stage", 0x5f));
    deliver(model, supply(0x0A010205, 0x12340000, "Unknown", 0x60));
    // A follow-up record, tied to "Lobby" by the same address and id. "Unknown" gets no such
    // record and stays the port-less row.
    KinetDiscoveryRecord count;
    count.kind = 4;
    count.address = 0x0A010203;
    count.id = 2;
    count.value = 170;
    deliver(model, count);

    QTableView view;
    view.setModel(&model);
    view.resize(900, 220);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view.show();
    // Selecting everything leaves out rows whose items refuse selection, so this tests the model's
    // flags.
    view.selectAll();
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1) << "the used and the port-less rows cannot be selected";
    EXPECT_EQ(selected.front().row(), 0);
    // Cleared before rendering, so the picture shows the rows' own text colours instead of the
    // selection's.
    view.clearSelection();
    EXPECT_EQ(model.columnCount(), 4 + 16);

    QImage image(view.size(), QImage::Format_ARGB32);
    view.render(&image);
    const QByteArray folder = qgetenv("TIRNEL_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/discovery_table.png"));
    EXPECT_EQ(model.index(1, 1).data(Qt::ForegroundRole).value<QColor>(),
              view.palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_EQ(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(),
              view.palette().color(QPalette::Active, QPalette::Text));
}
