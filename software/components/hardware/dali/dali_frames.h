#pragma once

// DALI forward frames as the controllers carry them, the words of control
// devices, the key and pacing of queued commands, and the controllers'
// reports. Pure functions, usable from any thread.

#include <cstdint>

namespace Dali {

// A controller's report of one forward frame it put on its bus. Not answered
// with answer 4 means a garbled backward frame: several devices answered at once.
struct BackwardsMessage
{
    uint32_t frame = 0;
    uint8_t answer = 0;
    bool answered = false;
};

} // namespace Dali

// How a command names its devices; none only selects, with INITIALISE, the
// devices without a short address.
enum DaliAddressKind : uint32_t
{
    DALI_ADDRESS_NONE = 0,
    DALI_ADDRESS_SHORT = 1,
    DALI_ADDRESS_GROUP = 2,
    DALI_ADDRESS_BROADCAST = 3,
};

// Command numbers above the addressed opcodes 0-255: the special commands,
// each standing for its first frame byte.
enum DaliSpecialCommand : uint32_t
{
    DALI_TERMINATE = 256,
    DALI_DATA_TRANSFER_REGISTER = 257,
    DALI_INITIALISE = 258,
    DALI_RANDOMISE = 259,
    DALI_COMPARE = 260,
    DALI_WITHDRAW = 261,
    DALI_SEARCHADDRH = 264,
    DALI_SEARCHADDRM = 265,
    DALI_SEARCHADDRL = 266,
    DALI_PROGRAM_SHORT_ADDRESS = 267,
    DALI_VERIFY_SHORT_ADDRESS = 268,
    DALI_QUERY_SHORT_ADDRESS = 269,
    DALI_ENABLE_DEVICE_TYPE = 272,
    DALI_DATA_TRANSFER_REGISTER_1 = 273,
    DALI_DATA_TRANSFER_REGISTER_2 = 274,
};

// The address byte of a forward frame, its selector bit clear. A kind other
// than short, group or broadcast is a broken invariant.
uint8_t daliAddressByte(uint32_t kind, uint8_t address);

// The 16-bit frame in bits 0-15 and, in byte 4, whether the device answers
// with a backward frame. Kinds and commands outside the tables are broken
// invariants.
uint64_t daliForwardFrame(uint32_t kind, uint32_t address, uint32_t command, uint32_t parameter);
inline uint32_t daliFrameWord(uint64_t frame)
{
    return uint32_t(frame);
}
inline bool daliFrameExpectsAnswer(uint64_t frame)
{
    return ((frame >> 32) & 0xFF) != 0;
}

// The 24-bit frame of a control-device instance command.
uint32_t daliDeviceWord(uint32_t word, uint32_t kind, uint8_t address, uint8_t opcode);

// The options byte of a queued command: the fade code (16 for none) and the mode.
uint8_t daliCommandOptions(uint8_t fade, uint8_t mode);

// The node controller keeps the latest command per key.
struct DaliCommandKey
{
    uint32_t addressType = 0;
    uint8_t address = 0;
    uint8_t commandKind = 0;

    bool operator<(const DaliCommandKey &o) const
    {
        if (addressType != o.addressType)
            return addressType < o.addressType;
        if (address != o.address)
            return address < o.address;
        return commandKind < o.commandKind;
    }
    bool operator==(const DaliCommandKey &o) const
    {
        return addressType == o.addressType && address == o.address && commandKind == o.commandKind;
    }
};

// Milliseconds a controller needs to send one queued command of the key's kind.
int daliCommandDuration(const DaliCommandKey &key);
