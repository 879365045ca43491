// The objects module code makes and holds, from outside: their methods with
// values no script should pass, with devices attached as the program's own
// are, and the handlers they keep firing later from the event loop, after
// their instance or module went or while the runtime stops.

#include "bad_argument_sweep.h"
#include "iomfacilities_test_support.h"

#include "lx_engine/io_modules/io_m_servers.h"
#include "lx_engine/io_modules/io_m_sockets.h"
#include "lx_engine/io_modules/io_m_stream.h"

#include "os/tests/network_namespace.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <memory>
#include <string>
#include <vector>

namespace {

using IoMFacilitiesTest::IoMGpioLua;
using IoMFacilitiesTest::iomgpioChannel;
using IoMRuntimeTest::IoMRuntimeProject;
using IoMRuntimeTest::iomruntimeOnIoThread;
using TriggersTest::LogCapture;

bool sandboxObjectsLogged(LogCapture &log, const std::string &part)
{
    for (const auto &line : log.lines())
        if (line.text.find(part) != std::string::npos)
            return true;
    return false;
}

class SandboxObjects : public IoMGpioLua
{
protected:
    void TearDown() override
    {
        // The peers live on the IO-module thread and go before it does.
        if (IoModulesAPI::runtime())
            iomruntimeOnIoThread([this] { peers.reset(); });
        IoMGpioLua::TearDown();
    }

    // Sockets and a server of module code, with devices on 127.0.0.1.
    void attachDevices()
    {
        iomruntimeOnIoThread([this] {
            peers = std::make_unique<QObject>();
            auto *listener = new QTcpServer(peers.get());
            ASSERT_TRUE(listener->listen(QHostAddress::LocalHost));
            lua_State *state = moduleState();
            onGlobal("tcp", [&](lua_State *) {
                auto *socket = dynamic_cast<IoMNetTcpSocket *>(IoMStream::check(state, -1, true));
                ASSERT_NE(socket, nullptr);
                auto *device = new QTcpSocket;
                socket->setDevice(device);
                device->connectToHost(QHostAddress::LocalHost, listener->serverPort());
            });
            onGlobal("udp", [&](lua_State *) {
                auto *socket =
                    dynamic_cast<IoMNetUdpSocket *>(IoMNetClass::testCounted(state, -1, {IoMNetUdpSocket::LUA_CLASS}));
                ASSERT_NE(socket, nullptr);
                socket->setDevice(new QUdpSocket);
            });
            onGlobal("srv", [&](lua_State *) {
                auto *server =
                    dynamic_cast<IoMNetServer *>(IoMNetClass::testCounted(state, -1, {IoMNetServer::LUA_CLASS}));
                ASSERT_NE(server, nullptr);
                server->setServer(new QTcpServer);
            });
            onGlobal("tls", [&](lua_State *) {
                auto *socket = dynamic_cast<IoMNetSslSocket *>(IoMStream::check(state, -1, true));
                ASSERT_NE(socket, nullptr);
                socket->setDevice(new QSslSocket);
            });
            IoMEnvironment::push(state, environment());
            lua_pushcfunction(state, &BadArgumentSweep::rawMetatable);
            lua_setfield(state, -2, "rawmetatable");
            lua_pushcfunction(state, &BadArgumentSweep::rawUpvalues);
            lua_setfield(state, -2, "rawupvalues");
            lua_pop(state, 1);
        });
    }

    // Refreshes and lets the IO-module thread serve its sockets for a while.
    void serve(int rounds, int64_t &time)
    {
        for (int i = 0; i < rounds; ++i) {
            refresh(time += 10);
            QThread::msleep(5);
        }
    }

