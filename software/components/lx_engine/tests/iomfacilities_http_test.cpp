/*
 * Drives the payload, mail, cloud and HTTP request objects from Lua and checks both what a script
 * sees and what the C++ side holds. A request made by a script is just prepared here: the tests
 * attach a network reply themselves with setDevice(), on the IO-module thread, and from then on
 * the registry behind webRequests() counts the response until it ends or its module goes. Real
 * traffic comes from a local nginx, a bound port that refuses, or a plain QTcpServer. Lua globals
 * such as p and r carry objects from one lua() call to the next within a test.
 */
#include "iomfacilities_test_support.h"

#include "lx_engine/io_modules/io_m_facilities.h"
#include "lx_engine/io_modules/io_m_http.h"
#include "lx_engine/io_modules/io_m_payload.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

namespace {

using IoMFacilitiesTest::IoMFacilityLua;
using IoMRuntimeTest::iomruntimeOnIoThread;
using TriggersTest::LogCapture;

// The expected log lines start with this, and buildRequest() is handed the same text as its
// prefix.
const std::string IOMHTTP_PREFIX = "IO module HTTP request: ";

// Gives the body for the payload on the stack top as text that can be compared: the raw bytes, or
// a marker when the object is no payload or its bytes cannot be made. An empty body and a failed
// one stay apart this way, since a failure reads "none: " and the reason.
std::string iomhttpPayloadBytes(lua_State *state)
{
    IoMCounted *object = IoMObjects::check(state, -1, IoMPayload::luaClass());
    if (!object)
        return "not a payload";
    QByteArray error;
    QBuffer *buffer = static_cast<IoMPayload *>(object)->buffer(state, &error);
    if (!buffer)
        return "none: " + error.toStdString();
    return buffer->data().toStdString();
}

TEST_F(IoMFacilityLua, PayloadsHoldTextOrByteTables)
{
    // A new payload has type 0, an empty string and no byte table. The last two digits are the
    // constants STRING = 0 and BYTE_TABLE = 1.
    EXPECT_EQ(lua("p = iomodules.Payload.new() return p.type .. '[' .. p.string .. ']' .. tostring(p.bytes) .. "
                  "iomodules.Payload.STRING .. iomodules.Payload.BYTE_TABLE"),
              "0[]nil01");
    struct Case
    {
        const char *code;
        const char *expected;
        const char *bytes;
    };
    // The cases share p, so each write replaces what the one before left. Reading a byte table
    // stops at the first entry that is no number, so {72, 105, 'x', 33} loses the 33 as well.
    // Integers keep their low eight bits: 300 - 256 = 44 = 0x2C, and -1 becomes 0xFF. A string
    // keeps its five characters in Lua, but its body ends at the NUL. Assigning a string to bytes
    // leaves an empty string payload. The fraction in {1.5} is accepted on writing and fails when
    // the buffer is asked for.
    const Case cases[] = {
        {"p.bytes = {72, 105} return p.type .. '[' .. p.string .. ']' .. type(p.bytes)", "1[]table", "Hi"},
        {"p.bytes = {72, 105, 'x', 33} return p.type", "1", "Hi"},
        {"p.bytes = {300, -1} return p.type", "1", "\x2C\xFF"},
        {"p.bytes = {} return p.type", "1", ""},
        {"p.string = 'ab\\0cd' return p.type .. tostring(p.bytes) .. #p.string", "0nil5", "ab"},
        {"p.bytes = 'text' return p.type .. '[' .. p.string .. ']'", "0[]", ""},
        {"p.bytes = {1.5} return p.type", "1", "none: payload byte 1: number has no integer representation"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lua(c.code), c.expected) << c.code;
        withGlobal("p", [&](lua_State *state) { EXPECT_EQ(iomhttpPayloadBytes(state), c.bytes) << c.code; });
    }
    // The buffer is kept until the next write: later edits of the table do not reach it.
    lua("t = {65} p.bytes = t");
    withGlobal("p", [&](lua_State *state) { EXPECT_EQ(iomhttpPayloadBytes(state), "A"); });
    // A body built afresh from the table would now read AB.
    lua("t[2] = 66");
    withGlobal("p", [&](lua_State *state) { EXPECT_EQ(iomhttpPayloadBytes(state), "A"); });
    EXPECT_EQ(lua("return pcall(function() p.type = 1 end)"), "false");
}

TEST_F(IoMFacilityLua, PayloadTextsAndBodiesCountAgainstTheModulesCap)
{
    // 64 MiB: the kept text (16 MiB in Lua, 32 MiB as the payload's) leaves
    // no room for the body's bytes.
    const char *make = "big = string.rep('x', 16 * 1024 * 1024) p = iomodules.Payload.new() p.string = big "
                       "return p.type";
    // After this chunk 16 + 32 = 48 MiB are in use. A body of 16 MiB more reaches 64 MiB, or 65536
    // KiB, before the rest of the Lua state is counted.
    EXPECT_EQ(lua(make), "0");
    // The prefix "error: " is the one luaHere() puts before the message of a chunk that failed,
    // while an error caught by a script's pcall comes back bare, as in the mail test.
    EXPECT_EQ(lua("return select(2, pcall(iomodules.http.request, {hostname = '127.0.0.1'}, p, function() end))"),
              "error: script used more than 65536 KiB");
    // Joining needs a new string of 32 MiB beside the 48 MiB in use, 80 in all. In the two calls
    // after this one, text and body without big make 32 + 16 = 48 MiB and fit, and the next
    // payload fits because the collected one no longer adds its 32.
    EXPECT_EQ(lua("return select(2, pcall(function() p.string = big .. big end))"),
              "error: script used more than 65536 KiB");
    // Without the Lua copy the body fits.
    EXPECT_EQ(lua("big = nil return type(iomodules.http.request({hostname = '127.0.0.1'}, p, function() end))"),
              "userdata");
    // What a collected payload held is free again.
    EXPECT_EQ(lua("p = nil collectgarbage() p = iomodules.Payload.new() p.string = string.rep('z', 16 * 1024 * 1024) "
                  "return p.type"),
              "0");
    // Drops the last large payload and shows that the state still runs code after the failures at
    // the cap.
    EXPECT_EQ(lua("p = nil collectgarbage() return 1"), "1");
}

TEST_F(IoMFacilityLua, MailIsAcceptedAndSentNowhereAndTheCloudIsAway)
{
    // send_mail() returns no values, so select('#') gives the 0. The 5 is reply_handler, which
    // keeps a value that is not a function.
    EXPECT_EQ(lua("m = iomodules.Mailgun.new('example.invalid', 'key') m.reply_handler = 5 "
                  "return select('#', m:send_mail('a', 'b', 'c', 'd', nil)) .. m.reply_handler"),
              "05");
    EXPECT_EQ(lua("return select('#', m:send_mail(1, 2, 3, 4))"), "0") << "numbers become texts";
    // pcall calls send_mail as a plain function, so m is argument 1 and the table argument 2, and
    // Lua has no name for the function but '?'.
    EXPECT_EQ(lua("return select(2, pcall(m.send_mail, m, {}, 'b', 'c', 'd'))"),
              "bad argument #2 to '?' (string expected, got table)");
    EXPECT_EQ(lua("return pcall(iomodules.Mailgun.new, {}, 'k')"), "false");
    EXPECT_EQ(lua("return tostring(iomodules.cloud.connected())"), "false");
}

TEST_F(IoMFacilityLua, RequestsAreBuiltFromTheirParameters)
{
    struct Case
    {
        const char *params;
        const char *url;
        const char *method;
        const char *headers;
    };
    // No slash or port is filled in for the first URL. An upper-case protocol comes out in lower
    // case, and a path that is already percent-encoded is not encoded twice. Header names are
    // expected in byte order, X-A before X-b before a, since a Lua table has no order of its own.
    // Names and values end at a NUL, so 'y\0z' gives y, and the numbers 2 and 1.5 become text. A
    // headers value that is no table adds no headers and leaves the request valid.
    const Case cases[] = {
        {"{hostname = 'example.invalid'}", "http://example.invalid", "GET", ""},
        {"{hostname = 'h.invalid', protocol = 'HTTPS', path = '/a%20b', query = 'x=1', port = 8443, method = "
         "'PUT'}",
         "https://h.invalid:8443/a%20b?x=1", "PUT", ""},
        {"{hostname = 'h.invalid', headers = {['X-b'] = 2, ['X-A'] = 'x', a = 'y\\0z', ['c\\0d'] = 1.5}}",
         "http://h.invalid", "GET", "X-A=x;X-b=2;a=y;c=1.5;"},
        {"{hostname = 'h.invalid', headers = 'none', flag = true}", "http://h.invalid", "GET", ""},
    };
    for (const Case &c : cases) {
        iomruntimeOnIoThread([&] {
            lua_State *state = moduleState();
            const int top = lua_gettop(state);
            // The chunk leaves its table on the stack top, where buildRequest() reads it at index
            // -1.
            ASSERT_EQ(luaL_dostring(state, (std::string("return ") + c.params).c_str()), LUA_OK);
            QByteArray error;
            const IoMHttpRequestData data =
                IoModulesAPI::webRequests()->buildRequest(state, -1, QString::fromStdString(IOMHTTP_PREFIX), error);
            EXPECT_TRUE(data.valid) << c.params;
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(data.request.url().toString(QUrl::FullyEncoded).toStdString(), c.url) << c.params;
            EXPECT_EQ(data.method.toStdString(), c.method);
            std::string headers;
            for (const QByteArray &name : data.request.rawHeaderList())
                headers += name.toStdString() + "=" + data.request.rawHeader(name).toStdString() + ";";
            EXPECT_EQ(headers, c.headers) << c.params;
            // This is the stack of the module's live state, so it goes back to the height it had.
            lua_settop(state, top);
        });
    }
}

TEST_F(IoMFacilityLua, BadRequestsAreLoggedAndAnswerNil)
{
    LogCapture log;
    struct Case
    {
        const char *code;
        const char *result;
        std::string logged;
    };
    // A request that cannot be built logs its reason and gives nil instead of raising. The last
    // case is milder: the unsupported value is logged, yet a response still comes back. The
    // protocol has to be a bare name, so even 'http:' with its colon is refused.
    const Case cases[] = {
        {"return tostring(iomodules.http.request(5))", "nil",
         IOMHTTP_PREFIX + "A property table is expected but the value passed in is not a table."},
        {"return tostring(iomodules.http.request({}))", "nil", IOMHTTP_PREFIX + "No host specified for HTTP request"},
        {"return tostring(iomodules.http.request({hostname = 'h', protocol = 'h2'}))", "nil",
         IOMHTTP_PREFIX + "Invalid protocol: h2"},
        {"return tostring(iomodules.http.request({hostname = 'h', protocol = 'http:'}))", "nil",
         IOMHTTP_PREFIX + "Invalid protocol: http:"},
        {"return tostring(iomodules.http.request({hostname = 'h', protocol = 'ht tp'}))", "nil",
         IOMHTTP_PREFIX + "Invalid protocol: ht tp"},
        {"return tostring(iomodules.http.request({hostname = 'a b'}))", "nil", IOMHTTP_PREFIX + "Invalid url: "},
        {"return tostring(iomodules.http.request({hostname = 'h', path = '/a b'}))", "nil",
         IOMHTTP_PREFIX + "Invalid url: "},
        {"return tostring(iomodules.http.request({hostname = 'h', secure = true}) ~= nil)", "true",
         IOMHTTP_PREFIX +
             "Unsupported value set for key secure in property table. Boolean values are not permitted in this case."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lua(c.code), c.result) << c.code;
        bool found = false;
        // rfind(text, 0) == 0 asks whether the line starts with the expected text, so whatever
        // follows "Invalid url: " is left open. Area and level have to match too.
        for (const auto &line : log.lines())
            found = found || (line.area == 5 && line.level == 2 && line.text.rfind(c.logged, 0) == 0);
        EXPECT_TRUE(found) << c.logged;
    }
    // Taken after the cases so that their lines do not count. The empty tables below would make
    // request() log a missing host, which is why silence from the other verbs means something.
    const size_t before = log.lines().size();
    EXPECT_EQ(lua("local h = iomodules.http return tostring(h.get({hostname = 'h'}, print)) .. "
                  "tostring(h.put({}, nil, print)) .. tostring(h.post({hostname = 'h'}, print)) .. "
                  "tostring(h.del({})) .. tostring(h.delete({}))"),
              "nilnilnilnilnil");
    EXPECT_EQ(log.lines().size(), before) << "the other verbs log nothing";

    // A bad payload or SSL configuration raises a Lua error, unlike the bad parameters above,
    // which are logged and give nil. Bytes are counted from 1, so the fraction in {1, 1.5} is byte
    // 2.
    EXPECT_EQ(lua("p = iomodules.Payload.new() p.bytes = {1, 1.5} "
                  "return select(2, pcall(iomodules.http.request, {hostname = 'h'}, p))"),
              "payload byte 2: number has no integer representation");
    EXPECT_EQ(lua("return pcall(iomodules.http.request, {hostname = 'h'}, iomodules.Timer.new())"), "false")
        << "a payload of another class";
    EXPECT_EQ(lua("return pcall(iomodules.http.request, {hostname = 'h', ssl_configuration = 5})"), "false");
    EXPECT_EQ(lua("return pcall(iomodules.http.request, {hostname = 'h', ssl_configuration = iomodules.Timer.new()})"),
              "false");
    EXPECT_EQ(lua("return tostring(iomodules.http.request({hostname = 'h', protocol = 'https', "
                  "ssl_configuration = iomodules.net.SslConfiguration.new()}) ~= nil)"),
              "true");
    // A Lua table does not store a nil field, so this is the same as a request without the key.
    EXPECT_EQ(lua("return tostring(iomodules.http.request({hostname = 'h', ssl_configuration = nil}) ~= nil)"),
              "true");
}

TEST_F(IoMFacilityLua, AnUnsentResponseKeepsItsFallbacksAndCostsNothingOnceDropped)
{
    // From the left, the expected text is headers nil, status_code 0, error 0, an empty
    // status_message, is_open false, zero bytes read, and the constant 203, the code a 404 reply
    // gives in the wired cases.
    EXPECT_EQ(lua("r = iomodules.http.request({hostname = 'h'}, nil, function() end) "
                  "return tostring(r.headers) .. r.status_code .. r.error .. '[' .. r.status_message .. ']' .. "
                  "tostring(r.is_open) .. #r:read_bytes(4) .. iomodules.http.Response.CONTENT_NOT_FOUND_ERROR"),
              "nil00[]false0203");
    // A handler is stored as given, even a number, while status_code refuses a write.
    EXPECT_EQ(lua("r.finished_handler = 5 return r.finished_handler"), "5");
    EXPECT_EQ(lua("return pcall(function() r.status_code = 1 end)"), "false");
    // With interval 0 the timer fires at each refresh after the first, which just sets its base.
    // Refreshes 2 to 6 therefore run the handler five times: 5 x 20 000 = 100 000 requests.
    lua("t = iomodules.Timer.new() t.timeout_handler = function() "
        "for i = 1, 20000 do iomodules.http.request({hostname = 'h', headers = {a = i}}, nil, print) end end "
        "t:start()");
    for (int64_t time = 1; time <= 6; ++time)
        refresh(time);
    // Collected twice, because Lua frees an object with a finaliser in the cycle after that
    // finaliser has run. The count is in KiB, so 4096 spread over 100 000 requests is about 42
    // bytes each, less than a request left behind would take.
    const int kilobytes = std::stoi(lua("collectgarbage() collectgarbage() return math.floor(collectgarbage('count'))"));
    EXPECT_LT(kilobytes, 4096) << "100 000 prepared requests leave nothing behind";
    iomruntimeOnIoThread([] { EXPECT_EQ(IoModulesAPI::webRequests()->registeredCount(), 0u); });
}

// nginx on 127.0.0.1 serving one file, with an access log of the headers.
// A port bound on 127.0.0.1 that never listens: connections are refused,
// and no other program can take the port meanwhile.
class IoMHttpRefusingPort
{
public:
    // A Python child holds the port: it binds to 0 to be given a free one and prints the number.
    // The flush is needed because output to a pipe is buffered and would otherwise stay unseen
    // until the sleep ends. The sleep also lets the child end by itself after 120 seconds if it is
    // not killed.
    IoMHttpRefusingPort()
    {
        m_holder.start("python3", {"-c", "import socket, sys, time\n"
                                         "s = socket.socket()\n"
                                         "s.bind(('127.0.0.1', 0))\n"
                                         "print(s.getsockname()[1], flush=True)\n"
                                         "time.sleep(120)\n"});
        // The port is not known before the child has printed it. Without a readable line toUInt()
        // gives 0, and port() returns 0.
        EXPECT_TRUE(m_holder.waitForReadyRead(10000));
        m_port = quint16(m_holder.readLine().trimmed().toUInt());
    }
    ~IoMHttpRefusingPort()
    {
        // Ending the child releases the port, so this object has to outlive the requests aimed at
        // it.
        m_holder.kill();
        m_holder.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_holder;
    quint16 m_port = 0;
};

class IoMHttpPeer
{
public:
    // Lays out two files holding hello, writes a configuration that keeps nginx inside the
    // temporary directory, starts it and waits until it takes connections. The files have no
    // extension, so nginx serves them as text/plain, its default type and the one that gzip_types
    // names.
    IoMHttpPeer()
    {
        const QString dir = m_dir.path();
        QDir().mkpath(dir + "/www");
        QFile page(dir + "/www/ok");
        page.open(QIODevice::WriteOnly);
        page.write("hello");
        page.close();
        QDir().mkpath(dir + "/www/chunked");
        QFile chunked(dir + "/www/chunked/ok");
        chunked.open(QIODevice::WriteOnly);
        chunked.write("hello");
        chunked.close();
        m_port = freePort();
        QFile config(dir + "/nginx.conf");
        config.open(QIODevice::WriteOnly);
        // The log format joins the request line, the X-Module header and the transfer encoding
        // with bars, and the wired test searches for these. Without daemon and master process, the
        // started process is the server itself, so killing it is enough. gzip_min_length 1 is
        // needed because the five bytes of hello lie below nginx's default of 20. arg() fills the
        // lowest marker first: each %1 gets the directory, then %2 the port.
        config.write(QStringLiteral(
                         "daemon off; master_process off; worker_processes 1; pid %1/nginx.pid; error_log %1/error.log;\n"
                         "events { worker_connections 32; }\n"
                         "http { log_format h '$request|$http_x_module|$sent_http_transfer_encoding'; access_log %1/access.log h;\n"
                         "  client_body_temp_path %1/body; proxy_temp_path %1/proxy; fastcgi_temp_path %1/fcgi;\n"
                         "  uwsgi_temp_path %1/uwsgi; scgi_temp_path %1/scgi;\n"
                         "  server { listen 127.0.0.1:%2; root %1/www;\n"
                         // Compressed on the fly, the length is unknown: the body goes chunked.
                         "    location /chunked/ { gzip on; gzip_types text/plain; gzip_min_length 1; } } }\n")
                         .arg(dir)
                         .arg(m_port)
                         .toUtf8());
        // Closing writes the buffered text out, and nginx reads the file as soon as it starts.
        config.close();
        m_nginx.setProcessChannelMode(QProcess::ForwardedChannels);
        m_nginx.start("nginx", {"-e", dir + "/error.log", "-p", dir, "-c", dir + "/nginx.conf"});
        EXPECT_TRUE(m_nginx.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        // A started process may not listen yet, so connections are tried until one succeeds or ten
        // seconds have passed. Without this an early request could be refused by the server that
        // is meant to answer it.
        while (clock.elapsed() < 10000) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200))
                break;
            QThread::msleep(50);
        }
    }
    ~IoMHttpPeer()
    {
        // The destructor body runs before m_dir is destroyed, so nginx is stopped when its
        // directory is removed.
        m_nginx.kill();
        m_nginx.waitForFinished(5000);
    }
    // Port 0 lets the system pick a free port. The probe closes when it goes out of scope, which
    // releases the number for nginx to bind.
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    quint16 port() const { return m_port; }
    QByteArray accessLog() const
    {
        // A log that cannot be opened reads as empty, so a search in it simply finds nothing.
        QFile log(m_dir.path() + "/access.log");
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_nginx;
    quint16 m_port = 0;
};

// One kind of reply to wire up. events is the exact text of the notes the Lua handlers make, in
// the order they came, joined with ' | '.
struct IoMHttpWiredCase
{
    const char *name;
    const char *path; // null: a refused port
    const char *events;
};

// Adds a parameter to the Lua fixture, so each case starts with a runtime and module of its own.
class IoMHttpWired : public IoMFacilityLua, public ::testing::WithParamInterface<IoMHttpWiredCase>
{
};

// Wires a response made in Lua to a real network reply and compares the order of the calls: error
// if there is one, progress, finished, and last the callback given to request(). The finished
// handler fails on purpose, and the callback has to run all the same.
TEST_P(IoMHttpWired, HandlersDispatchInOrderAndTheEntryIsReleasedOnce)
{
    const IoMHttpWiredCase &c = GetParam();
    LogCapture log;
    IoMHttpPeer peer;
    IoMHttpRefusingPort refusing;
    const quint16 port = c.path ? peer.port() : refusing.port();
    // The callback ends its note with done, which tells the waiting loop that nothing more is to
    // come. Progress is noted for got > 0, as a reply may also report zero bytes. The finished
    // handler indexes headers, so even a refused reply must give a table there: indexing nil would
    // raise before the note is made. Level 0 in error() leaves out the position, so the log shows
    // the bare text.
    lua(R"(
events = {}
local function note(text) events[#events + 1] = text end
r = iomodules.http.request({hostname = '127.0.0.1'}, nil, function(me)
  note('callback ' .. me.status_code .. ' ' .. tostring(me.error) .. ' done')
end)
r.error_handler = function(me, code) note('error ' .. code) end
r.finished_handler = function(me)
  local body = me.status_code == 200 and me:read_all_string() or '-'
  note('finished ' .. me.status_code .. ' [' .. me.status_message .. '] ' .. body .. ' ' ..
       tostring(me.headers['Server'] ~= nil))
  error('finished fails', 0)
end
r.download_progress_handler = function(me, got, total) if got > 0 then note('progress') end end
)");
    std::unique_ptr<QNetworkAccessManager> network;
    size_t wired = 0;
    // The access manager is created on the IO-module thread, where its replies then live and
    // signal, and it is destroyed there too. get() and setDevice() share this turn, so no signal
    // can be delivered before the response is attached.
    iomruntimeOnIoThread([&] {
        network = std::make_unique<QNetworkAccessManager>();
        onGlobal("r", [&](lua_State *state) {
            IoMHttpReply *reply = IoMHttpReply::check(state, -1);
            ASSERT_NE(reply, nullptr);
            // This request goes over the wire, not the one Lua described: it carries the chosen
            // port and the X-Module header that nginx logs.
            QNetworkRequest request(
                QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(c.path ? c.path : "/"))));
            request.setRawHeader("X-Module", "yes");
            QNetworkReply *sent = network->get(request);
            reply->setDevice(sent);
            // A collection between the reply's error and its finish takes
            // whatever Lua still held of the response from its handlers.
            QObject::connect(
                sent, &QNetworkReply::errorOccurred, sent, [this] { luaHere("collectgarbage() collectgarbage()"); },
                Qt::DirectConnection);
        });
        wired = IoModulesAPI::webRequests()->registeredCount();
        // Lua drops its handle before the reply can signal anything: the
        // registry alone keeps the wired response alive to its end.
        luaHere("r = nil collectgarbage()");
    });
    EXPECT_EQ(wired, 1u);
    QElapsedTimer clock;
    clock.start();
    std::string seen;
    // Each lua() call is a turn of its own on the IO-module thread, so the reply's signals are
    // handled between the polls.
    while (clock.elapsed() < 20000) {
        seen = lua("return table.concat(events, ' | ')");
        if (seen.size() >= 4 && seen.compare(seen.size() - 4, 4, "done") == 0)
            break;
        QThread::msleep(20);
    }
    EXPECT_EQ(seen, c.events);
    EXPECT_TRUE(log.contains(5, 2, "Error calling Response finished handler: finished fails"));
    iomruntimeOnIoThread([&] {
        // Down from 1 once the callback has run: the registry no longer holds the ended response.
        EXPECT_EQ(IoModulesAPI::webRequests()->registeredCount(), 0u);
        network.reset();
    });
    // A served case leaves a line such as GET /ok HTTP/1.1|yes|-, which shows that path and header
    // arrived. The refused case does not reach nginx.
    if (c.path) {
        EXPECT_TRUE(peer.accessLog().contains(QByteArray("GET ") + c.path + " HTTP/1.1|yes|"))
            << peer.accessLog().toStdString();
    }
    // The events are the same as for /ok, so the log is what shows that this body went out in
    // chunks.
    if (c.path && std::string(c.name) == "chunked") {
        EXPECT_TRUE(peer.accessLog().contains("|chunked")) << peer.accessLog().toStdString();
    }
}

