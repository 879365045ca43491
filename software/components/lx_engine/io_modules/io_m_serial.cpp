/*
 * Gives module scripts a serial stream and carries its bytes to and from buffers kept per
 * resource. A script's bind call opens the resource in the shared manager; after that the device
 * under the stream turns QIODevice reads and writes into manager calls on the bound resource.
 * Signals run the other way, from the manager to each device whose resource matches. Closing is
 * the delicate part: the manager numbers each close, and devices compare that number with the last
 * one they announced, so that handlers may close again while a close is under way.
 */
#include "lx_engine/io_modules/io_m_serial.h"

#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/io_modules/io_m_gpio.h"

#include "tarnix_core/util/log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

const char IOM_SERIAL_CLASS[] = "IoM.Serial";

// The metatable test comes first because it admits just userdata made as this class; that makes
// the downcast from the stream valid. On failure the message is left on top of the stack for the
// caller to raise with lua_error.
IoMSerial *ioMSerialSelf(lua_State *state)
{
    if (!luaL_testudata(state, 1, IOM_SERIAL_CLASS)) {
        lua_pushliteral(state, "bad self: Serial expected");
        return nullptr;
    }
    return static_cast<IoMSerial *>(IoMStream::check(state, 1, true));
}

int ioMSerialBind(lua_State *state)
{
    IoMSerial *serial = ioMSerialSelf(state);
    const SerialResource *resource = serial ? IoMResources::serial(state, 2) : nullptr;
    if (!resource)
        return lua_error(state);
    lua_pushboolean(state, serial->serialDevice()->bind(*resource));
    return 1;
}

int ioMSerialIndex(lua_State *state)
{
    // The type test must come before the conversion: lua_tostring gives null for a key such as a
    // table or boolean, which strcmp can't take, and rewrites a number key in place.
    if (lua_type(state, 2) == LUA_TSTRING && std::strcmp(lua_tostring(state, 2), "bind") == 0) {
        LuaGuard::pushFunction(state, &ioMSerialBind);
        return 1;
    }
    // Other keys go to the function held in the first upvalue. Inserting it below the arguments
    // gives function, object, key, the layout lua_call expects for two arguments.
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_settop(state, 3);
    lua_call(state, 2, 1);
    return 1;
}

int ioMSerialNewIndex(lua_State *state)
{
    // No name is handled here, so an assignment to bind also reaches the function in the upvalue,
    // with object, key and value as its three arguments.
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_settop(state, 4);
    lua_call(state, 3, 0);
    return 0;
}

int ioMSerialNew(lua_State *state)
{
    // Without a manager there is nothing a device could work on, so the script gets nil instead of
    // an object.
    IoMSerialManager *ports = IoModulesAPI::serialPorts();
    if (!ports) {
        lua_pushnil(state);
        return 1;
    }
    IoMSerial::push(state, new IoMSerial(state, ports));
    return 1;
}

} // namespace

// --- The manager

bool IoMSerialManager::open(const SerialResource &resource)
{
    if (isOpen(resource))
        return false;
    // Indexing the maps creates the empty buffers, and their existence is what marks the resource
    // as open. Both maps gain and lose their entries together, so isOpen needs to look at just
    // one.
    m_input[resource];
    m_output[resource];
    return true;
}

void IoMSerialManager::close(const SerialResource &resource)
{
    // The caller's value may be a device's bound resource, which a handler
    // of the announcement can reset.
    const SerialResource closed = resource;
    // A close from a handler of this announcement belongs to it: announced
    // again it would recurse to the end of the stack.
    if (!m_closing.emplace(closed, ++m_closes).second)
        return;
    // The buffers and the number stay until the handlers have run: a handler can still read what
    // is left, and closing() still tells it which close this is. An open from a handler therefore
    // returns false, as the resource still counts as open.
    emit aboutToClose(closed);
    m_closing.erase(closed);
    m_input.erase(closed);
    m_output.erase(closed);
}

quint64 IoMSerialManager::closing(const SerialResource &resource) const
{
    // Numbers start at 1, since the counter is raised before use, which leaves 0 free to mean that
    // no close is running.
    const auto found = m_closing.find(resource);
    return found == m_closing.end() ? 0 : found->second;
}

