#pragma once

// HTTP requests that IO modules prepare, and the responses that carry their
// handlers. Requests are validated and prepared here; sending them is not
// this program's part, so a response reacts only once a network reply is
// made its device. Everything runs on the IO-module thread.

#include "lx_engine/io_modules/io_m_object.h"
#include "lx_engine/io_modules/io_m_payload.h"
#include "lx_engine/io_modules/io_m_stream.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

class QNetworkReply;
class QSslConfiguration;
struct lua_State;

struct IoMHttpRequestData
{
    QNetworkRequest request;
    QByteArray method = "GET";
    bool valid = false;
};

class IoMHttpReply : public IoMStream
{
public:
    enum Handler
    {
        FINISHED,
        ERROR,
        DOWNLOAD_PROGRESS,
        UPLOAD_PROGRESS,
        CALLBACK,
        HANDLER_COUNT
    };

    explicit IoMHttpReply(lua_State *state);
    ~IoMHttpReply() override;

    const IoMLuaHandler &handler(Handler which) const { return m_handlers[which]; }
    void setHandler(Handler which, IoMLuaHandler handler) { m_handlers[which] = std::move(handler); }
    void setCallback(IoMLuaHandler callback) { m_handlers[CALLBACK] = std::move(callback); }
    void setPayload(IoMShared<IoMPayload> payload) { m_payload = std::move(payload); }
    const IoMShared<IoMPayload> &payload() const { return m_payload; }
    // Installed by the manager: wiring registers the response, the removal
    // erases its entry.
    void setRegistration(std::function<void(IoMHttpReply *)> wired, std::function<void(IoMHttpReply *)> removal)
    {
        m_wired = std::move(wired);
        m_removal = std::move(removal);
    }
    bool isReleased() const { return m_released; }
    QNetworkReply *networkReply() const;
    // True when any of the five references lives in that state.
    bool belongsTo(const lua_State *state) const;

    static void push(lua_State *state, IoMHttpReply *reply);
    static IoMHttpReply *check(lua_State *state, int index);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

protected:
    void attachDevice(QIODevice *device) override;
    void detachDevice(QIODevice *device) override;

private:
    void dispatch(Handler which, const char *name, int count, qint64 first, qint64 second);
    void onFinished();
    void onError(int code);
    void release();

    IoMLuaHandler m_handlers[HANDLER_COUNT];
    std::function<void(IoMHttpReply *)> m_wired;
    std::function<void(IoMHttpReply *)> m_removal;
    bool m_released = false;
    IoMShared<IoMPayload> m_payload;
};

// Responses share the stream's count.
inline void ioMRetain(IoMStream *stream)
{
    IoMStream::retain(stream);
}
inline void ioMRelease(IoMStream *stream)
{
    IoMStream::release(stream);
}

using IoMHttpShared = IoMShared<IoMHttpReply>;

class IoMHttpManager
{
public:
    IoMHttpManager();
    ~IoMHttpManager();
    IoMHttpManager(const IoMHttpManager &) = delete;
    IoMHttpManager &operator=(const IoMHttpManager &) = delete;

    // params at index. Rejections are logged after the prefix; a value that
    // must raise a Lua error leaves its text in argumentError.
    IoMHttpRequestData buildRequest(lua_State *state, int params, const QString &prefix, QByteArray &argumentError);
    // Null when the request is rejected.
    IoMHttpShared request(lua_State *state, int params, const IoMShared<IoMPayload> &payload,
                                    int callback, QByteArray &argumentError);
    void dropRepliesOf(const lua_State *state);
    size_t registeredCount() const { return m_registry->size(); }

    // Before a module state closes: the responses of the manager that
    // registered one in it are dropped.
    static void stateClosing(lua_State *state);

    static void registerFunctions(lua_State *state, int table, const char *name, const SoftwareVersion &version);

private:
    using Registry = std::unordered_map<const IoMHttpReply *, IoMHttpShared>;
    void remember(lua_State *state);

    std::shared_ptr<Registry> m_registry;
};