// The error codes are those of QNetworkReply: 1 for a refused connection, 203 for content not
// found. A 404 still has a body and so a progress event, while a refused connection has no status,
// message or headers. The lambda builds the test names from name, so names have to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, IoMHttpWired,
    ::testing::Values(IoMHttpWiredCase{"ok", "/ok", "progress | finished 200 [OK] hello true | callback 200 0 done"},
                      IoMHttpWiredCase{"missing", "/missing",
                                       "error 203 | progress | finished 404 [Not Found] - true | callback 404 203 done"},
                      IoMHttpWiredCase{"chunked", "/chunked/ok",
                                       "progress | finished 200 [OK] hello true | callback 200 0 done"},
                      IoMHttpWiredCase{"refused", nullptr, "error 1 | finished 0 [] - false | callback 0 1 done"}),
    [](const ::testing::TestParamInfo<IoMHttpWiredCase> &info) { return std::string(info.param.name); });

TEST_F(IoMFacilityLua, TearingDownAModuleDropsItsWiredResponses)
{
    IoMHttpPeer peer;
    lua("r = iomodules.http.request({hostname = '127.0.0.1'}, nil, print)");
    std::unique_ptr<QNetworkAccessManager> network;
    // Wiring and teardown share one turn of the IO-module thread, so the reply cannot finish in
    // between, and the drop from 1 to 0 comes from the teardown.
    iomruntimeOnIoThread([&] {
        network = std::make_unique<QNetworkAccessManager>();
        onGlobal("r", [&](lua_State *state) {
            IoMHttpReply::check(state, -1)->setDevice(
                network->get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/ok").arg(peer.port())))));
        });
        IoMRuntime &runtime = *IoModulesAPI::runtime()->runtime();
        EXPECT_EQ(runtime.facilities->http.registeredCount(), 1u);
        runtime.instances.clear();
        // From here on moduleState() would read the first entry of an empty map, so lua() and
        // onGlobal() must not be called any more.
        runtime.modules.clear();
        EXPECT_EQ(runtime.facilities->http.registeredCount(), 0u);
        network.reset();
    });
}

// A request in flight when its module is made again: the peer answers only
// afterwards, into a network reply that must be gone with the old state.
TEST_F(IoMFacilityLua, AModuleMadeAgainAbandonsItsRequestsInFlight)
{
    LogCapture log;
    // Each handler raises a text that starts with "old ", so a call to one of them would show up
    // in the log searched at the end.
    lua("r = iomodules.http.request({hostname = '127.0.0.1'}, nil, function() error('old callback') end) "
        "r.finished_handler = function() error('old finished') end r.error_handler = function() error('old error') end");
    // One parent owns the listener, the manager and the accepted socket, so a single reset on the
    // IO-module thread destroys them where they live.
    std::unique_ptr<QObject> peers;
    QTcpServer *listener = nullptr;
    QNetworkAccessManager *network = nullptr;
    Archive::ObjectId module = Archive::INVALID_OBJECT;
    iomruntimeOnIoThread([&] {
        peers = std::make_unique<QObject>();
        listener = new QTcpServer(peers.get());
        ASSERT_TRUE(listener->listen(QHostAddress::LocalHost));
        network = new QNetworkAccessManager(peers.get());
        module = IoModulesAPI::runtime()->runtime()->modules.begin()->first;
        onGlobal("r", [&](lua_State *state) {
            IoMHttpReply::check(state, -1)->setDevice(
                network->get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(listener->serverPort())))));
        });
        // Now the registry alone holds the response, as it does for a script that keeps no
        // reference.
        luaHere("r = nil collectgarbage()");
        EXPECT_EQ(IoModulesAPI::webRequests()->registeredCount(), 1u);
    });
    ASSERT_NE(listener, nullptr);
    QTcpSocket *peer = nullptr;
    QByteArray asked;
    QElapsedTimer clock;
    clock.start();
    // The blank line ends the request header, so once it has arrived the request is in flight.
    // Each turn takes the connection if there is none yet and adds what has come in.
    while (!asked.contains("\r\n\r\n") && clock.elapsed() < 10000) {
        iomruntimeOnIoThread([&] {
            if (!peer && (peer = listener->nextPendingConnection()))
                peer->setParent(peers.get());
            if (peer)
                asked += peer->readAll();
        });
        QThread::msleep(5);
    }
    // Text can have arrived only through peer, so passing this check also means that peer is set;
    // it is used without a test from here on.
    ASSERT_TRUE(asked.startsWith("GET / HTTP/1.1")) << asked.toStdString();
    {
        // The rename is the edit that synchronise() acts on by building the module again.
        Archive::EditTransaction edit(db);
        Archive::editObject<IoModule>(module, db)->name = "Made again";
        edit.commit();
    }
    IoModulesAPI::synchronise();
    bool abandoned = false;
    iomruntimeOnIoThread([&] {
        // Counted before the answer is written, so the release comes from the rebuild and not from
        // a finished reply.
        EXPECT_EQ(IoModulesAPI::webRequests()->registeredCount(), 0u);
        peer->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    });
    clock.restart();
    // When the client side gives up its reply the connection closes, and the peer sees the
    // unconnected state. That can take several turns of the event loop.
    while (!abandoned && clock.elapsed() < 10000) {
        iomruntimeOnIoThread([&] { abandoned = peer->state() == QAbstractSocket::UnconnectedState; });
        QThread::msleep(5);
    }
    EXPECT_TRUE(abandoned) << "the old request's connection is closed";
    for (const auto &line : log.lines())
        EXPECT_EQ(line.text.find("old "), std::string::npos) << line.text;
    iomruntimeOnIoThread([&] { peers.reset(); });
}

} // namespace
