#pragma once

// The controller network messages: a 12-byte header (magic, big-endian total
// length and type code) and one payload layout per type. Builders fill a
// caller's buffer with exactly one message; readers look at a received one and
// answer false for a message of another type or one too short for what they
// read. Nothing here touches a socket.

#include "hardware/controller_network/net_records.h"
#include "hardware/dali/dali_frames.h"
#include "lx_engine/io_modules/io_m_rdm.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <set>

namespace NetMessage {

constexpr uint8_t MAGIC[4] = {0x93, 0x81, 0x7F, 0x5D};
constexpr int HEADER_SIZE = 12;
// Longest message a session stream may carry.
constexpr int MAX_STREAM_LENGTH = 10000;
// Datagrams are read into a buffer of this size.
constexpr int DATAGRAM_BUFFER_SIZE = 1056;

enum Type : uint16_t {
    RESULT = 1,
    ADDRESS_CONFIG = 2,
    SELECT = 6,
    FILE_BEGIN = 7,
    FILE_DATA = 8,
    FILE_ACK = 9,
    AUTH = 10,
    IDENTIFY = 11,
    IDENTITY = 12,
    TRANSFER_CANCEL = 14,
    CONFIG_REQUEST = 32,
    CONFIG_REPORT = 33,
    NETWORK_CONFIG = 34,
    CLOCK_SET = 35,
    LIVE_OUTPUT = 36,
    LOG = 37,
    DALI_REPLY = 41,
    DALI_COMMAND = 42,
    RDM = 43,
    RESTART = 48,
    FILE_REQUEST = 49,
    RESOURCE_LIST_REQUEST = 50,
    RESOURCE_LIST = 51,
    PROVISION = 58,
    CLOUD_STATUS = 59,
    USER_DATABASE = 62,
    REMOTE_SETTINGS = 63,
    REMOTE_SETTINGS_REQUEST = 64,
};

enum AuthSubType : uint8_t {
    AUTHENTICATION = 0,
    AUTH_LOGIN = 1,
    AUTH_LOGIN_RESULT = 2,
    AUTH_SET_PASSWORD = 3,
};

enum LogCode : uint8_t {
    LOG_STOP = 2,
    LOG_START = 5,
    LOG_CLEAR = 8,
    LOG_TEXT = 16,
};

enum RdmSubType : uint8_t {
    RDM_DISCOVERY = 0,
    RDM_DEVICE_FOUND = 1,
    RDM_IDENTIFY = 2,
    RDM_SET_START_ADDRESS = 3,
    RDM_SET_PERSONALITY = 4,
};

enum DaliReplySubType : uint8_t {
    DALI_FRAME_REPORT = 6,
};

enum UserDatabaseOperation : uint8_t {
    USER_ADD = 0,
    USER_REMOVE = 1,
    USER_CHANGE = 2,
    USER_SET_GUEST_GROUPS = 3,
};

// Field mask of a USER_DATABASE change.
enum UserDatabaseField : uint8_t {
    USER_FIELD_NAME = 0x1,
    USER_FIELD_GROUPS = 0x2,
    USER_FIELD_DIGEST = 0x4,
};

// Every fixed-length form the application sends.
enum class Form {
    ADDRESS_CONFIG,
    ADDRESS_CONFIG_WITH_LOGIN,
    SELECT,
    AUTH_LOGIN,
    AUTH_LOGIN_OLD,
    AUTH_LOGIN_ADDRESSED,
    AUTH_LOGIN_ADDRESSED_OLD,
    AUTH_SET_PASSWORD,
    IDENTIFY,
    TRANSFER_CANCEL,
    CONFIG_REQUEST,
    NETWORK_CONFIG,
    CLOCK_SET,
    CLOCK_SET_WITH_VALUE,
    LIVE_OUTPUT,
    LIVE_OUTPUT_STOP,
    LOG,
    RDM_DISCOVERY,
    RDM_IDENTIFY,
    RDM_SET_START_ADDRESS,
    RDM_SET_PERSONALITY,
    RESTART,
    FILE_REQUEST,
    RESOURCE_LIST_REQUEST,
    USER_DATABASE,
    USER_DATABASE_REMOVE,
    REMOTE_SETTINGS,
    REMOTE_SETTINGS_TYPE_ONLY,
    REMOTE_SETTINGS_REQUEST,
};

struct FormInfo
{
    Form form;
    uint16_t type;
    int length;
};

// Type code and length of a form.
const FormInfo &formInfo(Form form);

// Header fields; 0 for a buffer shorter than the header.
int messageLength(const QByteArray &message);
uint16_t messageType(const QByteArray &message);
// The magic and a non-zero type.
bool isValid(const QByteArray &message);
// A datagram is taken only whole: valid and exactly as long as its header says.
bool isAcceptableDatagram(const QByteArray &datagram);

// Size of a DALI command record by its kind, from the bytes it has; -1 when
// the record is cut short or longer than a command may carry.
int daliRecordSize(const uint8_t *record, int available);
constexpr int MAX_DALI_RECORD_SIZE = 519;
constexpr int LIVE_OUTPUT_RECORD_SIZE = 587;
constexpr int MAX_PROVISION_SIZE = 1040;
constexpr int USER_NAME_SIZE = 28;

// Builders: each replaces `out` with one whole message.
void buildEmpty(QByteArray &out, Form form); // IDENTIFY, TRANSFER_CANCEL, CONFIG_REQUEST, RESTART, RESOURCE_LIST_REQUEST, REMOTE_SETTINGS_REQUEST
void buildSelect(QByteArray &out, bool selected);
void buildFileBegin(QByteArray &out, uint8_t kind, uint64_t total, const char *data, int length);
void buildFileData(QByteArray &out, uint8_t kind, uint64_t offset, const char *data, int length);
// The same two forms with `length` data bytes left for the caller to write at
// the returned position, so that a file is read straight into its message.
char *beginFileBegin(QByteArray &out, uint8_t kind, uint64_t total, int length);
char *beginFileData(QByteArray &out, uint8_t kind, uint64_t offset, int length);
void buildFileRequest(QByteArray &out, uint8_t kind);
void buildAuthLogin(QByteArray &out, const QString &user, const LoginDigest &digest, bool oldFirmware);
void buildAddressedAuthLogin(QByteArray &out, const QString &user, const LoginDigest &digest, uint16_t deviceType,
                             const QString &serial, bool oldFirmware);
void buildSetPassword(QByteArray &out, const QString &user, const LoginDigest &digest, uint16_t deviceType,
                      const QString &serial);
// With a user (login digest given) the form that carries credentials.
void buildAddressConfig(QByteArray &out, uint16_t deviceType, const QString &serial, uint32_t flags, uint32_t address,
                        uint32_t netmask, uint32_t gateway, const LoginDigest *digest, const QString &user);
void buildNetworkConfig(QByteArray &out, const NodeNetworkConfig &config);
struct ClockFields
{
    uint8_t second = 0, minute = 0, hour = 0, weekday = 0, dayIndex = 0, monthIndex = 0, yearSince2000 = 0;
};
void buildClockSet(QByteArray &out, const ClockFields &clock, const uint32_t *optionalValue = nullptr);
void buildLiveOutput(QByteArray &out, const QUuid &project, const uint8_t *record);
void buildLiveOutputStop(QByteArray &out, const QUuid &project);
void buildLog(QByteArray &out, uint8_t code);
// Any record kind; false (out untouched) when the record is not whole.
bool buildDaliCommand(QByteArray &out, NodeBus bus, const uint8_t *record, int available);
void buildDaliFrame(QByteArray &out, NodeBus bus, uint32_t frameWord, uint8_t expectsAnswer, uint8_t tail);
// Kind 6: address type, address and command kind, then options and six value bytes.
void buildDaliQueuedCommand(QByteArray &out, NodeBus bus, uint8_t addressType, uint8_t address, uint8_t commandKind,
                            const std::array<uint8_t, 7> &value);
void buildRdmDiscovery(QByteArray &out, const Rdm::UniverseKey &universe, bool start);
void buildRdmIdentify(QByteArray &out, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device, bool on);
void buildRdmSetStartAddress(QByteArray &out, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device,
                             uint16_t address);
void buildRdmSetPersonality(QByteArray &out, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device,
                            uint16_t personality);
// False (out untouched) for a text longer than a node takes.
bool buildProvision(QByteArray &out, const QByteArray &text);
void buildUserAdd(QByteArray &out, const QString &name, uint32_t groups, const LoginDigest &digest);
void buildUserRemove(QByteArray &out, const QString &name);
void buildUserChange(QByteArray &out, const QString &name, uint8_t mask, const QString &newName, uint32_t groups,
                     const LoginDigest &digest);
void buildSetGuestGroups(QByteArray &out, uint32_t groups);
void buildRemoteSettings(QByteArray &out, uint8_t deviceType, const RemoteDeviceSettings &settings);

// Readers.
bool readResult(const QByteArray &message, uint32_t &requestType, int32_t &result);
bool readAuthentication(const QByteArray &message, uint32_t &groups, uint32_t &sessionKey);
bool readLoginResult(const QByteArray &message, uint32_t &groups);
bool readIdentity(const QByteArray &message, NodeIdentity &identity);
bool readConfigReport(const QByteArray &message, NodeConfig &config);
bool readLogText(const QByteArray &message, QByteArray &text);
bool readDaliReply(const QByteArray &message, Dali::BackwardsMessage &reply);
bool readRdmDeviceInfo(const QByteArray &message, Rdm::DeviceInfo &info);
// Adds the listed UUIDs not yet in `uuids`.
bool readResourceList(const QByteArray &message, std::set<QUuid> &uuids, bool &moreFollow);
bool readRemoteSettings(const QByteArray &message, RemoteDeviceSettings &settings);
bool readCloudStatus(const QByteArray &message, uint8_t &status);
// FILE_BEGIN (total) and FILE_DATA (offset) of a download; `data` points into
// `message`. One shorter than its fields reads as carrying no data.
bool readFileBlock(const QByteArray &message, uint8_t &kind, uint64_t &sizeOrOffset, const char *&data, int &length);
bool readFileAck(const QByteArray &message, int64_t &value);

} // namespace NetMessage
