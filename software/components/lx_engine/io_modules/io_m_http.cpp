/*
 * Turns a Lua table of request parameters into a checked QNetworkRequest and gives the script a
 * response object whose Lua handlers run on the signals of a QNetworkReply. request() validates
 * first, then creates the response, stores payload and callback in it and installs two
 * registration functions. Attaching a network reply connects the signals and enters the response
 * in the manager's registry, which shares ownership until the response is released or its Lua
 * state closes. Failures take two routes: a rejected request is logged and gives nil, while a
 * wrong argument type comes back as text and is raised as a Lua error.
 */
#include "lx_engine/io_modules/io_m_http.h"

#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/io_modules/io_m_properties.h"
#include "lx_engine/io_modules/io_m_ssl.h"

#include "tarnix_core/util/log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <QCoreApplication>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QUrl>

#include <cstring>
#include <iterator>

namespace {

// Names the metatable that check() tests against, so push(), check() and registerClass() must all
// use this same string.
const char IOM_HTTP_REPLY_CLASS[] = "IoM.HttpResponse";
// The registry key under which a state remembers the manager that holds
// responses with references into it.
const char IOM_HTTP_MANAGER_KEY = 0;

QString ioMHttpTr(const char *text)
{
    return QCoreApplication::translate("IoMHttpManager", text);
}

void ioMHttpLog(int level, const QString &text)
{
    // The text goes in as an argument, not as the format, so a percent sign in a script's host
    // name or protocol is printed as it stands.
    engineLog(5, level, "%s", text.toUtf8().constData());
}

// Keeps the bytes before the first zero byte, so "X-A\0b" becomes "X-A"; input without one comes
// back whole.
QByteArray ioMHttpCutAtNul(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// The order must match the first four values of IoMHttpReply::Handler, because the position found
// here is cast to that enum. CALLBACK has no name here, so scripts can set it only through the
// request's third argument.
const char *const IOM_HTTP_HANDLER_NAMES[] = {"finished_handler", "error_handler", "download_progress_handler",
                                              "upload_progress_handler"};

int ioMHttpHandlerIndex(lua_State *state, int key)
{
    // Tested first because lua_tostring would turn a numeric key into a string in place, changing
    // the stack slot that the fallback accessor receives afterwards.
    if (lua_type(state, key) != LUA_TSTRING)
        return -1;
    const char *name = lua_tostring(state, key);
    for (int i = 0; i < int(std::size(IOM_HTTP_HANDLER_NAMES)); ++i)
        if (std::strcmp(name, IOM_HTTP_HANDLER_NAMES[i]) == 0)
            return i;
    return -1;
}

void ioMHttpPushText(lua_State *state, const QByteArray &bytes)
{
    // The explicit length keeps zero bytes inside the text, and empty bytes give an empty string
    // rather than nil.
    lua_pushlstring(state, bytes.constData(), size_t(bytes.size()));
}

// The response members over a network reply; fallbacks without one.
bool ioMHttpProperty(lua_State *state, IoMHttpReply *reply, const char *name)
{
    QNetworkReply *network = reply->networkReply();
    if (std::strcmp(name, "status_code") == 0) {
        const QVariant code = network ? network->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        // Stays 0 until the attached reply has a status to offer, so a script can compare the
        // member as a number at any time.
        lua_pushinteger(state, code.isValid() ? lua_Integer(code.toInt()) : 0);
    } else if (std::strcmp(name, "status_message") == 0) {
        ioMHttpPushText(state, network ? network->attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                                             .toByteArray()
                                       : QByteArray());
    } else if (std::strcmp(name, "error") == 0) {
        lua_pushinteger(state, network ? lua_Integer(int(network->error())) : 0);
    } else if (std::strcmp(name, "headers") == 0) {
        if (!network) {
            lua_pushnil(state);
        } else {
            // Filled through a map, so of two pairs with the same name the later one stays.
            IoMPropertyMap headers;
            for (const auto &pair : network->rawHeaderPairs())
                headers[QString::fromUtf8(pair.first)] = QVariant(QString::fromUtf8(pair.second));
            IoMProperties::toLua(state, headers);
        }
    } else {
        // Nothing has been pushed on this path; on the others exactly one value has. The caller
        // relies on that when it goes on to its fallback.
        return false;
    }
    return true;
}

// Looks a key up in three steps: handler names, then members of the network reply, then the
// accessor held in upvalue 1. The first match wins, so a name added to the first two hides the
// same name in the fallback.
int ioMHttpReplyIndex(lua_State *state)
{
    IoMHttpReply *reply = IoMHttpReply::check(state, 1);
    // check() has left its message on top of the stack, which is the value lua_error throws.
    if (!reply)
        return lua_error(state);
    const int handler = ioMHttpHandlerIndex(state, 2);
    if (handler >= 0) {
        reply->handler(IoMHttpReply::Handler(handler)).push();
        return 1;
    }
    if (lua_type(state, 2) == LUA_TSTRING && ioMHttpProperty(state, reply, lua_tostring(state, 2)))
        return 1;
    // Calls the fallback with the object and key and hands on its single result.
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_pushvalue(state, 1);
    lua_pushvalue(state, 2);
    lua_call(state, 2, 1);
    return 1;
}

int ioMHttpReplyNewIndex(lua_State *state)
{
    IoMHttpReply *reply = IoMHttpReply::check(state, 1);
    if (!reply)
        return lua_error(state);
    const int handler = ioMHttpHandlerIndex(state, 2);
    if (handler < 0) {
        lua_pushvalue(state, lua_upvalueindex(1));
        // Moves the fallback below the three arguments, giving function, object, key, value. The
        // settop to 4 then fixes that layout, so exactly three arguments reach the call.
        lua_insert(state, 1);
        lua_settop(state, 4);
        lua_call(state, 3, 0);
        return 0;
    }
    // Leaves the assigned value on top, where fromTop expects it; surplus values are dropped and a
    // missing one becomes nil.
    lua_settop(state, 3);
    reply->setHandler(IoMHttpReply::Handler(handler), IoMLuaHandler::fromTop(state));
    return 0;
}

IoMHttpManager *ioMHttpManager()
{
    return IoModulesAPI::webRequests();
}

// Runs the request with nothing of its own on the stack frame when it must
// raise: Lua unwinds by long jumps past C++ destructors.
int ioMHttpRequestCall(lua_State *state, QByteArray &error)
{
    IoMHttpManager *manager = ioMHttpManager();
    IoMShared<IoMPayload> payload;
    if (!lua_isnoneornil(state, 2)) {
        IoMCounted *object = IoMObjects::check(state, 2, IoMPayload::luaClass());
        if (!object) {
            // The message is copied out before the pop, as Lua may collect the string once it has
            // left the stack.
            error = lua_tostring(state, -1);
            lua_pop(state, 1);
            return -1;
        }
        payload = IoMShared<IoMPayload>(static_cast<IoMPayload *>(object));
    }
    // Comes after the payload check, so a wrong payload type raises an error even when there is no
    // manager, and only a well-typed call gets nil.
    if (!manager) {
        lua_pushnil(state);
        return 1;
    }
    // Fixes the slots as parameters, payload and callback. An omitted callback becomes nil, so
    // index 3 is valid for request().
    lua_settop(state, 3);
    IoMHttpShared reply = manager->request(state, 1, payload, 3, error);
    // Non-empty text is the only sign that an error must be raised. A null reply without text is a
    // rejection already logged, and becomes nil.
    if (!error.isEmpty())
        return -1;
    if (reply)
        IoMHttpReply::push(state, reply.get());
    else
        lua_pushnil(state);
    return 1;
}

int ioMHttpRequest(lua_State *state)
{
    {
        QByteArray error;
        const int results = ioMHttpRequestCall(state, error);
        if (results >= 0)
            return results;
        // Lua takes its own copy here, so the byte array can be destroyed at the end of the block,
        // before lua_error jumps away.
        lua_pushlstring(state, error.constData(), size_t(error.size()));
    }
    return lua_error(state);
}

// Sending is not this program's part: the other verbs prepare nothing.
int ioMHttpNothing(lua_State *state)
{
    lua_pushnil(state);
    return 1;
}

} // namespace

// --- Responses

IoMHttpReply::IoMHttpReply(lua_State *state) : IoMStream(state)
{
    // Binds each slot to the creating state without a reference, so belongsTo() already matches
    // that state before a script sets any handler.
    for (IoMLuaHandler &handler : m_handlers)
        handler = IoMLuaHandler(state, IoMLuaHandler::NONE);
}

// Signals are cut first so that none can reach a half-destroyed response. The network reply is
// deleted later through the event loop, because this destructor may be running inside one of its
// signals. Closing the buffer here covers responses that never reached onFinished().
IoMHttpReply::~IoMHttpReply()
{
    if (QNetworkReply *network = networkReply()) {
        detachDevice(network);
        network->deleteLater();
    }
    if (m_payload)
        m_payload->closeBuffer();
    m_payload.reset();
    m_removal = nullptr;
    m_wired = nullptr;
    for (int i = HANDLER_COUNT - 1; i >= 0; --i)
        m_handlers[i].release();
}

QNetworkReply *IoMHttpReply::networkReply() const
{
    // Null both without a device and with a device of another kind, so callers need a single test.
    return qobject_cast<QNetworkReply *>(device());
}

bool IoMHttpReply::belongsTo(const lua_State *state) const
{
    // One match is enough: a response with a handler in a closing state has to go, even if its
    // other slots belong elsewhere.
    for (const IoMLuaHandler &handler : m_handlers)
        if (handler.state() == state)
            return true;
    return false;
}

void IoMHttpReply::push(lua_State *state, IoMHttpReply *reply)
{
    IoMStream::pushDerived(state, reply, IOM_HTTP_REPLY_CLASS, "Response", &ioMHttpReplyIndex,
                           &ioMHttpReplyNewIndex);
}

IoMHttpReply *IoMHttpReply::check(lua_State *state, int index)
{
    // Compares the metatable first, so that a plain stream or another userdata is refused before
    // the static_cast below, which makes no check of its own.
    if (!luaL_testudata(state, index, IOM_HTTP_REPLY_CLASS)) {
        lua_pushliteral(state, "bad self: Response expected");
        return nullptr;
    }
    return static_cast<IoMHttpReply *>(IoMStream::check(state, index, true));
}

void IoMHttpReply::attachDevice(QIODevice *device)
{
    auto *network = qobject_cast<QNetworkReply *>(device);
    if (!network)
        return;
    // Direct connections run the Lua handlers inside the signal's emission, so they see the reply
    // as it is at that moment, and nothing is left queued for a response that has gone.
    connect(network, &QNetworkReply::finished, this, &IoMHttpReply::onFinished, Qt::DirectConnection);
    connect(
        network, &QNetworkReply::errorOccurred, this,
        [this](QNetworkReply::NetworkError code) { onError(int(code)); }, Qt::DirectConnection);
    connect(
        network, &QNetworkReply::downloadProgress, this,
        [this](qint64 received, qint64 total) {
            dispatch(DOWNLOAD_PROGRESS, "Response download progress handler", 2, received, total);
        },
        Qt::DirectConnection);
    connect(
        network, &QNetworkReply::uploadProgress, this,
        [this](qint64 sent, qint64 total) {
            dispatch(UPLOAD_PROGRESS, "Response upload progress handler", 2, sent, total);
        },
        Qt::DirectConnection);
    // Registers the response only after its signals are connected. One already released stays out:
    // release() acts once, so a new entry would not be removed by it and would keep the response
    // alive.
    if (m_wired && !m_released)
        m_wired(this);
}

void IoMHttpReply::detachDevice(QIODevice *device)
{
    // Drops each connection from this reply to this response, the lambdas included because they
    // were made with it as context. Connections to other receivers stay.
    if (auto *network = qobject_cast<QNetworkReply *>(device))
        disconnect(network, nullptr, this, nullptr);
}

// Calls one handler with the response as first argument, followed by the first count of the two
// numbers. Progress passes 2 and so gives three arguments; finished passes 0 and gives the
// response alone.
void IoMHttpReply::dispatch(Handler which, const char *name, int count, qint64 first, qint64 second)
{
    lua_State *state = m_handlers[which].state();
    // A handler without a state has nothing to call. The five slots cover the response and two
    // numbers with some room left.
    if (!state || !lua_checkstack(state, 5))
        return;
    // The handler may drop the last reference: the response lives until it returns.
    const IoMHttpShared held(this);
    callLuaHandlerWithArguments(m_handlers[which], QString::fromUtf8(name), [&](lua_State *L) {
        push(L, this);
        const qint64 values[] = {first, second};
        // Scripts receive the low 32 bits as a signed number: a total of -1, Qt's value for an
        // unknown size, stays -1, while 3000000000 arrives as -1294967296.
        for (int i = 0; i < count; ++i)
            lua_pushinteger(L, lua_Integer(int32_t(uint32_t(quint64(values[i])))));
        return count + 1;
    });
}

// Runs the finished handler, then the request's callback, and only then closes the payload and
// leaves the registry. The reference taken here spans all the steps; those in dispatch() end with
// each call, and release() may drop the registry's own.
void IoMHttpReply::onFinished()
{
    const IoMHttpShared held(this);
    dispatch(FINISHED, "Response finished handler", 0, 0, 0);
    dispatch(CALLBACK, "Response callback", 0, 0, 0);
    if (m_payload)
        m_payload->closeBuffer();
    release();
}

void IoMHttpReply::onError(int code)
{
    const IoMHttpShared held(this);
    // Passes the QNetworkReply error as a number, so a script can compare it with the class
    // constants; a missing page arrives as 203, CONTENT_NOT_FOUND_ERROR.
    dispatch(ERROR, "Response error handler", 1, code, 0);
    // A network reply signals finished after its error: the entry may be
    // the response's last reference, and released now it would take the
    // finished handler and the callback with it.
    const QNetworkReply *network = networkReply();
    if (!network || network->isFinished())
        release();
}

void IoMHttpReply::release()
{
    if (m_released)
        return;
    // Set before the removal runs, so a nested call returns at once. attachDevice() reads the same
    // flag.
    m_released = true;
    if (m_removal)
        m_removal(this);
}

// Publishes the error names as class constants and prepares the metatable that push() uses, with
// the same two accessors. The values are those of QNetworkReply::NetworkError and must stay equal
// to them, because "error" and the error handler pass Qt's number on unchanged. A code without a
// row, such as Qt's proxy errors from 101, still arrives as a plain number.
void IoMHttpReply::registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    static const IoMClassConstant errors[] = {
        {"NO_ERROR", 0},
        {"CONNECTION_REFUSED_ERROR", 1},
        {"REMOTE_HOST_CLOSED_ERROR", 2},
        {"HOST_NOT_FOUND_ERROR", 3},
        {"TIMEOUT_ERROR", 4},
        {"OPERATION_CANCELLED_ERROR", 5},
        {"SSL_HANDSHAKE_FAILED_ERROR", 6},
        {"TEMPORARY_NETWORK_FAILURE_ERROR", 7},
        {"NETWORK_SESSION_FAILED_ERROR", 8},
        {"TOO_MANY_REDIRECTS_ERROR", 10},
        {"INSECURE_REDIRECT_ERROR", 11},
        {"UNKNOWN_NETWORK_ERROR", 99},
        {"CONTENT_ACCESS_DENIED", 201},
        {"CONTENT_OPERATION_NOT_PERMITTED_ERROR", 202},
        {"CONTENT_NOT_FOUND_ERROR", 203},
        {"AUTHENTICATION_REQUIRED_ERROR", 204},
        {"CONTENT_RE_SEND_ERROR", 205},
        {"CONTENT_CONFLICT_ERROR", 206},
        {"CONTENT_GONE_ERROR", 207},
        {"UNKNOWN_CONTENT_ERROR", 299},
        {"PROTOCOL_UNKNOWN_ERROR", 301},
        {"PROTOCOL_INVALID_OPERATION_ERROR", 302},
        {"PROTOCOL_FAILURE", 399},
        {"INTERNAL_SERVER_ERROR", 401},
        {"OPERATION_NOT_IMPLEMENTED_ERROR", 402},
        {"SERVICE_UNAVAILABLE_ERROR", 403},
        {"UNKNOWN_SERVER_ERROR", 499},
    };
    IoMNamespaces::setClassTable(state, table, name, errors, std::size(errors));
    IoMStream::prepareDerived(state, IOM_HTTP_REPLY_CLASS, "Response", &ioMHttpReplyIndex, &ioMHttpReplyNewIndex);
}