    std::unique_ptr<QObject> peers;
};

// Whatever the sockets reach stays inside a network namespace of its own.
TEST_F(SandboxObjects, EveryObjectMethodTakesBadArgumentsAndFailingHandlersFireLater)
{
    if (!NetNamespace::insideNamespace()) {
        NetNamespace::rerunInNamespace("ip link set lo up");
        return;
    }
    IoMNetClass::setBindAddress(QHostAddress::LocalHost);
    LogCapture log;
    ASSERT_EQ(lua(R"(
objects = {ain, din, dout, port}
local function add(o) objects[#objects + 1] = o return o end
local t = add(iomodules.Timer.new()) t.interval = 10 t:start()
local a = add(iomodules.Alarm.new()) a:set_time(0, 0, 0) a:start()
add(iomodules.Stopwatch.new()):start()
add(iomodules.AnalogInput.new()):bind(ain)
add(iomodules.DigitalInput.new()):bind(din)
add(iomodules.DigitalOutput.new()):bind(dout)
local s = add(iomodules.Serial.new()) s:bind(port) s:open(iomodules.Stream.READ_WRITE_MODE)
tcp = add(iomodules.net.TcpSocket.new())
udp = add(iomodules.net.UdpSocket.new())
srv = add(iomodules.net.TcpServer.new())
tls = add(iomodules.net.SslSocket.new())
tlssrv = add(iomodules.net.SslServer.new())
return #objects)"),
              "16");
    attachDevices();
    ASSERT_EQ(lua("return tostring(udp:bind(0)) .. tostring(srv:listen(0))"), "truetrue");
    int64_t time = 0;
    serve(3, time);

    const std::string sweep = BadArgumentSweep::script("rawmetatable");
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        const std::string object = "ROOTS = {} OBJECTS = {objects[" + std::to_string(i) + "]} ";
        const std::string result = lua((object + sweep).c_str());
        EXPECT_EQ(result.rfind("error", 0), std::string::npos) << result;
        EXPECT_GE(std::stoi(lua("return SWEEP_CLASSES")), 1) << "methods of the object reached";
        serve(2, time);
    }

    // Every handler of every object fails, and the objects run on. The
    // sweep left objects as their own handlers, which the registry would
    // keep alive: every object gets every handler name, inherited ones too.
    ASSERT_EQ(lua(R"(
local names, count = {}, 0
for _, o in ipairs(objects) do
  for _, held in ipairs(table.pack(rawupvalues(rawmetatable(o).__index))) do
    if type(held) == 'table' then
      for name in pairs(held) do
        if type(name) == 'string' and name:find('_handler$') then names[name] = true end
      end
    end
  end
end
for _, o in ipairs(objects) do
  for name in pairs(names) do
    if pcall(function() o[name] = function() error('late ' .. name, 0) end end) then count = count + 1 end
  end
  pcall(function() o:start() end)
end
local t = objects[5] t.interval = 0 t:start()
srv:close() srv.max_pending_connections = 30
return count > 10 and srv:listen(0))"),
              "true");
    iomruntimeOnIoThread([] {
        IoMGpioService &gpio = *IoModulesAPI::gpio();
        gpio.changeAnalogLevel(iomgpioChannel<AnalogInputResource>(1, 0, 3).value<AnalogInputResource>(), 9);
        gpio.changeDigitalInput(iomgpioChannel<DigitalInputResource>(1, 0, 4).value<DigitalInputResource>(), 1,
                                false);
    });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(std::stoi(lua("return srv.port"))));
    QUdpSocket sender;
    sender.writeDatagram("datagram", QHostAddress::LocalHost, quint16(std::stoi(lua("return udp.local_port"))));
    QElapsedTimer waited;
    waited.start();
    while (!(log.contains(5, 2, "Error calling Timer timeout handler: late timeout_handler") &&
             log.contains(5, 2, "Error calling TcpServer new connection handler: late new_connection_handler")) &&
           waited.elapsed() < 10000)
        serve(1, time);
    EXPECT_TRUE(log.contains(5, 2, "Error calling Timer timeout handler: late timeout_handler"));
    EXPECT_TRUE(log.contains(5, 2, "Error calling TcpServer new connection handler: late new_connection_handler"));

    // Collected, the objects take their bindings and devices with them.
    lua("objects, tcp, udp, srv, tls, tlssrv, ain, din, dout, port = nil collectgarbage() collectgarbage()");
    serve(3, time);
    EXPECT_EQ(lua("return string.rep('a', 2)"), "aa");
}

TEST_F(SandboxObjects, AHandlerPastTheTimeBoundEndsAndTheOtherTimersRunOn)
{
    LogCapture log;
    lua("n = 0 t = iomodules.Timer.new() t.single_shot = true t.timeout_handler = function() while true do end end "
        "t:start() u = iomodules.Timer.new() u.timeout_handler = function() n = n + 1 end u:start()");
    refresh(1);
    refresh(2);
    EXPECT_TRUE(sandboxObjectsLogged(log, "Error calling Timer timeout handler: script ran longer than"));
    refresh(3);
    EXPECT_EQ(lua("return n .. tostring(t.active) .. tostring(u.active)"), "2falsetrue");
}

TEST_F(SandboxObjects, ACertificateChainOfClaimedLengthEndsAtTheTimeBound)
{
    EXPECT_EQ(lua("c = iomodules.net.SslConfiguration.new() return select(2, pcall(function() "
                  "c.local_certificate_chain = setmetatable({}, {__len = function() return 0x7fffffff end}) end))"),
              "error: script ran longer than 2000 ms");
    EXPECT_EQ(lua("return #c.local_certificate_chain"), "0");
}

// Handlers that turn on the object that called them: a close inside the
// close notification, an input that unbinds and collects itself while its
// change is reported, a timer that collects itself.
TEST_F(SandboxObjects, HandlersThatReenterTheirOwnObjectEndAndTheObjectsServeOn)
{
    LogCapture log;
    EXPECT_EQ(lua("s = iomodules.Serial.new() s:bind(port) s:open(iomodules.Stream.READ_WRITE_MODE) closes = 0 "
                  "s.about_to_close_handler = function(self) closes = closes + 1 self:close() end s:close() "
                  "return tostring(iomodules.Serial.new():bind(port)) .. ' ' .. closes"),
              "true 1");
    EXPECT_FALSE(sandboxObjectsLogged(log, "about to close handler"));
    lua("seen = 0 d = iomodules.DigitalInput.new() d:bind(din) "
        "d.state_changed_handler = function() seen = seen + 1 d:close() d = nil collectgarbage() collectgarbage() end "
        "t = iomodules.Timer.new() t.timeout_handler = function(self) seen = seen + 10 t = nil self:stop() "
        "collectgarbage() collectgarbage() end t:start()");
    iomruntimeOnIoThread([] {
        const auto input = iomgpioChannel<DigitalInputResource>(1, 0, 4).value<DigitalInputResource>();
        IoModulesAPI::gpio()->changeDigitalInput(input, 1, false);
        IoModulesAPI::gpio()->changeDigitalInput(input, 0, false);
    });
    refresh(1);
    refresh(2);
    refresh(3);
    EXPECT_EQ(lua("return seen .. tostring(iomodules.DigitalInput.new():bind(din))"), "11true");
}

// --- Handlers that fire after what made them changed


// Each instance keeps a timer that fires at every refresh, a stopwatch and a
// TCP socket in the table it shares with its module, so they outlive it; the
// handlers hold the instance in a local (a removed instance's globals are
// gone) and use it.
const QByteArray sandboxObjectsKeepingInstance = R"(
local keep, instance = module.shared_table, instance
local t = iomodules.Timer.new()
t.timeout_handler = function(self)
  instance:set_status('power', 'tick')
end
t:start()
local w = iomodules.Stopwatch.new() w:start()
local s = iomodules.net.TcpSocket.new()
s.ready_read_handler = function(self)
  local data = self:read_all_string()
  keep.read = data
  instance:set_status('power', data)
end
keep[#keep + 1] = {t, w, s}
)";

class SandboxObjectsLifetime : public IoMRuntimeProject
{
protected:
    void SetUp() override
    {
        IoMRuntimeProject::SetUp();
        const QUuid uuid = QUuid::createUuid();
        writeScript(uuid, "module.lua", "keep = module.shared_table");
        writeScript(uuid, "instance.lua", sandboxObjectsKeepingInstance);
        moduleId = add(IoModule::ARRAY_ID, makeModule("Keeping", uuid, "module.lua"));
        instanceId = addInstance(moduleId);
    }
    void TearDown() override
    {
        if (IoModulesAPI::runtime())
            iomruntimeOnIoThread([this] { peers.reset(); });
        IoMRuntimeProject::TearDown();
    }

