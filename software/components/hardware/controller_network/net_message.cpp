#include "hardware/controller_network/net_message.h"

#include <algorithm>
#include <cstring>

bool NodeConfig::operator==(const NodeConfig &o) const
{
    return flags == o.flags && patchCapacity == o.patchCapacity && opaqueWordA == o.opaqueWordA &&
           opaqueByteA == o.opaqueByteA && opaqueByteB == o.opaqueByteB && utcOffsetMinutes == o.utcOffsetMinutes &&
           clockSeconds == o.clockSeconds && gateway == o.gateway && logLevel == o.logLevel &&
           extraSetting == o.extraSetting && sntpServer == o.sntpServer && sntpInterval == o.sntpInterval &&
           dnsServer1 == o.dnsServer1 && dnsServer2 == o.dnsServer2 && uuid == o.uuid && name == o.name &&
           opaqueValueA == o.opaqueValueA && opaqueWordB == o.opaqueWordB && guestGroups == o.guestGroups &&
           opaqueValueB == o.opaqueValueB && buses == o.buses && users == o.users;
}

bool NodeNetworkConfig::operator==(const NodeNetworkConfig &o) const
{
    return flags == o.flags && address == o.address && netmask == o.netmask && gateway == o.gateway &&
           logLevel == o.logLevel && extraSetting == o.extraSetting && sntpServer == o.sntpServer &&
           sntpInterval == o.sntpInterval && httpPort == o.httpPort && httpsPort == o.httpsPort &&
           dnsServer1 == o.dnsServer1 && dnsServer2 == o.dnsServer2 && reservedA == o.reservedA &&
           reservedB == o.reservedB;
}

