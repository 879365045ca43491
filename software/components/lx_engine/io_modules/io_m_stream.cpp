#include "lx_engine/io_modules/io_m_stream.h"

#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io_modules/io_m_namespaces.h"
#include "lx_engine/io_modules/io_m_net_class.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

const char IOM_STREAM_CLASS[] = "IoM.Stream";
const char IOM_STREAM_VIEW_CLASS[] = "IoM.StreamView";
// A read never sizes its buffer beyond what the device holds plus this, so a
// huge count from module code cannot allocate gigabytes up front.
constexpr qint64 IOM_STREAM_READ_SLACK = 64 * 1024;

struct IoMStreamBox
{
    IoMStream *stream;
};

std::unordered_map<const IoMStream *, int> &ioMStreamCounts()
{
    static std::unordered_map<const IoMStream *, int> counts;
    return counts;
}

const char *const IOM_STREAM_HANDLER_NAMES[] = {"ready_read_handler", "bytes_written_handler",
                                                "about_to_close_handler"};

int ioMStreamHandlerIndex(lua_State *state, int key)
{
    if (lua_type(state, key) != LUA_TSTRING)
        return -1;
    const char *name = lua_tostring(state, key);
    for (int i = 0; i < IoMStream::HANDLER_COUNT; ++i)
        if (std::strcmp(name, IOM_STREAM_HANDLER_NAMES[i]) == 0)
            return i;
    return -1;
}

// A 64-bit count keeps its low 32 bits in Lua.
void ioMStreamPushCount(lua_State *state, qint64 count)
{
    lua_pushinteger(state, lua_Integer(int32_t(uint32_t(quint64(count)))));
}

qint64 ioMStreamReadCap(QIODevice *device, lua_Integer max)
{
    if (max <= 0)
        return 0;
    return std::min<qint64>(qint64(max), std::max<qint64>(device->bytesAvailable(), 0) + IOM_STREAM_READ_SLACK);
}

enum class IoMStreamRead
{
    Read,
    Line,
    All,
    Peek
};

template <IoMStreamRead Kind> QByteArray ioMStreamReadFrom(QIODevice *device, lua_Integer max)
{
    if (!device)
        return QByteArray();
    switch (Kind) {
    case IoMStreamRead::Read:
        return device->read(ioMStreamReadCap(device, max));
    case IoMStreamRead::Peek:
        return device->peek(ioMStreamReadCap(device, max));
    case IoMStreamRead::Line:
        // 0 reads the whole line; Qt's own limit counts the terminating zero.
        return max <= 0 ? device->readLine() : device->readLine(ioMStreamReadCap(device, max) + 1);
    case IoMStreamRead::All:
        break;
    }
    return device->readAll();
}

template <IoMStreamRead Kind, bool AsText> int ioMStreamReadOp(lua_State *state)
{
    IoMStream *stream = IoMStream::check(state, 1, false);
    if (!stream)
        return lua_error(state);
    const lua_Integer max = Kind == IoMStreamRead::All ? 0 : luaL_checkinteger(state, 2);
    int status = LUA_OK;
    {
        QByteArray bytes = ioMStreamReadFrom<Kind>(stream->device(), max);
        if (AsText)
            bytes = IoMNetClass::decodedText(bytes);
        status = IoMNetClass::protectedPush(state, [&](lua_State *L) {
            if (AsText)
                lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
            else
                IoMNetClass::pushBytes(L, bytes);
        });
    }
    // A read too big for the module's memory frees its bytes before the error goes on.
    if (status != LUA_OK)
        return lua_error(state);
    return 1;
}

int ioMStreamWriteString(lua_State *state)
{
    IoMStream *stream = IoMStream::check(state, 1, true);
    if (!stream)
        return lua_error(state);
    const char *text = luaL_checkstring(state, 2);
    qint64 written = 0;
    if (!stream->write(state, text, std::strlen(text), written))
        return ioMRaiseMemoryBound(state);
    lua_pushinteger(state, lua_Integer(int32_t(written)));
    return 1;
}

