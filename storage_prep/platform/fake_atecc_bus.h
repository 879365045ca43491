#pragma once

#include "storage_prep/platform/i2c_bus.h"

#include <array>
#include <vector>

namespace storage_prep {

// A crypto chip on an I2C bus, answering like the real one: it wakes on a
// pulse, answers the wake with its 4-byte status, checks each command's
// CRC-16 and answers a Read of the data zone with count, 32 bytes and CRC.
// It keeps replies back until the bus master has waited long enough, and it
// records every bus operation so that tests can check the exchange.
class FakeAteccBus : public I2cBus
{
public:
    static constexpr uint16_t kAddress = 0x64;
    static constexpr size_t kBlockSize = 32;
    using Block = std::array<uint8_t, kBlockSize>;

    enum class Operation
    {
        Select,
        Write,
        TransferRead,
        TransferWrite,
        Wait
    };
    struct Event
    {
        Operation operation;
        uint16_t address;           // Select, TransferRead, TransferWrite
        std::vector<uint8_t> bytes; // Write, TransferWrite; TransferRead: what was answered
        uint32_t length;            // TransferRead: bytes asked for; Wait: microseconds
    };

    // Which transfer answers with an I/O error.
    enum class Failure
    {
        None,
        WakeReply,
        Request,
        Response
    };

    FakeAteccBus();

    // Slot `slot`, block `block` of the data zone (all other blocks are zero).
    void setDataBlock(uint8_t slot, uint8_t block, const Block &data);
    void failAt(Failure failure) { m_failure = failure; }
    const std::vector<Event> &events() const { return m_events; }

    bool selectAddress(uint16_t address) override;
    bool write(const uint8_t *data, size_t length) override;
    bool transferRead(uint16_t address, uint8_t *data, size_t length) override;
    bool transferWrite(uint16_t address, const uint8_t *data, size_t length) override;
    void waitMicroseconds(uint32_t microseconds) override;
    std::string lastError() const override { return m_lastError; }

    // The chip's CRC-16 (polynomial 0x8005, data bits least significant first).
    static uint16_t crc16(const uint8_t *data, size_t length);

private:
    bool fail(int error);
    void answer(std::vector<uint8_t> packet, uint32_t readyAfterMicroseconds);
    void answerStatus(uint8_t status);
    void execute(const uint8_t *packet, size_t length);

    std::vector<Event> m_events;
    std::vector<std::pair<uint16_t, Block>> m_blocks; // (slot << 8 | block, data)
    std::vector<uint8_t> m_reply;
    uint16_t m_selected = 0;
    bool m_awake = false;
    uint32_t m_waitedSinceRequest = 0;
    uint32_t m_replyReadyAfter = 0;
    Failure m_failure = Failure::None;
    std::string m_lastError;
};

// The chip for a test build of the tool: slot 5, block 0 holds the contents of
// `blockFile` (zero-padded to 32 bytes); null when the file does not exist,
// like a bus device that cannot be opened.
std::unique_ptr<I2cBus> openFakeAteccBus(const std::string &blockFile);

} // namespace storage_prep