    // Gives the socket the latest instance kept a device connected to a listener
    // on 127.0.0.1.
    void attach()
    {
        iomruntimeOnIoThread([&] {
            if (!peers) {
                peers = std::make_unique<QObject>();
                listener = new QTcpServer(peers.get());
                ASSERT_TRUE(listener->listen(QHostAddress::LocalHost));
            }
            const IoMRuntimeModule &module = *IoModulesAPI::runtime()->runtime()->modules.at(moduleId);
            lua_State *state = module.state();
            const int top = lua_gettop(state);
            IoMEnvironment::push(state, module.environmentId());
            lua_getfield(state, -1, "keep");
            ASSERT_EQ(lua_rawgeti(state, -1, lua_Integer(lua_rawlen(state, -1))), LUA_TTABLE);
            lua_rawgeti(state, -1, 3);
            auto *socket = dynamic_cast<IoMNetTcpSocket *>(IoMStream::check(state, -1, true));
            lua_settop(state, top);
            ASSERT_NE(socket, nullptr);
            auto *device = new QTcpSocket;
            socket->setDevice(device);
            device->connectToHost(QHostAddress::LocalHost, listener->serverPort());
        });
    }

    // Writes to every socket connected so far, from the listener's side.
    void feed(const QByteArray &data)
    {
        QElapsedTimer waited;
        waited.start();
        bool connected = false;
        while (!connected && waited.elapsed() < 5000) {
            iomruntimeOnIoThread([&] {
                while (QTcpSocket *peer = listener->nextPendingConnection())
                    peer->setParent(peers.get());
                connected = !peers->findChildren<QTcpSocket *>().isEmpty();
            });
            QThread::msleep(5);
        }
        ASSERT_TRUE(connected);
        iomruntimeOnIoThread([&] {
            for (QTcpSocket *peer : peers->findChildren<QTcpSocket *>())
                peer->write(data);
        });
    }