int ioMStreamWriteBytes(lua_State *state)
{
    IoMStream *stream = IoMStream::check(state, 1, true);
    if (!stream)
        return lua_error(state);
    QIODevice *device = stream->device();
    if (!device) {
        lua_pushinteger(state, 0);
        return 1;
    }
    IoMNetClass::pushBytesArgument(state, 2);
    size_t length = 0;
    const char *bytes = lua_tolstring(state, -1, &length);
    qint64 written = 0;
    if (bytes && !stream->write(state, bytes, length, written))
        return ioMRaiseMemoryBound(state);
    lua_pushinteger(state, lua_Integer(int32_t(written)));
    return 1;
}

int ioMStreamSeek(lua_State *state)
{
    IoMStream *stream = IoMStream::check(state, 1, true);
    if (!stream)
        return lua_error(state);
    const lua_Integer position = luaL_checkinteger(state, 2);
    lua_pushboolean(state, stream->device() && stream->device()->seek(qint64(position)));
    return 1;
}

int ioMStreamReset(lua_State *state)
{
    IoMStream *stream = IoMStream::check(state, 1, true);
    if (!stream)
        return lua_error(state);
    lua_pushboolean(state, stream->device() && stream->device()->reset());
    return 1;
}

int ioMStreamOpen(lua_State *state)
{
    IoMStream *stream = IoMStream::check(state, 1, true);
    if (!stream)
        return lua_error(state);
    const lua_Integer mode = luaL_checkinteger(state, 2);
    lua_pushboolean(state, stream->device() && stream->device()->open(QIODevice::OpenMode(int(mode))));
    return 1;
}

int ioMStreamClose(lua_State *state)
{
    IoMStream *stream = IoMStream::check(state, 1, true);
    if (!stream)
        return lua_error(state);
    if (stream->device())
        stream->device()->close();
    return 0;
}

enum class IoMStreamQuery
{
    OpenMode,
    BytesAvailable,
    BytesToWrite,
    AtEnd,
    Pos,
    Readable,
    Writeable,
    Sequential,
    CanReadLine,
    ErrorString,
    IsOpen
};

template <IoMStreamQuery Kind> int ioMStreamQueryOp(lua_State *state)
{
    IoMStream *stream = IoMStream::check(state, 1, false);
    if (!stream)
        return lua_error(state);
    QIODevice *d = stream->device();
    switch (Kind) {
    case IoMStreamQuery::OpenMode:
        lua_pushinteger(state, d ? lua_Integer(int(d->openMode())) : 0);
        break;
    case IoMStreamQuery::BytesAvailable:
        ioMStreamPushCount(state, d ? d->bytesAvailable() : 0);
        break;
    case IoMStreamQuery::BytesToWrite:
        ioMStreamPushCount(state, d ? d->bytesToWrite() : 0);
        break;
    case IoMStreamQuery::AtEnd:
        lua_pushboolean(state, d ? d->atEnd() : true);
        break;
    case IoMStreamQuery::Pos:
        ioMStreamPushCount(state, d ? d->pos() : 0);
        break;
    case IoMStreamQuery::Readable:
        lua_pushboolean(state, d && d->isReadable());
        break;
    case IoMStreamQuery::Writeable:
        lua_pushboolean(state, d && d->isWritable());
        break;
    case IoMStreamQuery::Sequential:
        lua_pushboolean(state, d && d->isSequential());
        break;
    case IoMStreamQuery::CanReadLine:
        lua_pushboolean(state, d && d->canReadLine());
        break;
    case IoMStreamQuery::ErrorString: {
        const QByteArray text = d ? d->errorString().toUtf8() : QByteArray();
        lua_pushlstring(state, text.constData(), size_t(text.size()));
        break;
    }
    case IoMStreamQuery::IsOpen:
        lua_pushboolean(state, d && d->isOpen());
        break;
    }
    return 1;
}

// The _async form: upvalues are the direct form, the callback's display
// name and whether the callback receives the read-only view.
int ioMStreamAsync(lua_State *state)
{
    const bool passView = lua_toboolean(state, lua_upvalueindex(3));
    IoMStream *stream = IoMStream::check(state, 1, !passView);
    if (!stream)
        return lua_error(state);
    return IoMNetClass::callAsync(state, [&](lua_State *L) { IoMStream::push(L, stream, passView); });
}

