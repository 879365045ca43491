#pragma once

// Request bodies of IO modules as text or byte tables, the mail sender whose
// calls are accepted and go nowhere, and the cloud connection status.

#include "lx_engine/io_modules/io_m_object.h"

#include "tarnix_core/util/software_version.h"

#include <QBuffer>
#include <QObject>
#include <QString>

#include <memory>

struct lua_State;

class IoMPayload : public IoMCounted
{
public:
    enum Type
    {
        STRING = 0,
        BYTE_TABLE = 1
    };

    explicit IoMPayload(lua_State *state);
    ~IoMPayload() override;

    Type type() const { return m_type; }
    const QString &text() const { return m_text; }
    const IoMLuaHandler &byteTable() const { return m_byteTable; }
    void setText(const QString &text);
    // The UTF-8 text of module code; false, with the payload unchanged, when
    // its copy would pass the module's memory cap.
    bool setText(lua_State *state, const char *text, size_t length);
    // Keeps a reference to the value at index when it is a table.
    void setBytes(lua_State *state, int index);
    // The bytes, made once and kept until the next write; not opened. A byte
    // table entry without an integer value, or bytes past the module's memory
    // cap, give none and the reason in error, for the caller to raise once it
    // owns nothing. state is the running one.
    QBuffer *buffer(lua_State *state, QByteArray *error = nullptr);
    // Closes the buffer made before, if any; makes none.
    void closeBuffer();

    static const IoMClass &luaClass();
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

private:
    void drop();

    lua_State *m_state;
    Type m_type = STRING;
    std::unique_ptr<QBuffer> m_buffer;
    QByteArray m_bytes;
    QString m_text;
    IoMLuaHandler m_byteTable;
    // What the text and the bytes take.
    IoMHeldBytes m_held;
};

class IoMMailgun : public QObject, public IoMCounted
{
public:
    explicit IoMMailgun(lua_State *state);
    ~IoMMailgun() override;
    IoMLuaHandler *luaHandlers() override { return &replyHandler; }

    IoMLuaHandler replyHandler;

    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);
};

namespace IoMCloud {

void registerTable(lua_State *state, int table, const char *name, const SoftwareVersion &version);

} // namespace IoMCloud
