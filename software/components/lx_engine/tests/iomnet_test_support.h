#pragma once

// A module state with one sandbox environment per API version, for the
// network, SSL and RDM classes; outside programs run with bounded waits.

#include "triggers_test_support.h"

#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/io_m_sandbox.h"
#include "playback_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace IoMNetTest {

class Lua : public ::testing::Test
{
protected:
    void SetUp() override { PlaybackTest::application(); }

    lua_State *state() { return module.state(); }

    QUuid environment(const SoftwareVersion &version = SoftwareVersion(2, 4, 0))
    {
        const std::string key = version.toStdString(true);
        auto found = environments.find(key);
        if (found == environments.end())
            found = environments.emplace(key, IoMEnvironment::create(state(), version, 1)).first;
        return found->second;
    }

    // Pops the value on the stack top into the 2.4.0 environment as name.
    void setGlobal(const char *name)
    {
        IoMEnvironment::push(state(), environment());
        lua_insert(state(), -2);
        lua_setfield(state(), -2, name);
        lua_pop(state(), 1);
    }

    // The result as text, or "error: " and the message.
    std::string run(const std::string &code, const SoftwareVersion &version = SoftwareVersion(2, 4, 0))
    {
        const std::string full = "local net, rdm, Stream = iomodules.net, iomodules.rdm, iomodules.Stream " + code;
        if (luaL_loadbufferx(state(), full.data(), full.size(), "=net", "t") != LUA_OK) {
            std::string message = std::string("compile: ") + lua_tostring(state(), -1);
            lua_pop(state(), 1);
            return message;
        }
        IoMEnvironment::push(state(), environment(version));
        lua_setupvalue(state(), -2, 1);
        QString message;
        if (!ioMGuardedCall(state(), 0, 1, message))
            return "error: " + message.toStdString();
        const char *text = luaL_tolstring(state(), -1, nullptr);
        std::string result = text ? text : "";
        lua_pop(state(), 2);
        return result;
    }

    IoMRuntimeModule module{1, QString()};
    std::map<std::string, QUuid> environments;
};

// Processes events until done answers true or the time runs out.
inline bool waitFor(const std::function<bool()> &done, int milliseconds = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Runs a program to its end within the time; its exit code, or -1.
inline int runProgram(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
                      int milliseconds = 60000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    if (!process.waitForFinished(milliseconds)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A python3 peer on 127.0.0.1 that prints its port on the first line and
// stops by itself after its script (or the time-out inside it) ends.
class PythonPeer
{
public:
    explicit PythonPeer(const QByteArray &script)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("python3", {"-c", QString::fromUtf8(script)});
        if (!m_process.waitForStarted(10000))
            return;
        if (IoMNetTest::waitFor([this] { return m_process.canReadLine(); }, 20000))
            m_port = quint16(m_process.readLine().trimmed().toUInt());
    }
    ~PythonPeer()
    {
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    quint16 port() const { return m_port; }
    QByteArray output()
    {
        m_process.waitForFinished(10000);
        return m_process.readAllStandardOutput();
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace IoMNetTest