struct IoMStreamMember
{
    const char *name;
    lua_CFunction direct;
    bool onView;   // a member of the read-only view
    bool property; // read as object.name
};

const IoMStreamMember IOM_STREAM_MEMBERS[] = {
    {"read_bytes", &ioMStreamReadOp<IoMStreamRead::Read, false>, true, false},
    {"read_string", &ioMStreamReadOp<IoMStreamRead::Read, true>, true, false},
    {"read_line_bytes", &ioMStreamReadOp<IoMStreamRead::Line, false>, true, false},
    {"read_line_string", &ioMStreamReadOp<IoMStreamRead::Line, true>, true, false},
    {"read_all_bytes", &ioMStreamReadOp<IoMStreamRead::All, false>, true, false},
    {"read_all_string", &ioMStreamReadOp<IoMStreamRead::All, true>, true, false},
    {"peek_bytes", &ioMStreamReadOp<IoMStreamRead::Peek, false>, true, false},
    {"peek_string", &ioMStreamReadOp<IoMStreamRead::Peek, true>, true, false},
    {"write_string", &ioMStreamWriteString, false, false},
    {"write_bytes", &ioMStreamWriteBytes, false, false},
    {"seek", &ioMStreamSeek, false, false},
    {"reset", &ioMStreamReset, false, false},
    {"open", &ioMStreamOpen, false, false},
    {"close", &ioMStreamClose, false, false},
    {"open_mode", &ioMStreamQueryOp<IoMStreamQuery::OpenMode>, true, true},
    {"bytes_available", &ioMStreamQueryOp<IoMStreamQuery::BytesAvailable>, true, true},
    {"bytes_to_write", &ioMStreamQueryOp<IoMStreamQuery::BytesToWrite>, true, true},
    {"at_end", &ioMStreamQueryOp<IoMStreamQuery::AtEnd>, true, true},
    {"pos", &ioMStreamQueryOp<IoMStreamQuery::Pos>, true, true},
    {"readable", &ioMStreamQueryOp<IoMStreamQuery::Readable>, true, true},
    {"writeable", &ioMStreamQueryOp<IoMStreamQuery::Writeable>, true, true},
    {"sequential", &ioMStreamQueryOp<IoMStreamQuery::Sequential>, true, true},
    {"can_read_line", &ioMStreamQueryOp<IoMStreamQuery::CanReadLine>, true, true},
    {"error_string", &ioMStreamQueryOp<IoMStreamQuery::ErrorString>, true, true},
    {"is_open", &ioMStreamQueryOp<IoMStreamQuery::IsOpen>, true, true},
};

// upvalue 1: methods by name; upvalue 2: property getters by name.
int ioMStreamIndex(lua_State *state)
{
    IoMStream *stream = IoMStream::check(state, 1, false);
    if (!stream)
        return lua_error(state);
    const int handler = ioMStreamHandlerIndex(state, 2);
    if (handler >= 0) {
        stream->handler(IoMStream::Handler(handler)).push();
        return 1;
    }
    lua_settop(state, 2);
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(1)) != LUA_TNIL)
        return 1;
    lua_pop(state, 1);
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(2)) == LUA_TNIL)
        return 1;
    lua_pushvalue(state, 1);
    lua_call(state, 1, 1);
    return 1;
}

int ioMStreamNewIndex(lua_State *state)
{
    IoMStream *stream = IoMStream::check(state, 1, true);
    if (!stream)
        return lua_error(state);
    const int handler = ioMStreamHandlerIndex(state, 2);
    if (handler < 0) {
        const char *key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : "?";
        return luaL_error(state, "no writable member '%s' of Stream", key);
    }
    lua_settop(state, 3);
    stream->setHandler(IoMStream::Handler(handler), IoMLuaHandler::fromTop(state));
    return 0;
}

int ioMStreamGc(lua_State *state)
{
    auto *box = static_cast<IoMStreamBox *>(lua_touserdata(state, 1));
    if (box && box->stream) {
        IoMStream *stream = box->stream;
        box->stream = nullptr;
        IoMStream::release(stream);
    }
    return 0;
}

