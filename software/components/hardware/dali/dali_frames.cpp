#include "hardware/dali/dali_frames.h"

#include "tarnix_core/util/debug.h"

namespace {

bool expectsAnswer(uint32_t command)
{
    return (command >= 144 && command <= 196) || (command >= 241 && command <= 253) || command == DALI_COMPARE ||
           command == DALI_VERIFY_SHORT_ADDRESS || command == DALI_QUERY_SHORT_ADDRESS;
}

// Commands whose scene or group number may come in the parameter instead.
bool takesNumberParameter(uint32_t command)
{
    return command == 16 || (command >= 64 && command <= 112) || command == 176;
}

uint8_t specialSecondByte(uint32_t kind, uint32_t address, uint32_t command, uint8_t parameter)
{
    switch (command) {
    case DALI_DATA_TRANSFER_REGISTER:
    case DALI_SEARCHADDRH:
    case DALI_SEARCHADDRM:
    case DALI_SEARCHADDRL:
        return parameter;
    case DALI_INITIALISE:
        switch (kind) {
        case DALI_ADDRESS_NONE:
            return 0xFF;
        case DALI_ADDRESS_BROADCAST:
            return 0x00;
        case DALI_ADDRESS_SHORT:
            return uint8_t(((address & 0x3F) << 1) | 1);
        default:
            Tarnix::abortWithError("Incorrect address type for Initialise command.", __LINE__, __FILE__);
        }
    case DALI_PROGRAM_SHORT_ADDRESS:
        // 255 is MASK: the device gives up its short address.
        if (parameter == 255)
            return 0xFF;
        return uint8_t(((parameter & 0x3F) << 1) | 1);
    case DALI_VERIFY_SHORT_ADDRESS:
        return uint8_t(((parameter & 0x3F) << 1) | 1);
    default:
        return 0;
    }
}

} // namespace

uint8_t daliAddressByte(uint32_t kind, uint8_t address)
{
    switch (kind) {
    case DALI_ADDRESS_SHORT:
        return uint8_t((address & 0x3F) << 1);
    case DALI_ADDRESS_GROUP:
        return uint8_t(0x80 | ((address & 0x0F) << 1));
    case DALI_ADDRESS_BROADCAST:
        return 254;
    default:
        Tarnix::abortWithError("Unsupported DALI AddressType.", __LINE__, __FILE__);
    }
}

uint64_t daliForwardFrame(uint32_t kind, uint32_t address, uint32_t command, uint32_t parameter)
{
    const uint8_t param = uint8_t(parameter);
    uint32_t frame = 0;
    if (command <= 128 || (command >= 144 && command <= 196)) {
        frame = (uint32_t(daliAddressByte(kind, uint8_t(address)) | 1) << 8) | command;
        if (takesNumberParameter(command))
            frame += param & 0x0F;
    } else if (command >= 224 && command <= 253) {
        frame = (uint32_t(daliAddressByte(kind, uint8_t(address)) | 1) << 8) | command;
    } else if (command >= DALI_TERMINATE && command <= DALI_QUERY_SHORT_ADDRESS) {
        const uint32_t first = 0xA1 + 2 * (command - DALI_TERMINATE);
        frame = (first << 8) | specialSecondByte(kind, address, command, param);
    } else if (command >= DALI_ENABLE_DEVICE_TYPE && command <= DALI_DATA_TRANSFER_REGISTER_2) {
        const uint32_t first = 0xC1 + 2 * (command - DALI_ENABLE_DEVICE_TYPE);
        frame = (first << 8) | param;
    } else {
        Tarnix::abortWithError("Unsupported DALI Command.", __LINE__, __FILE__);
    }
    return uint64_t(frame) | (uint64_t(expectsAnswer(command) ? 1 : 0) << 32);
}

uint32_t daliDeviceWord(uint32_t word, uint32_t kind, uint8_t address, uint8_t opcode)
{
    return (word << 17) | (uint32_t(daliAddressByte(kind, address)) << 9) | 0x300 | opcode;
}

uint8_t daliCommandOptions(uint8_t fade, uint8_t mode)
{
    return uint8_t((fade == 255 ? 16 : fade) | (mode << 6));
}

int daliCommandDuration(const DaliCommandKey &key)
{
    switch (key.commandKind) {
    case 7:
        return 320;
    case 8:
        return 220;
    case 9:
        return 360;
    default:
        return 30;
    }
}