namespace NetMessage {

namespace {

const FormInfo FORMS[] = {
    {Form::ADDRESS_CONFIG, ADDRESS_CONFIG, 46},
    {Form::ADDRESS_CONFIG_WITH_LOGIN, ADDRESS_CONFIG, 106},
    {Form::SELECT, SELECT, 13},
    {Form::AUTH_LOGIN, AUTH, 73},
    {Form::AUTH_LOGIN_OLD, AUTH, 45},
    {Form::AUTH_LOGIN_ADDRESSED, AUTH, 91},
    {Form::AUTH_LOGIN_ADDRESSED_OLD, AUTH, 63},
    {Form::AUTH_SET_PASSWORD, AUTH, 91},
    {Form::IDENTIFY, IDENTIFY, 12},
    {Form::TRANSFER_CANCEL, TRANSFER_CANCEL, 12},
    {Form::CONFIG_REQUEST, CONFIG_REQUEST, 12},
    {Form::NETWORK_CONFIG, NETWORK_CONFIG, 57},
    {Form::CLOCK_SET, CLOCK_SET, 19},
    {Form::CLOCK_SET_WITH_VALUE, CLOCK_SET, 23},
    {Form::LIVE_OUTPUT, LIVE_OUTPUT, 615},
    {Form::LIVE_OUTPUT_STOP, LIVE_OUTPUT, 30},
    {Form::LOG, LOG, 13},
    {Form::RDM_DISCOVERY, RDM, 20},
    {Form::RDM_IDENTIFY, RDM, 28},
    {Form::RDM_SET_START_ADDRESS, RDM, 29},
    {Form::RDM_SET_PERSONALITY, RDM, 29},
    {Form::RESTART, RESTART, 12},
    {Form::FILE_REQUEST, FILE_REQUEST, 13},
    {Form::RESOURCE_LIST_REQUEST, RESOURCE_LIST_REQUEST, 12},
    {Form::USER_DATABASE, USER_DATABASE, 106},
    {Form::USER_DATABASE_REMOVE, USER_DATABASE, 42},
    {Form::REMOTE_SETTINGS, REMOTE_SETTINGS, 20},
    {Form::REMOTE_SETTINGS_TYPE_ONLY, REMOTE_SETTINGS, 13},
    {Form::REMOTE_SETTINGS_REQUEST, REMOTE_SETTINGS_REQUEST, 12},
};

// Minimum lengths of the incoming forms, for what their readers look at.
constexpr int RESULT_LENGTH = 20;
constexpr int AUTHENTICATION_LENGTH = 21;
constexpr int LOGIN_RESULT_LENGTH = 17;
constexpr int IDENTITY_LENGTH = 42;
constexpr int IDENTITY_WITH_REVISION_LENGTH = 44;
constexpr int CONFIG_REPORT_FIXED_LENGTH = 231;
constexpr int CONFIG_USER_SIZE = 32;
constexpr int DALI_REPLY_LENGTH = 20;
constexpr int RDM_DEVICE_LENGTH = 37;
constexpr int RESOURCE_LIST_FIXED_LENGTH = 14;
constexpr int REMOTE_SETTINGS_LENGTH = 20;
constexpr int CLOUD_STATUS_LENGTH = 13;
constexpr int FILE_HEADER_LENGTH = 24;

void put8(QByteArray &b, int at, uint8_t v)
{
    b[at] = char(v);
}

void put16(QByteArray &b, int at, uint16_t v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void put32(QByteArray &b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}

void put64(QByteArray &b, int at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = char(v >> (56 - 8 * i));
}

// A C string copy that stops at the field's width: a text as long as the
// field is not terminated.
void putText(QByteArray &b, int at, const QByteArray &text, int width)
{
    const int n = int(qstrnlen(text.constData(), uint(std::min<qsizetype>(text.size(), width))));
    std::memcpy(b.data() + at, text.constData(), size_t(n));
}

void putBytes(QByteArray &b, int at, const void *data, int length)
{
    if (length > 0)
        std::memcpy(b.data() + at, data, size_t(length));
}

void putUuid(QByteArray &b, int at, const QUuid &uuid)
{
    const QByteArray bytes = uuid.toRfc4122();
    putBytes(b, at, bytes.constData(), bytes.size());
}

// Sizes `out` to the message, zeroed, and writes its header.
void begin(QByteArray &out, uint16_t type, int length)
{
    out.resize(length);
    std::memset(out.data(), 0, size_t(length));
    std::memcpy(out.data(), MAGIC, 4);
    put16(out, 6, uint16_t(length));
    put16(out, 8, type);
}

void begin(QByteArray &out, Form form)
{
    const FormInfo &info = formInfo(form);
    begin(out, info.type, info.length);
}

void putUniverse(QByteArray &out, const Rdm::UniverseKey &universe)
{
    put16(out, 13, universe.kind);
    put32(out, 15, universe.payload());
}

void putDevice(QByteArray &out, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device)
{
    putUniverse(out, universe);
    put16(out, 19, device.manufacturer);
    put16(out, 21, device.subDevice);
    put32(out, 23, device.device);
}

void putUserRecord(QByteArray &out, UserDatabaseOperation operation, uint8_t mask)
{
    put8(out, 12, operation);
    put8(out, 13, mask);
}

const uint8_t *bytes(const QByteArray &m)
{
    return reinterpret_cast<const uint8_t *>(m.constData());
}

uint16_t get16(const QByteArray &m, int at)
{
    const uint8_t *p = bytes(m) + at;
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t get32(const QByteArray &m, int at)
{
    const uint8_t *p = bytes(m) + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t get64(const QByteArray &m, int at)
{
    return uint64_t(get32(m, at)) << 32 | get32(m, at + 4);
}

uint8_t get8(const QByteArray &m, int at)
{
    return bytes(m)[at];
}

// The text of a NUL-terminated field, never read past the field.
QByteArray getText(const QByteArray &m, int at, int width)
{
    const char *p = m.constData() + at;
    return QByteArray(p, int(qstrnlen(p, uint(width))));
}

// The part of the buffer that the header vouches for: both the header's
// length and the bytes present bound what a reader may look at.
int usable(const QByteArray &m)
{
    return std::min<int>(messageLength(m), m.size());
}

// A message of this type (and sub-type at byte 12, when given) with at least
// `length` usable bytes.
bool isForm(const QByteArray &m, uint16_t type, int length, int subType = -1)
{
    if (!isValid(m) || messageType(m) != type || usable(m) < std::max(length, HEADER_SIZE + (subType >= 0 ? 1 : 0)))
        return false;
    return subType < 0 || get8(m, 12) == subType;
}

} // namespace

const FormInfo &formInfo(Form form)
{
    for (const FormInfo &info : FORMS) {
        if (info.form == form)
            return info;
    }
    return FORMS[0];
}

int messageLength(const QByteArray &message)
{
    return message.size() < HEADER_SIZE ? 0 : get16(message, 6);
}

uint16_t messageType(const QByteArray &message)
{
    return message.size() < HEADER_SIZE ? 0 : get16(message, 8);
}

bool isValid(const QByteArray &message)
{
    return message.size() >= HEADER_SIZE && std::memcmp(message.constData(), MAGIC, 4) == 0 &&
           messageType(message) != 0;
}

bool isAcceptableDatagram(const QByteArray &datagram)
{
    return !datagram.isEmpty() && isValid(datagram) && datagram.size() == messageLength(datagram);
}

int daliRecordSize(const uint8_t *record, int available)
{
    if (available < 1)
        return -1;
    int size;
    const uint8_t kind = record[0];
    switch (kind) {
    case 0:
        size = available < 2 ? -1 : record[1] + 2;
        break;
    case 1:
        size = 3;
        break;
    case 2:
        size = 1;
        break;
    case 3:
        size = 517;
        break;
    case 4:
        size = 2;
        break;
    case 5:
        size = 7;
        break;
    case 6:
        size = 11;
        break;
    case 7:
        size = 180;
        break;
    case 8:
        size = 51;
        break;
    case 9:
        size = available < 7 ? -1 : ((record[5] << 8 | record[6]) & 0x3FF) + 7;
        break;
    case 10:
        size = available < 7 ? -1 : (record[5] << 8 | record[6]) + 8;
        break;
    case 12:
        size = 10;
        break;
    case 13:
        size = 5;
        break;
    case 15:
        size = 13;
        break;
    default:
        size = kind >= 16 ? 1 : 7;
        break;
    }
    if (size < 0 || size > available || size > MAX_DALI_RECORD_SIZE)
        return -1;
    return size;
}

void buildEmpty(QByteArray &out, Form form)
{
    begin(out, form);
}

void buildSelect(QByteArray &out, bool selected)
{
    begin(out, Form::SELECT);
    put8(out, 12, selected ? 1 : 0);
}

namespace {

char *beginFileBlock(QByteArray &out, uint16_t type, uint8_t kind, uint64_t value, int length)
{
    length = std::max(0, length);
    const int total = FILE_HEADER_LENGTH + length;
    // The data area is the caller's to fill: only the header is cleared.
    out.resize(total);
    std::memset(out.data(), 0, FILE_HEADER_LENGTH);
    std::memcpy(out.data(), MAGIC, 4);
    put16(out, 6, uint16_t(total));
    put16(out, 8, type);
    put8(out, 12, kind);
    put64(out, 16, value);
    return out.data() + FILE_HEADER_LENGTH;
}

void buildFileBlock(QByteArray &out, uint16_t type, uint8_t kind, uint64_t value, const char *data, int length)
{
    char *at = beginFileBlock(out, type, kind, value, length);
    if (length > 0)
        std::memcpy(at, data, size_t(length));
}

} // namespace

char *beginFileBegin(QByteArray &out, uint8_t kind, uint64_t total, int length)
{
    return beginFileBlock(out, FILE_BEGIN, kind, total, length);
}

char *beginFileData(QByteArray &out, uint8_t kind, uint64_t offset, int length)
{
    return beginFileBlock(out, FILE_DATA, kind, offset, length);
}

void buildFileBegin(QByteArray &out, uint8_t kind, uint64_t total, const char *data, int length)
{
    buildFileBlock(out, FILE_BEGIN, kind, total, data, length);
}

void buildFileData(QByteArray &out, uint8_t kind, uint64_t offset, const char *data, int length)
{
    buildFileBlock(out, FILE_DATA, kind, offset, data, length);
}

void buildFileRequest(QByteArray &out, uint8_t kind)
{
    begin(out, Form::FILE_REQUEST);
    put8(out, 12, kind);
}

void buildAuthLogin(QByteArray &out, const QString &user, const LoginDigest &digest, bool oldFirmware)
{
    begin(out, oldFirmware ? Form::AUTH_LOGIN_OLD : Form::AUTH_LOGIN);
    put8(out, 12, AUTH_LOGIN);
    if (oldFirmware) {
        putBytes(out, 13, digest.data(), 32);
        return;
    }
    putText(out, 13, user.toUtf8(), USER_NAME_SIZE);
    putBytes(out, 41, digest.data(), 32);
}

namespace {

void putAddressedNode(QByteArray &out, int at, uint16_t deviceType, const QString &serial)
{
    put16(out, at, deviceType);
    putText(out, at + 2, serial.toLocal8Bit(), 15);
}

} // namespace

void buildAddressedAuthLogin(QByteArray &out, const QString &user, const LoginDigest &digest, uint16_t deviceType,
                             const QString &serial, bool oldFirmware)
{
    begin(out, oldFirmware ? Form::AUTH_LOGIN_ADDRESSED_OLD : Form::AUTH_LOGIN_ADDRESSED);
    put8(out, 12, AUTH_LOGIN);
    if (oldFirmware) {
        putBytes(out, 13, digest.data(), 32);
        putAddressedNode(out, 45, deviceType, serial);
        return;
    }
    putText(out, 13, user.toUtf8(), USER_NAME_SIZE);
    putBytes(out, 41, digest.data(), 32);
    putAddressedNode(out, 73, deviceType, serial);
}

void buildSetPassword(QByteArray &out, const QString &user, const LoginDigest &digest, uint16_t deviceType,
                      const QString &serial)
{
    begin(out, Form::AUTH_SET_PASSWORD);
    put8(out, 12, AUTH_SET_PASSWORD);
    putText(out, 13, user.toUtf8(), USER_NAME_SIZE);
    putBytes(out, 41, digest.data(), 32);
    putAddressedNode(out, 73, deviceType, serial);
}

void buildAddressConfig(QByteArray &out, uint16_t deviceType, const QString &serial, uint32_t flags, uint32_t address,
                        uint32_t netmask, uint32_t gateway, const LoginDigest *digest, const QString &user)
{
    begin(out, digest ? Form::ADDRESS_CONFIG_WITH_LOGIN : Form::ADDRESS_CONFIG);
    putAddressedNode(out, 12, deviceType, serial);
    put32(out, 30, flags);
    put32(out, 34, address);
    put32(out, 38, netmask);
    put32(out, 42, gateway);
    if (digest) {
        putBytes(out, 46, digest->data(), 32);
        putText(out, 78, user.toUtf8(), USER_NAME_SIZE);
    }
}

void buildNetworkConfig(QByteArray &out, const NodeNetworkConfig &c)
{
    begin(out, Form::NETWORK_CONFIG);
    put32(out, 12, c.flags);
    put32(out, 16, c.address);
    put32(out, 20, c.netmask);
    put32(out, 24, c.gateway);
    put32(out, 28, c.extraSetting);
    put32(out, 32, c.sntpServer);
    put32(out, 36, c.sntpInterval);
    put16(out, 40, c.httpPort);
    put16(out, 42, c.httpsPort);
    put32(out, 44, c.reservedA);
    put8(out, 48, c.logLevel);
    put32(out, 49, c.dnsServer1);
    put32(out, 53, c.dnsServer2);
}

void buildClockSet(QByteArray &out, const ClockFields &clock, const uint32_t *optionalValue)
{
    begin(out, optionalValue ? Form::CLOCK_SET_WITH_VALUE : Form::CLOCK_SET);
    put8(out, 12, clock.second);
    put8(out, 13, clock.minute);
    put8(out, 14, clock.hour);
    put8(out, 15, clock.weekday);
    put8(out, 16, clock.dayIndex);
    put8(out, 17, clock.monthIndex);
    put8(out, 18, clock.yearSince2000);
    if (optionalValue)
        put32(out, 19, *optionalValue);
}

void buildLiveOutput(QByteArray &out, const QUuid &project, const uint8_t *record)
{
    begin(out, Form::LIVE_OUTPUT);
    putUuid(out, 12, project);
    putBytes(out, 28, record, LIVE_OUTPUT_RECORD_SIZE);
}

void buildLiveOutputStop(QByteArray &out, const QUuid &project)
{
    begin(out, Form::LIVE_OUTPUT_STOP);
    putUuid(out, 12, project);
    put16(out, 28, 0xFFFF);
}

void buildLog(QByteArray &out, uint8_t code)
{
    begin(out, Form::LOG);
    put8(out, 12, code);
}

bool buildDaliCommand(QByteArray &out, NodeBus bus, const uint8_t *record, int available)
{
    const int size = daliRecordSize(record, available);
    if (size < 0)
        return false;
    begin(out, DALI_COMMAND, HEADER_SIZE + 2 + size);
    put8(out, 12, bus.deviceType);
    put8(out, 13, bus.number);
    putBytes(out, 14, record, size);
    return true;
}

void buildDaliFrame(QByteArray &out, NodeBus bus, uint32_t frameWord, uint8_t expectsAnswer, uint8_t tail)
{
    const uint8_t record[7] = {5,
                               uint8_t(frameWord >> 24),
                               uint8_t(frameWord >> 16),
                               uint8_t(frameWord >> 8),
                               uint8_t(frameWord),
                               expectsAnswer,
                               tail};
    buildDaliCommand(out, bus, record, int(sizeof record));
}

void buildDaliQueuedCommand(QByteArray &out, NodeBus bus, uint8_t addressType, uint8_t address, uint8_t commandKind,
                            const std::array<uint8_t, 7> &value)
{
    uint8_t record[11] = {6, addressType, address, commandKind};
    std::copy(value.begin(), value.end(), record + 4);
    buildDaliCommand(out, bus, record, int(sizeof record));
}

void buildRdmDiscovery(QByteArray &out, const Rdm::UniverseKey &universe, bool start)
{
    begin(out, Form::RDM_DISCOVERY);
    put8(out, 12, RDM_DISCOVERY);
    putUniverse(out, universe);
    put8(out, 19, start ? 1 : 0);
}

void buildRdmIdentify(QByteArray &out, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device, bool on)
{
    begin(out, Form::RDM_IDENTIFY);
    put8(out, 12, RDM_IDENTIFY);
    putDevice(out, universe, device);
    put8(out, 27, on ? 1 : 0);
}

void buildRdmSetStartAddress(QByteArray &out, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device,
                             uint16_t address)
{
    begin(out, Form::RDM_SET_START_ADDRESS);
    put8(out, 12, RDM_SET_START_ADDRESS);
    putDevice(out, universe, device);
    put16(out, 27, address);
}

void buildRdmSetPersonality(QByteArray &out, const Rdm::UniverseKey &universe, const Rdm::DeviceId &device,
                            uint16_t personality)
{
    begin(out, Form::RDM_SET_PERSONALITY);
    put8(out, 12, RDM_SET_PERSONALITY);
    putDevice(out, universe, device);
    put16(out, 27, personality);
}

bool buildProvision(QByteArray &out, const QByteArray &text)
{
    if (text.size() > MAX_PROVISION_SIZE)
        return false;
    begin(out, PROVISION, 16 + int(text.size()));
    put32(out, 12, uint32_t(text.size()));
    putBytes(out, 16, text.constData(), int(text.size()));
    return true;
}

void buildUserAdd(QByteArray &out, const QString &name, uint32_t groups, const LoginDigest &digest)
{
    begin(out, Form::USER_DATABASE);
    putUserRecord(out, USER_ADD, USER_FIELD_NAME | USER_FIELD_GROUPS | USER_FIELD_DIGEST);
    const QByteArray utf8 = name.toUtf8();
    putText(out, 14, utf8, USER_NAME_SIZE);
    putText(out, 42, utf8, USER_NAME_SIZE);
    put32(out, 70, groups);
    putBytes(out, 74, digest.data(), 32);
}

void buildUserRemove(QByteArray &out, const QString &name)
{
    begin(out, Form::USER_DATABASE_REMOVE);
    putUserRecord(out, USER_REMOVE, 0);
    putText(out, 14, name.toUtf8(), USER_NAME_SIZE);
}

void buildUserChange(QByteArray &out, const QString &name, uint8_t mask, const QString &newName, uint32_t groups,
                     const LoginDigest &digest)
{
    begin(out, Form::USER_DATABASE);
    mask &= USER_FIELD_NAME | USER_FIELD_GROUPS | USER_FIELD_DIGEST;
    putUserRecord(out, USER_CHANGE, mask);
    putText(out, 14, name.toUtf8(), USER_NAME_SIZE);
    if (mask & USER_FIELD_NAME)
        putText(out, 42, newName.toUtf8(), USER_NAME_SIZE);
    if (mask & USER_FIELD_GROUPS)
        put32(out, 70, groups);
    if (mask & USER_FIELD_DIGEST)
        putBytes(out, 74, digest.data(), 32);
}

void buildSetGuestGroups(QByteArray &out, uint32_t groups)
{
    begin(out, Form::USER_DATABASE);
    putUserRecord(out, USER_SET_GUEST_GROUPS, USER_FIELD_GROUPS);
    put32(out, 70, groups);
}

void buildRemoteSettings(QByteArray &out, uint8_t deviceType, const RemoteDeviceSettings &s)
{
    const bool withSettings = deviceType >= 111 && deviceType <= 113;
    begin(out, withSettings ? Form::REMOTE_SETTINGS : Form::REMOTE_SETTINGS_TYPE_ONLY);
    put8(out, 12, deviceType);
    if (!withSettings)
        return;
    put8(out, 13, s.orientation);
    put8(out, 14, s.normalBrightness);
    put8(out, 15, s.inactiveBrightness);
    put16(out, 16, s.inactiveTimeout);
    put16(out, 18, s.offTimeout);
}

bool readResult(const QByteArray &m, uint32_t &requestType, int32_t &result)
{
    if (!isForm(m, RESULT, RESULT_LENGTH))
        return false;
    requestType = get32(m, 12);
    result = int32_t(get32(m, 16));
    return true;
}

bool readAuthentication(const QByteArray &m, uint32_t &groups, uint32_t &sessionKey)
{
    if (!isForm(m, AUTH, AUTHENTICATION_LENGTH, AUTHENTICATION))
        return false;
    groups = get32(m, 13);
    sessionKey = get32(m, 17);
    return true;
}

bool readLoginResult(const QByteArray &m, uint32_t &groups)
{
    if (!isForm(m, AUTH, LOGIN_RESULT_LENGTH, AUTH_LOGIN_RESULT))
        return false;
    groups = get32(m, 13);
    return true;
}

bool readIdentity(const QByteArray &m, NodeIdentity &identity)
{
    if (!isForm(m, IDENTITY, IDENTITY_LENGTH))
        return false;
    NodeIdentity id;
    id.deviceType = get8(m, 13);
    id.variant = get8(m, 15);
    id.serial = QString::fromUtf8(getText(m, 16, 16));
    const uint8_t release = get8(m, 35);
    id.version = SoftwareVersion(get8(m, 32), get8(m, 33), get8(m, 34), release < SoftwareVersion::RC ? 0 : release);
    id.prefixLength = get16(m, 36);
    id.httpPort = get16(m, 38);
    id.httpsPort = get16(m, 40);
    if (usable(m) >= IDENTITY_WITH_REVISION_LENGTH) {
        id.revision = get8(m, 42);
        id.initialised = get8(m, 43) == 0;
    }
    identity = id;
    return true;
}

bool readConfigReport(const QByteArray &m, NodeConfig &config)
{
    if (!isForm(m, CONFIG_REPORT, CONFIG_REPORT_FIXED_LENGTH))
        return false;
    const int busCount = get8(m, 221);
    const int userCount = get8(m, 226);
    const int busesAt = CONFIG_REPORT_FIXED_LENGTH;
    const int usersAt = busesAt + 2 * busCount;
    if (usable(m) < usersAt + CONFIG_USER_SIZE * userCount)
        return false;
    NodeConfig c;
    c.flags = get32(m, 12);
    c.patchCapacity = get32(m, 16);
    c.opaqueWordA = get64(m, 20);
    c.opaqueByteA = get8(m, 28);
    c.opaqueByteB = get8(m, 29);
    c.utcOffsetMinutes = int16_t(get16(m, 30));
    c.clockSeconds = int64_t(get64(m, 32));
    c.gateway = get32(m, 40);
    c.logLevel = get8(m, 44);
    c.extraSetting = get32(m, 45);
    c.sntpServer = get32(m, 49);
    c.sntpInterval = get32(m, 53);
    c.dnsServer1 = get32(m, 57);
    c.dnsServer2 = get32(m, 61);
    c.uuid = QUuid::fromRfc4122(m.mid(65, 16));
    c.name = QString::fromUtf8(getText(m, 81, 209 - 81));
    c.opaqueValueA = get32(m, 209);
    c.opaqueWordB = get64(m, 213);
    c.guestGroups = get32(m, 222);
    c.opaqueValueB = get32(m, 227);
    for (int i = 0; i < busCount; ++i)
        c.buses.push_back(NodeBus{get8(m, busesAt + 2 * i), get8(m, busesAt + 2 * i + 1)});
    for (int i = 0; i < userCount; ++i) {
        const int at = usersAt + CONFIG_USER_SIZE * i;
        NodeUser user;
        user.name = QString::fromUtf8(getText(m, at, USER_NAME_SIZE));
        const uint8_t *g = bytes(m) + at + USER_NAME_SIZE;
        user.groups = uint32_t(g[0]) | uint32_t(g[1]) << 8 | uint32_t(g[2]) << 16 | uint32_t(g[3]) << 24;
        const bool known = std::any_of(c.users.begin(), c.users.end(),
                                       [&](const NodeUser &u) { return u.name == user.name; });
        if (!known)
            c.users.push_back(user);
    }
    config = std::move(c);
    return true;
}

bool readLogText(const QByteArray &m, QByteArray &text)
{
    if (!isForm(m, LOG, HEADER_SIZE + 1, LOG_TEXT))
        return false;
    text = m.mid(13, usable(m) - 13);
    return true;
}

bool readDaliReply(const QByteArray &m, Dali::BackwardsMessage &reply)
{
    if (!isForm(m, DALI_REPLY, DALI_REPLY_LENGTH, DALI_FRAME_REPORT) || get8(m, 19) != 0)
        return false;
    reply.frame = get32(m, 13);
    reply.answer = get8(m, 17);
    reply.answered = get8(m, 18) != 0;
    return true;
}

bool readRdmDeviceInfo(const QByteArray &m, Rdm::DeviceInfo &info)
{
    if (!isForm(m, RDM, RDM_DEVICE_LENGTH, RDM_DEVICE_FOUND))
        return false;
    Rdm::DeviceInfo d;
    d.universe.kind = get16(m, 13);
    d.universe.setPayload(get32(m, 15));
    d.id.manufacturer = get16(m, 19);
    d.id.subDevice = get16(m, 21);
    d.id.device = get32(m, 23);
    d.modelId = get16(m, 27);
    d.currentPersonality = get8(m, 29);
    d.personalityCount = get8(m, 30);
    d.footprint = get16(m, 31);
    d.startAddress = get16(m, 33);
    d.flags = get16(m, 35);
    info = d;
    return true;
}

bool readResourceList(const QByteArray &m, std::set<QUuid> &uuids, bool &moreFollow)
{
    if (!isForm(m, RESOURCE_LIST, RESOURCE_LIST_FIXED_LENGTH))
        return false;
    const int count = get8(m, 12);
    if (usable(m) < RESOURCE_LIST_FIXED_LENGTH + 16 * count)
        return false;
    moreFollow = get8(m, 13) != 0;
    for (int i = 0; i < count; ++i)
        uuids.insert(QUuid::fromRfc4122(m.mid(RESOURCE_LIST_FIXED_LENGTH + 16 * i, 16)));
    return true;
}

bool readRemoteSettings(const QByteArray &m, RemoteDeviceSettings &settings)
{
    if (!isForm(m, REMOTE_SETTINGS, REMOTE_SETTINGS_LENGTH))
        return false;
    settings.orientation = get8(m, 13);
    settings.normalBrightness = get8(m, 14);
    settings.inactiveBrightness = get8(m, 15);
    settings.inactiveTimeout = get16(m, 16);
    settings.offTimeout = get16(m, 18);
    return true;
}

bool readCloudStatus(const QByteArray &m, uint8_t &status)
{
    if (!isForm(m, CLOUD_STATUS, CLOUD_STATUS_LENGTH))
        return false;
    status = get8(m, 12);
    return true;
}

bool readFileBlock(const QByteArray &m, uint8_t &kind, uint64_t &sizeOrOffset, const char *&data, int &length)
{
    if (!isForm(m, FILE_BEGIN, HEADER_SIZE) && !isForm(m, FILE_DATA, HEADER_SIZE))
        return false;
    // A message too short for its own fields carries no data: it ends a download.
    const int n = usable(m);
    kind = n > 12 ? get8(m, 12) : 0;
    sizeOrOffset = n >= FILE_HEADER_LENGTH ? get64(m, 16) : 0;
    data = m.constData() + std::min(n, FILE_HEADER_LENGTH);
    length = std::max(0, n - FILE_HEADER_LENGTH);
    return true;
}

bool readFileAck(const QByteArray &m, int64_t &value)
{
    if (!isForm(m, FILE_ACK, FILE_HEADER_LENGTH))
        return false;
    value = int64_t(get64(m, 16));
    return true;
}

} // namespace NetMessage