void ioMStreamMetatable(lua_State *state, bool view)
{
    if (!luaL_newmetatable(state, view ? IOM_STREAM_VIEW_CLASS : IOM_STREAM_CLASS))
        return;
    lua_newtable(state); // methods
    lua_newtable(state); // properties
    for (const IoMStreamMember &member : IOM_STREAM_MEMBERS) {
        if (view && !member.onView)
            continue;
        LuaGuard::pushFunction(state, member.direct);
        lua_setfield(state, member.property ? -2 : -3, member.name);
        if (member.direct == &ioMStreamClose)
            continue;
        const QByteArray async = QByteArray(member.name) + "_async";
        LuaGuard::pushFunction(state, member.direct);
        lua_pushstring(state, (async + " callback").constData());
        // Queries and reads hand the view to their callback, the rest the full object.
        lua_pushboolean(state, member.onView);
        LuaGuard::pushFunction(state, &ioMStreamAsync, 3);
        lua_setfield(state, -3, async.constData());
    }
    LuaGuard::pushFunction(state, &ioMStreamIndex, 2);
    lua_setfield(state, -2, "__index");
    LuaGuard::pushFunction(state, &ioMStreamNewIndex);
    lua_setfield(state, -2, "__newindex");
    LuaGuard::pushFunction(state, &ioMStreamGc);
    lua_setfield(state, -2, "__gc");
    lua_pushliteral(state, "Stream");
    lua_setfield(state, -2, "__metatable");
}

} // namespace

IoMStream::IoMStream(lua_State *state) : m_state(state)
{
    for (IoMLuaHandler &handler : m_handlers)
        handler = IoMLuaHandler(state, IoMLuaHandler::NONE);
    m_held.keep(state, IOM_OBJECT_HELD_BYTES);
}

IoMStream::~IoMStream()
{
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    for (IoMLuaHandler &handler : m_handlers)
        handler.release();
}

bool IoMStream::write(lua_State *state, const char *bytes, size_t length, qint64 &written)
{
    written = 0;
    QIODevice *device = m_device.data();
    if (!device)
        return true;
    const qint64 waiting = std::max<qint64>(device->bytesToWrite(), 0);
    if (!m_heldOutput.hold(state, size_t(waiting) + length))
        return false;
    written = device->write(bytes, qint64(length));
    m_heldOutput.shrinkTo(size_t(std::max<qint64>(device->bytesToWrite(), 0)));
    return true;
}

void IoMStream::retain(IoMStream *stream)
{
    if (stream)
        ++ioMStreamCounts()[stream];
}

void IoMStream::release(IoMStream *stream)
{
    auto &counts = ioMStreamCounts();
    const auto found = counts.find(stream);
    if (found == counts.end())
        return;
    if (--found->second > 0)
        return;
    counts.erase(found);
    delete stream;
}

int IoMStream::referenceCount(const IoMStream *stream)
{
    const auto &counts = ioMStreamCounts();
    const auto found = counts.find(stream);
    return found == counts.end() ? 0 : found->second;
}

void IoMStream::push(lua_State *state, IoMStream *stream, bool view)
{
    auto *box = static_cast<IoMStreamBox *>(lua_newuserdata(state, sizeof(IoMStreamBox)));
    box->stream = stream;
    retain(stream);
    ioMStreamMetatable(state, view);
    lua_setmetatable(state, -2);
}

IoMStream *IoMStream::check(lua_State *state, int index, bool fullOnly)
{
    auto *box = static_cast<IoMStreamBox *>(luaL_testudata(state, index, IOM_STREAM_CLASS));
    if (!box && !fullOnly)
        box = static_cast<IoMStreamBox *>(luaL_testudata(state, index, IOM_STREAM_VIEW_CLASS));
    if (!box && lua_type(state, index) == LUA_TUSERDATA && lua_getmetatable(state, index)) {
        lua_pushstring(state, DERIVED_MARK);
        const bool derived = lua_rawget(state, -2) == LUA_TBOOLEAN && lua_toboolean(state, -1);
        lua_pop(state, 2);
        if (derived)
            box = static_cast<IoMStreamBox *>(lua_touserdata(state, index));
    }
    if (!box || !box->stream) {
        lua_pushstring(state, fullOnly ? "bad self: Stream expected" : "bad self: Stream or its view expected");
        return nullptr;
    }
    return box->stream;
}