qint64 IoMSerialManager::bytesAvailable(const SerialResource &resource) const
{
    const auto found = m_input.find(resource);
    return found == m_input.end() ? 0 : found->second.size();
}

qint64 IoMSerialManager::bytesToWrite(const SerialResource &resource) const
{
    const auto found = m_output.find(resource);
    return found == m_output.end() ? 0 : found->second.size();
}

bool IoMSerialManager::canReadLine(const SerialResource &resource) const
{
    const auto found = m_input.find(resource);
    return found != m_input.end() && found->second.contains('\n');
}

QByteArray IoMSerialManager::read(const SerialResource &resource, qint64 maxSize)
{
    const auto found = m_input.find(resource);
    if (found == m_input.end() || maxSize <= 0)
        return {};
    // The smaller of the two sizes fits an int because the buffer's own size does. With 10 bytes
    // buffered and a limit of 4, the first 4 are returned and 6 stay.
    const int count = int(std::min<qint64>(maxSize, found->second.size()));
    QByteArray bytes = found->second.left(count);
    found->second.remove(0, count);
    return bytes;
}

// Takes bytes up to and including the first newline, or the whole buffer when it holds none. With
// "ab\ncd" buffered, a limit of 3 yields "ab", a limit of 0 yields nothing, and a negative limit
// means no limit and yields "ab\n".
QByteArray IoMSerialManager::readLine(const SerialResource &resource, qint64 maxSize)
{
    const auto found = m_input.find(resource);
    if (found == m_input.end())
        return {};
    QByteArray &buffer = found->second;
    const int end = buffer.indexOf('\n');
    qint64 count = end < 0 ? buffer.size() : end + 1;
    // As QIODevice reads a line: the size leaves room for the closing zero.
    if (maxSize > 0)
        count = std::min<qint64>(count, maxSize - 1);
    else if (maxSize == 0)
        count = 0;
    QByteArray bytes = buffer.left(int(count));
    buffer.remove(0, int(count));
    return bytes;
}

qint64 IoMSerialManager::write(const SerialResource &resource, const QByteArray &bytes)
{
    // Uses find rather than indexing, which would create an entry and so an output buffer for a
    // resource that isn't open.
    const auto found = m_output.find(resource);
    if (found == m_output.end())
        return -1;
    found->second.append(bytes);
    return bytes.size();
}

// Empties the buffers but keeps their entries, so open resources stay open and writable.
void IoMSerialManager::clearOutputBuffers()
{
    for (auto &entry : m_output)
        entry.second.clear();
}

// --- The device

IoMSerialIODevice::IoMSerialIODevice(IoMSerialManager *manager) : m_manager(manager)
{
    // The direct connections run these lambdas inside the manager's emit. For a close this
    // matters: the number they compare exists just while the announcement runs. The bound resource
    // is compared at each signal, so a later bind needs no new connections.
    connect(
        manager, &IoMSerialManager::readyRead, this,
        [this](const SerialResource &resource) {
            if (resource == m_resource)
                emit readyRead();
        },
        Qt::DirectConnection);
    connect(
        manager, &IoMSerialManager::bytesWritten, this,
        [this](const SerialResource &resource, qint64 bytes) {
            if (resource == m_resource)
                emit bytesWritten(bytes);
        },
        Qt::DirectConnection);
    connect(
        manager, &IoMSerialManager::aboutToClose, this,
        [this](const SerialResource &resource) {
            if (resource == m_resource && m_heardClose != m_manager->closing(resource)) {
                // Recorded before the emit, so that a handler which calls close() on this device
                // finds the close already heard and does not announce it twice.
                m_heardClose = m_manager->closing(resource);
                emit aboutToClose();
            }
        },
        Qt::DirectConnection);
}

IoMSerialIODevice::~IoMSerialIODevice()
{
    // Disconnecting first keeps this device from announcing a close while it is being destroyed;
    // other devices on the same resource still hear it.
    disconnect(m_manager, nullptr, this, nullptr);
    if (isBound())
        m_manager->close(m_resource);
    m_resource = SerialResource();
}