// --- The manager

IoMHttpManager::IoMHttpManager() : m_registry(std::make_shared<Registry>()) {}

IoMHttpManager::~IoMHttpManager() = default;

// Builds the request in steps and sets valid only at the very end, so each early return means
// rejection. Bad values are logged; only a wrong ssl_configuration fills argumentError instead.
// The Lua stack is left at the height it had on entry once that field has been read.
IoMHttpRequestData IoMHttpManager::buildRequest(lua_State *state, int params, const QString &prefix,
                                                QByteArray &argumentError)
{
    IoMHttpRequestData data;
    // Made absolute because later pushes would shift a relative index.
    params = lua_absindex(state, params);
    const IoMPropertyMap table = IoMProperties::fromLua(
        state, params, IoMPropertyTypes::Number | IoMPropertyTypes::String | IoMPropertyTypes::Table, prefix, true);
    // A missing key gives an invalid QVariant, so isValid() below means "was given".
    const auto entry = [&table](const char *key) {
        const auto found = table.find(QString::fromLatin1(key));
        return found == table.end() ? QVariant() : found->second;
    };
    const QVariant host = entry("hostname");
    if (!host.isValid()) {
        ioMHttpLog(2, prefix + ioMHttpTr("No host specified for HTTP request"));
        return data;
    }
    QUrl url;
    // Every later setter clears QUrl's error: a malformed part is caught as it is set.
    url.setHost(host.toString(), QUrl::StrictMode);
    bool wellFormed = url.isValid();
    const QVariant protocol = entry("protocol");
    if (!protocol.isValid()) {
        url.setScheme(QStringLiteral("http"));
    } else {
        // Letters only, in any case: "HTTPS" is accepted and stored as "https", while "http:" or
        // "http2" is rejected.
        const QString text = protocol.toString();
        static const QRegularExpression letters(QStringLiteral("^[A-Za-z]+$"));
        if (!letters.match(text).hasMatch()) {
            ioMHttpLog(2, prefix + ioMHttpTr("Invalid protocol: ") + text);
            return data;
        }
        url.setScheme(text.toLower());
    }
    if (entry("path").isValid()) {
        url.setPath(entry("path").toString(), QUrl::StrictMode);
        // With a host set, QUrl wants the path to start with a slash: "/status" passes, "status"
        // makes the URL invalid.
        wellFormed = wellFormed && url.isValid();
    }
    if (entry("query").isValid()) {
        url.setQuery(entry("query").toString(), QUrl::StrictMode);
        wellFormed = wellFormed && url.isValid();
    }
    // The last setter, so the isValid() below still sees its error; 70000, for example, lies above
    // 65535 and rejects the request.
    if (entry("port").isValid())
        url.setPort(entry("port").toInt());
    if (!wellFormed || !url.isValid()) {
        ioMHttpLog(2, prefix + ioMHttpTr("Invalid url: ") + url.toString());
        return data;
    }
    data.request.setUrl(url);
    if (entry("method").isValid())
        data.method = entry("method").toString().toUtf8();
    const QVariant headers = entry("headers");
    // Raw header names are matched without regard to case, so the later of two spellings wins:
    // "Accept" sorts before "accept", and the value of "accept" is kept.
    if (headers.canConvert<IoMPropertyMap>()) {
        // The map is ordered by the keys' case-sensitive comparison.
        for (const auto &header : headers.value<IoMPropertyMap>())
            data.request.setRawHeader(ioMHttpCutAtNul(header.first.toUtf8()),
                                      ioMHttpCutAtNul(header.second.toString().toUtf8()));
    }
    // The property map takes only numbers, strings and tables, so the configuration object is read
    // from the Lua table itself. The raw read runs no metamethod that could raise an error past
    // the C++ objects here.
    if (lua_type(state, params) == LUA_TTABLE) {
        lua_pushliteral(state, "ssl_configuration");
        lua_rawget(state, params);
        const int value = lua_gettop(state);
        if (!lua_isnil(state, value)) {
            const IoMNetSslConfiguration *configuration = IoMNetSslConfiguration::test(state, value);
            if (!configuration) {
                argumentError = "bad argument 'ssl_configuration': SslConfiguration expected";
                // Removes the value again; the caller raises the error from the text and does not
                // need it on the stack.
                lua_settop(state, value - 1);
                return data;
            }
            data.request.setSslConfiguration(configuration->configuration());
        }
        lua_settop(state, value - 1);
    }
    data.valid = true;
    return data;
}

