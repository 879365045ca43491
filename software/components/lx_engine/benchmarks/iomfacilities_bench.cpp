// The shared IO-module facilities: a refresh with 1000 running timers and
// stopwatches against one with none, a prepared HTTP request with five
// headers against the same QNetworkRequest built in C++, a serial stream
// writing 1 MB in 1 KB steps against QBuffer::write, and a GUI feature
// recompute with 200 listeners.

#include "bench_application.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_engine/io_modules/io_m_facilities.h"
#include "lx_engine/io_modules/io_m_properties.h"
#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_runtime_manager.h"
#include "lx_engine/io_modules/io_modules_api.h"

#include "lx_objects/gui_features.h"
#include "lx_objects/io_module.h"
#include "lx_objects/io_module_variables.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <future>
#include <memory>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// A project database with one module, and its runtime started.
class IoMFacilitiesBenchRuntime
{
public:
    IoMFacilitiesBenchRuntime()
    {
        LxEngineBench::application();
        LxObjects::registrationCount();
        m_db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction edit(m_db);
        auto *module = new IoModule;
        module->package.id = QUuid::createUuid();
        Archive::ObjectPtr<Archive::ObjectBase> handle(module, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(IoModule::ARRAY_ID, id, handle, m_db);
        edit.commit();
        IoModulesAPI::start(QString(), QString(), QString());
        IoModulesAPI::refresh(0);
    }
    ~IoMFacilitiesBenchRuntime()
    {
        IoModulesAPI::stop();
        Archive::deleteDatabase(m_db);
    }

    // Runs work(state) with the module's state on the IO-module thread.
    template <class F> void onIoThread(F &&work)
    {
        std::promise<void> done;
        auto finished = done.get_future();
        QMetaObject::invokeMethod(IoModulesAPI::runtime(), [&] {
            work(IoModulesAPI::runtime()->runtime()->modules.begin()->second->state());
            done.set_value();
        });
        finished.wait();
    }

private:
    uint32_t m_db = 0;
};

void iomfacilitiesRefresh(benchmark::State &state, int objects)
{
    IoMFacilitiesBenchRuntime runtime;
    runtime.onIoThread([objects](lua_State *lua) {
        lua_pushinteger(lua, objects);
        lua_setglobal(lua, "count");
        luaL_dostring(lua, "local m = iomodulesV240 keep = {} for i = 1, count // 2 do "
                           "local t = m.Timer.new() t.interval = 100000 t:start() keep[#keep + 1] = t "
                           "local s = m.Stopwatch.new() s:start() keep[#keep + 1] = s end");
    });
    int64_t time = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(IoModulesAPI::refresh(++time));
    state.counters["objects"] = objects;
}

void BM_IoMFacilitiesRefreshNone(benchmark::State &state)
{
    iomfacilitiesRefresh(state, 0);
}
BENCHMARK(BM_IoMFacilitiesRefreshNone)->UseRealTime();

void BM_IoMFacilitiesRefresh1000TimersAndStopwatches(benchmark::State &state)
{
    iomfacilitiesRefresh(state, 1000);
}
BENCHMARK(BM_IoMFacilitiesRefresh1000TimersAndStopwatches)->UseRealTime();

const char IOMFACILITIES_REQUEST[] =
    "return iomodulesV240.http.request({hostname = 'example.invalid', path = '/api', port = 8080, "
    "headers = {Accept = 'text/plain', ['X-One'] = '1', ['X-Two'] = '2', ['X-Three'] = '3', ['X-Four'] = '4'}}, "
    "nil, print)";

void BM_IoMFacilitiesHttpRequestFiveHeaders(benchmark::State &state)
{
    IoMFacilitiesBenchRuntime runtime;
    runtime.onIoThread([&state](lua_State *lua) {
        luaL_loadstring(lua, IOMFACILITIES_REQUEST);
        const int chunk = lua_gettop(lua);
        int steps = 0;
        for (auto _ : state) {
            lua_pushvalue(lua, chunk);
            lua_call(lua, 0, 1);
            lua_pop(lua, 1);
            // Lua's own collector would run at its pace; keep memory flat.
            if (++steps % 1000 == 0)
                lua_gc(lua, LUA_GCCOLLECT, 0);
        }
        lua_settop(lua, chunk - 1);
    });
}
BENCHMARK(BM_IoMFacilitiesHttpRequestFiveHeaders)->UseRealTime();

void BM_IoMFacilitiesQNetworkRequestFiveHeaders(benchmark::State &state)
{
    for (auto _ : state) {
        QUrl url;
        url.setHost(QStringLiteral("example.invalid"), QUrl::StrictMode);
        url.setScheme(QStringLiteral("http"));
        url.setPath(QStringLiteral("/api"), QUrl::StrictMode);
        url.setPort(8080);
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "text/plain");
        request.setRawHeader("X-Four", "4");
        request.setRawHeader("X-One", "1");
        request.setRawHeader("X-Three", "3");
        request.setRawHeader("X-Two", "2");
        benchmark::DoNotOptimize(request.rawHeaderList().size());
    }
}
BENCHMARK(BM_IoMFacilitiesQNetworkRequestFiveHeaders);

