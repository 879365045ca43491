#pragma once

// The byte stream of the IO-module Lua interface over an optional Qt device,
// and the counted sharing of such objects between Lua and the program.
// Everything here runs on the IO-module thread.

#include "lx_engine/io_modules/io_m_runtime.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QIODevice;
struct lua_State;

class IoMStream : public QObject
{
public:
    enum Handler
    {
        READY_READ,
        BYTES_WRITTEN,
        ABOUT_TO_CLOSE,
        HANDLER_COUNT
    };

    explicit IoMStream(lua_State *state);
    ~IoMStream() override;

    // Counts per object: every Lua value holding the stream and every
    // program part keeping it adds one; the last release deletes it.
    static void retain(IoMStream *stream);
    static void release(IoMStream *stream);
    static int referenceCount(const IoMStream *stream);
    // Pushes a Lua value holding the stream, as the full object or the read-only view.
    static void push(lua_State *state, IoMStream *stream, bool view);
    // The stream behind a full object (view false) or either form; null with an error pushed.
    static IoMStream *check(lua_State *state, int index, bool fullOnly);
    // Pushes the Stream metatable (full object or view). Classes derived in
    // Lua mark their own metatables with DERIVED_MARK = true, so that check
    // accepts their objects as full streams.
    static void pushMetatable(lua_State *state, bool view);
    static constexpr char DERIVED_MARK[] = "__iomstream";
    // Pushes a full object of a class derived in Lua from Stream: its own
    // metatable, made on first use, whose index and newIndex receive the
    // stream's own as upvalue 1 for the members they do not know.
    static void pushDerived(lua_State *state, IoMStream *stream, const char *metatable, const char *shownName,
                            int (*index)(lua_State *), int (*newIndex)(lua_State *));
    // Makes that metatable ahead, when the namespaces are registered: made
    // inside module code, a refused allocation could leave it half built.
    static void prepareDerived(lua_State *state, const char *metatable, const char *shownName,
                               int (*index)(lua_State *), int (*newIndex)(lua_State *));

    // Requires a device; the stream does not own it.
    void setDevice(QIODevice *device);
    QIODevice *device() const { return m_device.data(); }
    lua_State *state() const { return m_state; }
    const IoMLuaHandler &handler(Handler which) const { return m_handlers[which]; }
    // Writes to the device; what waits in it counts against the module's
    // memory cap. Past the cap nothing is written and the answer is false.
    bool write(lua_State *state, const char *bytes, size_t length, qint64 &written);
    void setHandler(Handler which, IoMLuaHandler handler) { m_handlers[which] = std::move(handler); }

    // The class table of the namespaces, with the open-mode constants.
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

protected:
    virtual void attachDevice(QIODevice *device);
    virtual void detachDevice(QIODevice *device);
    virtual void onReadyRead();
    virtual void onBytesWritten(qint64 count);
    virtual void onAboutToClose();

private:
    // Calls a notification handler with the full object and optional count.
    void notify(Handler which, const char *name, bool withCount, qint64 count);

    IoMLuaHandler m_handlers[HANDLER_COUNT];
    QPointer<QIODevice> m_device;
    lua_State *m_state;
    bool m_closing = false;
    // The object itself, and what its writes left waiting in the device.
    IoMHeldBytes m_held;
    IoMHeldBytes m_heldOutput;
};
