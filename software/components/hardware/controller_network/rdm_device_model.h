#pragma once

// The devices an RDM discovery found, as a table: identity, the fixture
// library's names, personality, footprint, start address and flags, with the
// personality and start address editable and sent back to the device.

#include "lx_engine/io_modules/io_m_rdm.h"
#include "lx_objects/fixture_model.h"

#include <QAbstractTableModel>

#include <vector>

// What the table needs of the fixture library.
class RdmNames
{
public:
    virtual ~RdmNames() = default;
    virtual FixtureModelSpec findRdmSpec(const RdmKey &rdm) const = 0;
    virtual QString rdmManufacturerName(const RdmKey &rdm) const = 0;
};

// Where the table sends edits; false when the request could not be sent.
class RdmDeviceWriter
{
public:
    virtual ~RdmDeviceWriter() = default;
    virtual bool setPersonality(const Rdm::DeviceInfo &device, uint8_t personality) = 0;
    virtual bool setStartAddress(const Rdm::DeviceInfo &device, uint16_t address) = 0;
};

// No meta-object of its own: its texts are translated in its base's context.
class RdmDeviceModel : public QAbstractTableModel
{
public:
    enum Column { DEVICE, MANUFACTURER, MODEL, PERSONALITY, FOOTPRINT, START_ADDRESS, FLAGS, COLUMN_COUNT };
    enum Role { DEVICE_ID_ROLE = 257, SORT_ROLE = 258, RDM_KEY_ROLE = 259, MODEL_KEY_ROLE = 260 };

    RdmDeviceModel(const RdmNames *names, RdmDeviceWriter *writer, QObject *parent = nullptr);

    void addDevice(const Rdm::DeviceInfo &device);
    void clear();
    const std::vector<Rdm::DeviceInfo> &devices() const { return m_devices; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    static RdmKey rdmKeyOf(const Rdm::DeviceInfo &device);
    // The position of a UID in the 48-bit UID space, in percent.
    static int progressOf(const Rdm::DeviceId &id);

private:
    QString displayText(const Rdm::DeviceInfo &device, int column) const;

    const RdmNames *m_names;
    RdmDeviceWriter *m_writer;
    std::vector<Rdm::DeviceInfo> m_devices;
};