bool IoMSerialIODevice::bind(const SerialResource &resource)
{
    // The device is bound whatever open answers. False says that the resource was already open, in
    // which case this device shares the existing buffers.
    m_resource = resource;
    return m_manager->open(resource);
}

bool IoMSerialIODevice::open(OpenMode mode)
{
    // One of these flags is enough to refuse the mode, so ReadWrite | Text fails although
    // ReadWrite alone is accepted.
    const OpenMode refused = Append | Truncate | Text | Unbuffered;
    if (mode == NotOpen || (mode & refused)) {
        engineLog(5, 2, "%s",
                  QCoreApplication::translate("IoMSerialIODevice", "Serial: Unsupported open mode").toUtf8().constData());
        return false;
    }
    return QIODevice::open(mode);
}

void IoMSerialIODevice::close()
{
    if (isBound()) {
        const quint64 running = m_manager->closing(m_resource);
        if (running == 0) {
            m_manager->close(m_resource);
        } else if (m_heardClose != running) {
            // Closed from a handler of that close before it reached this
            // device: unbound, it hears it here or not at all.
            m_heardClose = running;
            emit aboutToClose();
        }
    }
    // Unbinding comes last, because the lambda that announces the close compares against the
    // resource that is still bound.
    m_resource = SerialResource();
}

bool IoMSerialIODevice::atEnd() const
{
    return m_manager->bytesAvailable(m_resource) == 0;
}

qint64 IoMSerialIODevice::bytesAvailable() const
{
    return m_manager->bytesAvailable(m_resource);
}

qint64 IoMSerialIODevice::bytesToWrite() const
{
    return m_manager->bytesToWrite(m_resource) + QIODevice::bytesToWrite();
}

bool IoMSerialIODevice::canReadLine() const
{
    return m_manager->canReadLine(m_resource);
}

qint64 IoMSerialIODevice::readData(char *data, qint64 maxLength)
{
    const QByteArray bytes = m_manager->read(m_resource, maxLength);
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return bytes.size();
}

qint64 IoMSerialIODevice::readLineData(char *data, qint64 maxLength)
{
    // The manager's readLine keeps one byte back for a closing zero, while maxLength is already
    // the space usable for data. Adding one cancels that: for a maxLength of 4 it gets 5 and
    // returns at most 4 bytes, which fit the target.
    const QByteArray bytes = m_manager->readLine(m_resource, maxLength + 1);
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return bytes.size();
}

qint64 IoMSerialIODevice::writeData(const char *data, qint64 length)
{
    // A resource that isn't open gives -1, which QIODevice treats as a failed write.
    return m_manager->write(m_resource, QByteArray(data, int(length)));
}

// --- The stream

IoMSerial::IoMSerial(lua_State *state, IoMSerialManager *manager)
    : IoMStream(state), m_device(std::make_unique<IoMSerialIODevice>(manager))
{
    setDevice(m_device.get());
}

IoMSerial::~IoMSerial()
{
    // Closing the device announces it; the stream is no longer there to hear.
    disconnect(m_device.get(), nullptr, this, nullptr);
    // Done here rather than left to the member's own destruction, so the order after the
    // disconnect is plain and the device goes before the base stream is destroyed.
    m_device.reset();
}

void IoMSerial::push(lua_State *state, IoMSerial *serial)
{
    IoMStream::pushDerived(state, serial, IOM_SERIAL_CLASS, "Serial", &ioMSerialIndex, &ioMSerialNewIndex);
}

void IoMSerial::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version)
{
    // The base registration must come first: it provides the class table fetched next, whose "new"
    // is then replaced so that scripts create serial objects. The raw set stores the entry without
    // running metamethods.
    IoMStream::registerClass(state, table, name, version);
    lua_getfield(state, table, name);
    lua_pushliteral(state, "new");
    LuaGuard::pushFunction(state, &ioMSerialNew);
    lua_rawset(state, -3);
    lua_pop(state, 1);
    IoMStream::prepareDerived(state, IOM_SERIAL_CLASS, "Serial", &ioMSerialIndex, &ioMSerialNewIndex);
}
