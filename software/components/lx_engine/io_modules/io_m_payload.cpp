/*
 * Gives Lua modules a payload that holds either a text or a table of bytes, a mail class with a
 * reply handler, and a table that tells whether the cloud is connected. Setting a payload replaces
 * its whole contents and discards the buffer made from the earlier ones. The program then calls
 * buffer(), which converts the contents to bytes once and keeps the result until the next change.
 * Text from Lua and the converted bytes are reserved through m_held before they are stored.
 */
#include "lx_engine/io_modules/io_m_payload.h"

#include "lx_engine/io_modules/io_modules_api.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <iterator>
#include <limits>

namespace {

// Declared ahead because the functions below need the classes, while the class definitions need
// the addresses of those functions.
extern const IoMClass IOM_PAYLOAD_CLASS;
extern const IoMClass IOM_MAILGUN_CLASS;

IoMPayload *ioMPayloadSelf(lua_State *state)
{
    // Raises for any other class, so the functions that use it need no null test.
    return IoMObjects::self<IoMPayload>(state, 1, IOM_PAYLOAD_CLASS);
}

// What the text takes as UTF-8, before it is converted; a lone surrogate is
// counted as its replacement.
size_t ioMPayloadUtf8Size(const QString &text)
{
    // Lets buffer() reserve the memory before toUtf8 allocates it. "a" counts 1, "é" 2, and a
    // surrogate pair 4 for its two units.
    size_t size = 0;
    const int length = text.size();
    for (int i = 0; i < length; ++i) {
        const ushort unit = text.at(i).unicode();
        if (unit < 0x80) {
            size += 1;
        } else if (unit < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            size += 4;
            // Skips the low half, which is already counted in the four bytes.
            ++i;
        } else {
            size += 3;
        }
    }
    return size;
}

int ioMPayloadType(lua_State *state)
{
    lua_pushinteger(state, ioMPayloadSelf(state)->type());
    return 1;
}

int ioMPayloadString(lua_State *state)
{
    const QByteArray text = ioMPayloadSelf(state)->text().toUtf8();
    lua_pushlstring(state, text.constData(), size_t(text.size()));
    return 1;
}

int ioMPayloadSetString(lua_State *state)
{
    IoMPayload *payload = ioMPayloadSelf(state);
    size_t length = 0;
    const char *text = luaL_checklstring(state, 2, &length);
    // On refusal the payload keeps its earlier contents and the module gets the error.
    if (!payload->setText(state, text, length))
        return ioMRaiseMemoryBound(state);
    return 0;
}

int ioMPayloadBytes(lua_State *state)
{
    ioMPayloadSelf(state)->byteTable().push();
    return 1;
}

int ioMPayloadSetBytes(lua_State *state)
{
    // A value that is not a table raises nothing and leaves the payload empty.
    ioMPayloadSelf(state)->setBytes(state, 2);
    return 0;
}

const IoMClass IOM_PAYLOAD_CLASS{"IoM.Payload",
                                 "Payload",
                                 {{"type", nullptr, &ioMPayloadType},
                                  {"string", nullptr, &ioMPayloadString, &ioMPayloadSetString},
                                  {"bytes", nullptr, &ioMPayloadBytes, &ioMPayloadSetBytes}}};

int ioMPayloadNew(lua_State *state)
{
    // The new object starts with a count of 0; the box pushed here takes the first count and so
    // owns it.
    IoMObjects::push(state, new IoMPayload(state), IOM_PAYLOAD_CLASS);
    return 1;
}

int ioMMailgunSend(lua_State *state)
{
    IoMObjects::self<IoMMailgun>(state, 1, IOM_MAILGUN_CLASS);
    for (int i = 2; i <= 5; ++i)
        luaL_checkstring(state, i);
    return 0;
}

// reply_handler reads and writes slot 0 of the object's luaHandlers().
const IoMClass IOM_MAILGUN_CLASS{
    "IoM.Mailgun", "Mailgun", {ioMHandlerMember("reply_handler", 0), {"send_mail", &ioMMailgunSend}}};

// The domain and key are checked as texts and kept nowhere.
int ioMMailgunNew(lua_State *state)
{
    luaL_checkstring(state, 1);
    luaL_checkstring(state, 2);
    IoMObjects::push(state, new IoMMailgun(state), IOM_MAILGUN_CLASS);
    return 1;
}

int ioMCloudConnected(lua_State *state)
{
    // The runtime is tested first, so the answer is false while there is none.
    lua_pushboolean(state, IoModulesAPI::runtime() && IoModulesAPI::cloudConnected());
    return 1;
}

} // namespace

IoMPayload::IoMPayload(lua_State *state) : m_state(state), m_byteTable(state, IoMLuaHandler::NONE) {}

IoMPayload::~IoMPayload()
{
    if (m_buffer)
        m_buffer->close();
}

