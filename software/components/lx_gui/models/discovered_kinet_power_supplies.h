#pragma once

// The KiNET power supplies that answered a discovery on the chosen network
// interfaces, one row per supply, merged on the GUI thread from the records
// a worker thread posts.

#include "kinet/kinet_packets.h"
#include "tarnix_core/models/model_helper.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QString>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class KinetPowerSupplyLibrary;

namespace Tarnix {
class Thread;
}

struct DiscoveredKinetPowerSupply
{
    uint32_t address = 0;
    std::array<uint8_t, 6> mac{};
    uint64_t serial = 0;
    QString deviceText;
    QString name;
    QString typeName;
    uint8_t protocolVersion = 0;
    bool chromasic = false;
    std::map<uint32_t, uint32_t> portCounts;
    bool used = false;
};

// One record of a discovery, carried from the worker to the model; `run`
// tells the records of an earlier start apart, which the model drops.
class KinetDiscoveryEvent : public QEvent
{
public:
    KinetDiscoveryEvent(uint64_t run, const KinetDiscoveryRecord &record);
    uint64_t run;
    KinetDiscoveryRecord record;
};

// One interface of a discovery is done, cancelled or not.
class KinetDiscoveryStepComplete : public QEvent
{
public:
    explicit KinetDiscoveryStepComplete(uint64_t run);
    uint64_t run;
};

class DiscoveredKinetPowerSupplies : public QAbstractTableModel, public ModelHelper
{
    Q_OBJECT

public:
    enum KinetSupplyRole
    {
        TypeNameRole = Qt::UserRole + 1,
        PortCountRole,
        ProtocolVersionRole,
        ChromasicRole,
        AddressRole,
        SortRole,
    };

    static constexpr int FixedColumns = 4;
    // Ports of a supply are numbered by the byte of its port table.
    static constexpr uint32_t MaxPort = 255;

    explicit DiscoveredKinetPowerSupplies(const KinetPowerSupplyLibrary *library, uint32_t dbId = 0);
    ~DiscoveredKinetPowerSupplies() override;

    void start(const std::vector<int> &interfaces);
    void stop();
    bool isRunning() const;
    int currentInterface() const;
    static int progressTotal(int interfaceCount) { return interfaceCount * 100; }

    void clearUsedFlags();
    void refreshUsedFlags();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool event(QEvent *event) override;

    void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) override;

    static QString parseInfoText(const std::string &info);

    // Registered on first use, from either thread.
    static int recordEventType();
    static int stepCompleteEventType();

signals:
    void progress(int current, int total);

private:
    struct ByAddress;
    using Rows = boost::multi_index_container<
        DiscoveredKinetPowerSupply,
        boost::multi_index::indexed_by<
            boost::multi_index::random_access<>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByAddress>,
                                               boost::multi_index::member<DiscoveredKinetPowerSupply, uint32_t,
                                                                          &DiscoveredKinetPowerSupply::address>>>>;

    struct Worker;
    static void workerMain(void *argument);

    void joinWorker();
    void handleRecord(const KinetDiscoveryRecord &record);
    void addToPortCount(uint32_t address, uint32_t port, uint32_t amount, uint32_t &maximum);
    int rowOf(uint32_t address) const;
    bool isGreyed(const DiscoveredKinetPowerSupply &row) const;
    void setUsedFlags(bool fromProject);

    const KinetPowerSupplyLibrary *m_library;
    uint32_t m_dbId;
    Rows m_rows;
    uint32_t m_portColumnCount = 0;
    int m_stepCount = 0;
    int m_interfaceCount = 0;
    uint64_t m_run = 0;
    std::unique_ptr<Worker> m_worker;
};