    void serve(int64_t from, int64_t to)
    {
        for (int64_t time = from; time <= to && IoModulesAPI::runtime(); ++time) {
            EXPECT_EQ(IoModulesAPI::refresh(time), 0);
            QThread::msleep(5);
        }
    }

    Archive::ObjectId moduleId = Archive::INVALID_OBJECT;
    Archive::ObjectId instanceId = Archive::INVALID_OBJECT;
    std::unique_ptr<QObject> peers;
    QTcpServer *listener = nullptr;
};

// A timer's and a socket's handlers fire from the event loop after the
// instance that stored them is gone, after their module was reloaded, and
// the runtime stops with data waiting for them.
TEST_F(SandboxObjectsLifetime, HandlersKeptPastTheirInstanceFailCleanly)
{
    if (!NetNamespace::insideNamespace()) {
        NetNamespace::rerunInNamespace("ip link set lo up");
        return;
    }
    enum Change { REMOVE_INSTANCE, EDIT_MODULE, STOP_RUNTIME };
    const char released[] = "object already released";
    struct Case
    {
        Change change;
        const char *data;
        std::vector<std::string> logged;
        bool releasedHandles;
    };
    const Case cases[] = {
        // The handlers still run and find their instance's handle released.
        {REMOVE_INSTANCE,
         "removed",
         {"Error calling Stream ready read handler: object already released",
          "Error calling Timer timeout handler: object already released"},
         true},
        // A changed module is made again: what the old state held went with
        // it, and only the new instance's timer fires.
        {EDIT_MODULE, "edited", {"instance:set_status called on Edited 0 with invalid key power"}, false},
        {STOP_RUNTIME, "pending", {}, false},
    };
    IoModulesAPI::start(modules, "", "");
    attach();
    serve(1, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.change));
        switch (c.change) {
        case REMOVE_INSTANCE: {
            Archive::EditTransaction edit(db);
            Archive::removeObject(IoMInstance::ARRAY_ID, Archive::editObject(IoMInstance::ARRAY_ID, instanceId, db),
                                  db);
            edit.commit();
            break;
        }
        case EDIT_MODULE: {
            instanceId = addInstance(moduleId);
            IoModulesAPI::synchronise();
            attach();
            serve(10, 12);
            Archive::EditTransaction edit(db);
            Archive::editObject<IoModule>(moduleId, db)->name = "Edited";
            edit.commit();
            break;
        }
        case STOP_RUNTIME:
            break;
        }
        LogCapture log;
        IoModulesAPI::synchronise();
        feed(c.data);
        if (c.change == STOP_RUNTIME) {
            IoModulesAPI::stop();
            continue;
        }
        serve(20, 80);
        for (const std::string &line : c.logged)
            EXPECT_TRUE(sandboxObjectsLogged(log, line)) << line;
        EXPECT_EQ(sandboxObjectsLogged(log, released), c.releasedHandles);
    }
}

