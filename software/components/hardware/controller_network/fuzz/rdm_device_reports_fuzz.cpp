// The device reports of one RDM search as the controller sends them, through
// the device table that lists them: every cell in every role, and edits of
// personality and start address as a user might type them.
//
// The input is a run of chunks: a length byte, then that many bytes of one
// message. Reports carry the names the table looks up under their keys.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/rdm_device_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class Names : public RdmNames
{
public:
    FixtureModelSpec findRdmSpec(const RdmKey &rdm) const override
    {
        FixtureModelSpec spec;
        if (rdm.rdmModelId & 1) {
            spec.key = FixtureModelKey(7, rdm.rdmModelId, rdm.personality);
            spec.name = QStringLiteral("Wash");
            spec.legacy = rdm.personality & 1;
        }
        return spec;
    }
    QString rdmManufacturerName(const RdmKey &rdm) const override
    {
        return rdm.estaId & 1 ? QStringLiteral("Maker") : QString();
    }
};

class Writer : public RdmDeviceWriter
{
public:
    bool setPersonality(const Rdm::DeviceInfo &, uint8_t personality) override
    {
        // The table never asks for one the device does not have.
        if (personality == 0)
            std::abort();
        return true;
    }
    bool setStartAddress(const Rdm::DeviceInfo &, uint16_t address) override
    {
        if (address < 1 || address > 512)
            std::abort();
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Names names;
    Writer writer;
    RdmDeviceModel model(&names, &writer);
    size_t at = 0;
    while (at < size && model.rowCount() < 256) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        const QByteArray message(reinterpret_cast<const char *>(data + at + 1), int(length));
        at += 1 + length;
        Rdm::DeviceInfo device;
        if (NetMessage::readRdmDeviceInfo(message, device))
            model.addDevice(device);
    }
    for (int row = 0; row <= model.rowCount(); ++row) {
        for (int column = 0; column <= model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            model.flags(index);
            for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), 257, 258, 259, 260})
                model.data(index, role);
        }
        // Edits taken from the reports' own bytes.
        const uint8_t pick = data[size_t(row) % size];
        model.setData(model.index(row, RdmDeviceModel::START_ADDRESS), uint(pick) * 3u, Qt::EditRole);
        model.setData(model.index(row, RdmDeviceModel::PERSONALITY),
                      QVariant::fromValue(RdmPersonality{uint8_t(pick % 5), 4}), Qt::EditRole);
    }
    return 0;
}
