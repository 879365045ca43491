#include "storage_prep/platform/fake_atecc_bus.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace storage_prep {

namespace {

constexpr uint8_t kWordAddressCommand = 0x03;
constexpr uint8_t kOpcodeRead = 0x02;
constexpr uint8_t kZoneData = 0x02;
constexpr uint8_t kReadLong = 0x80; // param1 bit 7: 32 bytes instead of 4
constexpr uint8_t kStatusWakeOk = 0x11;
constexpr uint8_t kStatusParseError = 0x03;
constexpr uint8_t kStatusCrcError = 0xFF;
// Times the chip needs before it answers: the wake delay and the Read command's
// execution time.
constexpr uint32_t kWakeDelayMicroseconds = 1500;
constexpr uint32_t kReadExecutionMicroseconds = 1000;

} // namespace

FakeAteccBus::FakeAteccBus() = default;

uint16_t FakeAteccBus::crc16(const uint8_t *data, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        for (uint8_t mask = 0x01; mask != 0; mask = static_cast<uint8_t>(mask << 1)) {
            const bool dataBit = (data[i] & mask) != 0;
            const bool crcBit = (crc >> 15) != 0;
            crc = static_cast<uint16_t>(crc << 1);
            if (dataBit != crcBit) {
                crc ^= 0x8005;
            }
        }
    }
    return crc;
}

void FakeAteccBus::setDataBlock(uint8_t slot, uint8_t block, const Block &data)
{
    const uint16_t key = static_cast<uint16_t>(slot << 8 | block);
    for (auto &[k, stored] : m_blocks) {
        if (k == key) {
            stored = data;
            return;
        }
    }
    m_blocks.emplace_back(key, data);
}

bool FakeAteccBus::fail(int error)
{
    m_lastError = std::strerror(error);
    return false;
}

bool FakeAteccBus::selectAddress(uint16_t address)
{
    m_events.push_back({Operation::Select, address, {}, 0});
    m_selected = address;
    return true;
}

bool FakeAteccBus::write(const uint8_t *data, size_t length)
{
    m_events.push_back({Operation::Write, m_selected, std::vector<uint8_t>(data, data + length), 0});
    if (m_selected == 0 && length == 1 && data[0] == 0x00) {
        // Holding the data line low for a byte wakes the chip, but no one
        // acknowledges address 0.
        m_awake = true;
        answer({0x04, kStatusWakeOk}, kWakeDelayMicroseconds);
        return fail(EREMOTEIO);
    }
    if (m_selected != kAddress || !m_awake) {
        return fail(EREMOTEIO);
    }
    execute(data, length);
    return true;
}

bool FakeAteccBus::transferRead(uint16_t address, uint8_t *data, size_t length)
{
    Event event{Operation::TransferRead, address, {}, static_cast<uint32_t>(length)};
    const bool wakeReply = m_reply.size() == 4 && m_reply[1] == kStatusWakeOk;
    if ((wakeReply && m_failure == Failure::WakeReply) || (!wakeReply && m_failure == Failure::Response)) {
        m_events.push_back(std::move(event));
        return fail(EIO);
    }
    if (address != kAddress || !m_awake || m_reply.empty() || m_waitedSinceRequest < m_replyReadyAfter) {
        m_events.push_back(std::move(event));
        return fail(EREMOTEIO);
    }
    // Past the end of its packet the chip leaves the bus high.
    std::fill(data, data + length, 0xFF);
    std::copy_n(m_reply.begin(), std::min(length, m_reply.size()), data);
    event.bytes.assign(data, data + length);
    m_events.push_back(std::move(event));
    m_reply.clear();
    return true;
}

bool FakeAteccBus::transferWrite(uint16_t address, const uint8_t *data, size_t length)
{
    m_events.push_back({Operation::TransferWrite, address, std::vector<uint8_t>(data, data + length), 0});
    if (m_failure == Failure::Request) {
        return fail(EIO);
    }
    if (address != kAddress || !m_awake) {
        return fail(EREMOTEIO);
    }
    execute(data, length);
    return true;
}

void FakeAteccBus::waitMicroseconds(uint32_t microseconds)
{
    m_events.push_back({Operation::Wait, 0, {}, microseconds});
    m_waitedSinceRequest += microseconds;
}

void FakeAteccBus::answer(std::vector<uint8_t> packet, uint32_t readyAfterMicroseconds)
{
    if (packet.size() > 2) {
        packet[0] = static_cast<uint8_t>(packet.size());
        const uint16_t crc = crc16(packet.data(), packet.size() - 2);
        packet[packet.size() - 2] = static_cast<uint8_t>(crc & 0xFF);
        packet[packet.size() - 1] = static_cast<uint8_t>(crc >> 8);
    } else {
        // A bare status: append its CRC.
        packet[0] = 4;
        packet.resize(4);
        const uint16_t crc = crc16(packet.data(), 2);
        packet[2] = static_cast<uint8_t>(crc & 0xFF);
        packet[3] = static_cast<uint8_t>(crc >> 8);
    }
    m_reply = std::move(packet);
    m_waitedSinceRequest = 0;
    m_replyReadyAfter = readyAfterMicroseconds;
}

void FakeAteccBus::answerStatus(uint8_t status)
{
    answer({0x04, status}, kReadExecutionMicroseconds);
}

void FakeAteccBus::execute(const uint8_t *packet, size_t length)
{
    // word address, count, opcode, param1, param2 (2), CRC (2)
    if (length < 8 || packet[0] != kWordAddressCommand || packet[1] != length - 1) {
        answerStatus(kStatusParseError);
        return;
    }
    const uint8_t *command = packet + 1;
    const size_t count = length - 1;
    const uint16_t crc = crc16(command, count - 2);
    if (command[count - 2] != (crc & 0xFF) || command[count - 1] != (crc >> 8)) {
        answerStatus(kStatusCrcError);
        return;
    }
    const uint8_t opcode = command[1];
    const uint8_t param1 = command[2];
    const uint16_t param2 = static_cast<uint16_t>(command[3] | command[4] << 8);
    if (opcode != kOpcodeRead || (param1 & 0x03) != kZoneData || (param1 & kReadLong) == 0) {
        answerStatus(kStatusParseError);
        return;
    }
    const uint8_t slot = static_cast<uint8_t>((param2 >> 3) & 0x0F);
    const uint8_t block = static_cast<uint8_t>(param2 >> 8);
    Block data{};
    for (const auto &[key, stored] : m_blocks) {
        if (key == (slot << 8 | block)) {
            data = stored;
        }
    }
    std::vector<uint8_t> reply(1 + kBlockSize + 2);
    std::copy(data.begin(), data.end(), reply.begin() + 1);
    answer(std::move(reply), kReadExecutionMicroseconds);
}

std::unique_ptr<I2cBus> openFakeAteccBus(const std::string &blockFile)
{
    std::ifstream in(blockFile, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    FakeAteccBus::Block block{};
    in.read(reinterpret_cast<char *>(block.data()), block.size());
    auto bus = std::make_unique<FakeAteccBus>();
    bus->setDataBlock(5, 0, block);
    return bus;
}

} // namespace storage_prep