// Creates the response only after the parameters pass. A null result with argumentError set asks
// the caller to raise; without it, the reason has been logged.
IoMHttpShared IoMHttpManager::request(lua_State *state, int params, const IoMShared<IoMPayload> &payload,
                                      int callback, QByteArray &argumentError)
{
    const QString prefix = ioMHttpTr("IO module HTTP request: ");
    const IoMHttpRequestData data = buildRequest(state, params, prefix, argumentError);
    if (!data.valid)
        return {};
    IoMHttpShared reply(new IoMHttpReply(state));
    if (payload) {
        QBuffer *buffer = payload->buffer(state, &argumentError);
        if (!argumentError.isEmpty())
            return {};
        if (!buffer || !buffer->open(QIODevice::ReadOnly)) {
            ioMHttpLog(1, prefix + ioMHttpTr("Failed to read the payload (this shouldn't happen)\n"));
            return {};
        }
        // Handed over once the buffer is open; from here the response closes it, in onFinished()
        // or in its destructor.
        reply->setPayload(payload);
    }
    // Copies the callback to the top for fromTop(), leaving the caller's argument slot in place.
    lua_pushvalue(state, callback);
    reply->setCallback(IoMLuaHandler::fromTop(state));
    // Only a wired response can ever react: it is registered from then on, so
    // prepared requests that nothing sends cost nothing once Lua drops them.
    const std::weak_ptr<Registry> registry = m_registry;
    // The removal holds the registry weakly for two reasons. A strong pointer would close a cycle
    // from registry to response to function and back, and a response that Lua keeps beyond the
    // manager's life finds lock() empty and skips the erase.
    reply->setRegistration(
        [this, state](IoMHttpReply *wired) {
            remember(state);
            (*m_registry)[wired] = IoMHttpShared(wired);
        },
        [registry](IoMHttpReply *removed) {
            if (const auto live = registry.lock())
                live->erase(removed);
        });
    return reply;
}