constexpr int kIoMFacilitiesMegabyte = 1024 * 1024;

void BM_IoMFacilitiesSerialWriteMegabyte(benchmark::State &state)
{
    IoMFacilitiesBenchRuntime runtime;
    runtime.onIoThread([&state](lua_State *lua) {
        // A serial resource as a property value brings it.
        SerialResource port;
        port.deviceKind = 2;
        port.deviceNumber = 1;
        IoMProperties::valueToLua(lua, QVariant::fromValue(port));
        lua_setglobal(lua, "port");
        luaL_dostring(lua, "s = iomodulesV240.Serial.new() s:bind(port) s:open(3) block = string.rep('x', 1024)");
        luaL_loadstring(lua, "for i = 1, 1024 do s:write_string(block) end return s.bytes_to_write");
        const int chunk = lua_gettop(lua);
        IoMSerialManager &serial = *IoModulesAPI::serialPorts();
        for (auto _ : state) {
            lua_pushvalue(lua, chunk);
            lua_call(lua, 0, 1);
            lua_pop(lua, 1);
            state.PauseTiming();
            serial.clearOutputBuffers();
            state.ResumeTiming();
        }
        lua_settop(lua, chunk - 1);
        state.SetBytesProcessed(int64_t(state.iterations()) * kIoMFacilitiesMegabyte);
    });
}
BENCHMARK(BM_IoMFacilitiesSerialWriteMegabyte)->UseRealTime();

void BM_IoMFacilitiesQBufferWriteMegabyte(benchmark::State &state)
{
    const QByteArray block(1024, 'x');
    for (auto _ : state) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        for (int i = 0; i < 1024; ++i)
            buffer.write(block);
        benchmark::DoNotOptimize(data.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kIoMFacilitiesMegabyte);
}
BENCHMARK(BM_IoMFacilitiesQBufferWriteMegabyte);

class IoMFacilitiesBenchListener : public GuiFeatureListener
{
public:
    using GuiFeatureListener::GuiFeatureListener;
    void featuresChanged() override { ++calls; }
    int calls = 0;
};

void BM_GuiFeaturesRecompute200Listeners(benchmark::State &state)
{
    LxEngineBench::application();
    LxObjects::registrationCount();
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    {
        GuiFeaturesManager manager(db);
        std::vector<std::unique_ptr<IoMFacilitiesBenchListener>> listeners;
        for (int i = 0; i < 200; ++i) {
            listeners.push_back(std::make_unique<IoMFacilitiesBenchListener>(&manager));
            listeners.back()->watchFeature(i % GuiFeaturesManager::FEATURE_COUNT, true);
        }
        GuiFeatures on;
        GuiFeatures off;
        for (int f = 0; f < GuiFeaturesManager::FEATURE_COUNT; ++f) {
            on.setFeature(f, GuiFeatures::Enabled);
            off.setFeature(f, GuiFeatures::Disabled);
        }
        bool flip = false;
        for (auto _ : state) {
            manager.recompute((flip = !flip) ? on : off);
        }
    }
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_GuiFeaturesRecompute200Listeners);

} // namespace