// Returns the payload to an empty text. It leaves m_held alone, so each caller settles the
// reserved amount itself.
void IoMPayload::drop()
{
    // The buffer works on m_bytes directly, so it has to go before the bytes are cleared.
    m_buffer.reset();
    m_bytes.clear();
    m_byteTable.release();
    m_text.clear();
    m_type = STRING;
}

void IoMPayload::setText(const QString &text)
{
    drop();
    // Text set by the program is not reserved here, but buffer() counts it when it converts.
    m_held.release();
    m_text = text;
}

bool IoMPayload::setText(lua_State *state, const char *text, size_t length)
{
    // UTF-8 never takes more UTF-16 units than bytes; a text past int's range
    // cannot be held at all.
    if (length > size_t(std::numeric_limits<int>::max()) || !m_held.hold(state, 2 * length))
        return false;
    drop();
    m_text = QString::fromUtf8(text, int(length));
    // The two bytes of "é" reserve 4, but the text is one unit of 2 bytes, so 2 are given back.
    m_held.shrinkTo(size_t(m_text.size()) * 2);
    return true;
}

void IoMPayload::setBytes(lua_State *state, int index)
{
    drop();
    m_held.release();
    if (lua_type(state, index) != LUA_TTABLE)
        return;
    lua_pushvalue(state, index);
    // The table itself is kept and its values are not checked yet; buffer() reads them later.
    m_byteTable = IoMLuaHandler::fromTop(state);
    m_type = BYTE_TABLE;
}

QBuffer *IoMPayload::buffer(lua_State *state, QByteArray *error)
{
    // Changes a module makes to its byte table after the first call are not seen until the payload
    // is set again.
    if (m_buffer)
        return m_buffer.get();
    const size_t textBytes = size_t(m_text.size()) * 2;
    const auto refused = [&] {
        if (error)
            *error = ioMRuntimeMemoryBoundText(state);
        return nullptr;
    };
    QByteArray bytes;
    if (m_type == STRING) {
        // Text and bytes exist side by side during the conversion, so both are reserved.
        if (!m_held.hold(state, textBytes + ioMPayloadUtf8Size(m_text)))
            return refused();
        bytes = m_text.toUtf8();
        const int zero = bytes.indexOf('\0');
        // The bytes end before the first zero. The four characters "ab", NUL, "c" reserve 8 + 4,
        // and the two bytes left shrink that to 10.
        if (zero >= 0)
            bytes.truncate(zero);
    } else if (m_type == BYTE_TABLE) {
        lua_State *tableState = m_byteTable.state();
        // This failure answers null without filling in error.
        if (!lua_checkstack(tableState, 2))
            return nullptr;
        const int top = lua_gettop(tableState);
        m_byteTable.push();
        for (lua_Integer i = 1;; ++i) {
            // Raw reads: a metamethod of module code could raise past this frame.
            if (lua_rawgeti(tableState, top + 1, i) != LUA_TNUMBER)
                break;
            int isInteger = 0;
            const lua_Integer value = lua_tointegerx(tableState, -1, &isInteger);
            if (!isInteger) {
                // Each way out restores the stack of the state that owns the table.
                lua_settop(tableState, top);
                if (error)
                    *error = "payload byte " + QByteArray::number(qlonglong(i)) +
                             ": number has no integer representation";
                return nullptr;
            }
            lua_pop(tableState, 1);
            bytes.append(char(value & 0xFF));
        }
        lua_settop(tableState, top);
        // Each byte already took a table slot on the Lua heap.
        if (!m_held.hold(state, size_t(bytes.size())))
            return refused();
    } else {
        return nullptr;
    }
    // Settles the reservation at what is kept; for a byte table textBytes is 0.
    m_held.shrinkTo(textBytes + size_t(bytes.size()));
    m_bytes = bytes;
    // QBuffer does not copy the array, so m_bytes must stay unchanged while the buffer exists. It
    // is not opened here.
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    return m_buffer.get();
}

void IoMPayload::closeBuffer()
{
    if (m_buffer)
        m_buffer->close();
}

const IoMClass &IoMPayload::luaClass()
{
    return IOM_PAYLOAD_CLASS;
}

void IoMPayload::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMObjects::setClassTable(state, table, name, {{"STRING", STRING}, {"BYTE_TABLE", BYTE_TABLE}},
                              {{"new", &ioMPayloadNew}}, &IOM_PAYLOAD_CLASS);
}

IoMMailgun::IoMMailgun(lua_State *state) : replyHandler(state, IoMLuaHandler::NONE) {}

IoMMailgun::~IoMMailgun() = default;

void IoMMailgun::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMObjects::setClassTable(state, table, name, {}, {{"new", &ioMMailgunNew}}, &IOM_MAILGUN_CLASS);
}

void IoMCloud::registerTable(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    // There are no objects of this class, so no metatable is made.
    IoMObjects::setClassTable(state, table, name, {}, {{"connected", &ioMCloudConnected}}, nullptr);
}