// Moves matching responses out of the map before any is destroyed, so no destructor runs during
// the iteration, and erase() supplies the next valid iterator.
void IoMHttpManager::dropRepliesOf(const lua_State *state)
{
    std::vector<IoMHttpShared> dropped;
    for (auto it = m_registry->begin(); it != m_registry->end();) {
        if (it->second->belongsTo(state)) {
            dropped.push_back(std::move(it->second));
            it = m_registry->erase(it);
        } else {
            ++it;
        }
    }
    // Released once the registry is consistent: a destructor may reach it.
    dropped.clear();
}

// Uses the address of the key variable, not its value, as a registry key that no other code
// shares. Repeated calls simply overwrite the entry.
void IoMHttpManager::remember(lua_State *state)
{
    lua_pushlightuserdata(state, this);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &IOM_HTTP_MANAGER_KEY);
}

void IoMHttpManager::stateClosing(lua_State *state)
{
    // A state in which no response was ever wired holds nil here, so only the pop below remains to
    // be done. This has to run while the state is open, since the handlers refer into it.
    if (lua_rawgetp(state, LUA_REGISTRYINDEX, &IOM_HTTP_MANAGER_KEY) == LUA_TLIGHTUSERDATA)
        static_cast<IoMHttpManager *>(lua_touserdata(state, -1))->dropRepliesOf(state);
    lua_pop(state, 1);
}

// Fills the given table directly and ignores the name: for the entry "http.request" that table is
// "http", which receives "request" beside "get", "put" and the rest.
void IoMHttpManager::registerFunctions(lua_State *state, int table, const char *, const SoftwareVersion &)
{
    static const luaL_Reg functions[] = {{"request", &ioMHttpRequest}, {"get", &ioMHttpNothing},
                                         {"put", &ioMHttpNothing},     {"post", &ioMHttpNothing},
                                         {"del", &ioMHttpNothing},     {"delete", &ioMHttpNothing}};
    for (const luaL_Reg &function : functions) {
        LuaGuard::pushFunction(state, function.func);
        lua_setfield(state, table, function.name);
    }
}