// Cleanup handlers that make new timers and then never end: each is stopped
// at the time bound, a timer made while the instance went runs on, and the
// runtime stops.
TEST_F(IoMRuntimeProject, CleanupHandlersThatMakeTimersAndNeverEndAreBounded)
{
    const QUuid uuid = QUuid::createUuid();
    writeScript(uuid, "module.lua", R"(
local keep = module.shared_table
module.cleanup = function()
  local t = iomodules.Timer.new()
  if t then t.timeout_handler = function() error('late module', 0) end t:start() keep.late = t end
  while true do end
end
)");
    writeScript(uuid, "instance.lua", R"(
local keep, error = module.shared_table, error
instance.cleanup = function()
  local t = iomodules.Timer.new()
  t.timeout_handler = function() error('after cleanup', 0) end
  t:start()
  keep[#keep + 1] = t
  while true do end
end
)");
    const auto moduleId = add(IoModule::ARRAY_ID, makeModule("Cleaning", uuid, "module.lua"));
    const auto instanceId = addInstance(moduleId);
    LogCapture log;
    IoModulesAPI::start(modules, "", "");
    ASSERT_EQ(IoModulesAPI::refresh(1), 0);
    {
        Archive::EditTransaction edit(db);
        Archive::removeObject(IoMInstance::ARRAY_ID, Archive::editObject(IoMInstance::ARRAY_ID, instanceId, db), db);
        edit.commit();
    }
    IoModulesAPI::synchronise();
    for (int64_t time = 2; time <= 4; ++time)
        ASSERT_EQ(IoModulesAPI::refresh(time), 0);
    EXPECT_TRUE(sandboxObjectsLogged(log, "Error calling Timer timeout handler: after cleanup"));
    IoModulesAPI::stop();
    int bounded = 0;
    for (const auto &line : log.lines())
        bounded += line.text.rfind("Error calling Module cleanup handler: script ran longer than", 0) == 0;
    EXPECT_EQ(bounded, 2) << "the instance's and the module's";
    EXPECT_FALSE(sandboxObjectsLogged(log, "late module"));
}

} // namespace