void IoMStream::prepareDerived(lua_State *state, const char *metatable, const char *shownName,
                               int (*index)(lua_State *), int (*newIndex)(lua_State *))
{
    if (luaL_newmetatable(state, metatable)) {
        ioMStreamMetatable(state, false);
        const int base = lua_gettop(state);
        lua_getfield(state, base, "__index");
        LuaGuard::pushFunction(state, index, 1);
        lua_setfield(state, base - 1, "__index");
        lua_getfield(state, base, "__newindex");
        LuaGuard::pushFunction(state, newIndex, 1);
        lua_setfield(state, base - 1, "__newindex");
        lua_pop(state, 1);
        LuaGuard::pushFunction(state, &ioMStreamGc);
        lua_setfield(state, -2, "__gc");
        lua_pushstring(state, shownName);
        lua_setfield(state, -2, "__metatable");
        lua_pushboolean(state, 1);
        lua_setfield(state, -2, DERIVED_MARK);
    }
    lua_pop(state, 1);
}

void IoMStream::pushDerived(lua_State *state, IoMStream *stream, const char *metatable, const char *shownName,
                            int (*index)(lua_State *), int (*newIndex)(lua_State *))
{
    auto *box = static_cast<IoMStreamBox *>(lua_newuserdata(state, sizeof(IoMStreamBox)));
    box->stream = stream;
    retain(stream);
    prepareDerived(state, metatable, shownName, index, newIndex);
    luaL_setmetatable(state, metatable);
}

void IoMStream::pushMetatable(lua_State *state, bool view)
{
    ioMStreamMetatable(state, view);
}

void IoMStream::setDevice(QIODevice *device)
{
    Q_ASSERT(device);
    if (!device)
        return;
    if (m_device) {
        detachDevice(m_device);
        disconnect(m_device, nullptr, this, nullptr);
        m_device = nullptr;
    }
    attachDevice(device);
    connect(device, &QIODevice::readyRead, this, &IoMStream::onReadyRead, Qt::DirectConnection);
    connect(device, &QIODevice::bytesWritten, this, &IoMStream::onBytesWritten, Qt::DirectConnection);
    connect(
        device, &QIODevice::bytesWritten, this,
        [this] {
            if (QIODevice *current = m_device.data())
                m_heldOutput.shrinkTo(size_t(std::max<qint64>(current->bytesToWrite(), 0)));
        },
        Qt::DirectConnection);
    connect(device, &QIODevice::aboutToClose, this, &IoMStream::onAboutToClose, Qt::DirectConnection);
    m_device = device;
}

void IoMStream::attachDevice(QIODevice *) {}

void IoMStream::detachDevice(QIODevice *) {}

void IoMStream::onReadyRead()
{
    notify(READY_READ, "Stream ready read handler", false, 0);
}

void IoMStream::onBytesWritten(qint64 count)
{
    notify(BYTES_WRITTEN, "Stream bytes written handler", true, count);
}

void IoMStream::onAboutToClose()
{
    // A handler that closes its own stream makes the device announce the
    // close again, and so on until Lua's call depth runs out.
    if (m_closing)
        return;
    retain(this);
    m_closing = true;
    notify(ABOUT_TO_CLOSE, "Stream about to close handler", false, 0);
    m_closing = false;
    release(this);
}

void IoMStream::notify(Handler which, const char *name, bool withCount, qint64 count)
{
    if (!lua_checkstack(m_state, 4))
        return;
    // The handler may drop the last Lua reference: the stream lives until it returns.
    retain(this);
    callLuaHandlerWithArguments(m_handlers[which], QString::fromUtf8(name), [&](lua_State *state) {
        push(state, this, false);
        if (!withCount)
            return 1;
        ioMStreamPushCount(state, count);
        return 2;
    });
    release(this);
}

void IoMStream::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    static const IoMClassConstant modes[] = {{"NOT_OPEN_MODE", 0},   {"READ_ONLY_MODE", 1}, {"WRITE_ONLY_MODE", 2},
                                             {"READ_WRITE_MODE", 3}, {"APPEND_MODE", 4},    {"TRUNCATE_MODE", 8}};
    IoMNamespaces::setClassTable(state, table, name, modes, sizeof modes / sizeof modes[0]);
}
