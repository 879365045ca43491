/*
 * Checks over a real Unix socket that the crash handover server answers only the process it
 * watches, and that a process watch follows one pid until it ends. The helpers play the client:
 * one connects, one registers and judges the reply, one polls a condition with a time limit. The
 * server's callbacks raise counters, which the test reads to see a client come and go.
 */
#include "os/crash_handover.h"
#include "os/crash_handover_server.h"
#include "os/process_watch.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

int handoverTestConnect(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends REGISTER and waits a bounded time for the answer; false when the server hangs up instead.
bool handoverTestRegister(int fd, int32_t pid)
{
    Os::CrashHandover::Message hello;
    hello.type = Os::CrashHandover::REGISTER;
    hello.pid = pid;
    if (::send(fd, &hello, sizeof hello, MSG_NOSIGNAL) != ssize_t(sizeof hello))
        return false;
    pollfd p{fd, POLLIN, 0};
    // A hang-up also makes poll return 1; the recv below then gets less than a whole message and
    // the result is false.
    if (::poll(&p, 1, 5000) != 1)
        return false;
    Os::CrashHandover::Message answer;
    return ::recv(fd, &answer, sizeof answer, MSG_WAITALL) == ssize_t(sizeof answer) &&
           answer.type == Os::CrashHandover::REGISTERED;
}

template <class Condition>
bool handoverTestWait(Condition condition)
{
    // 500 rounds of 10 ms give about five seconds. The condition is tested once more after the
    // loop, so a change during the last sleep still counts.
    for (int i = 0; i < 500 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

} // namespace

TEST(CrashHandoverServer, ServesOnlyTheWatchedProcessAndTellsWhenItGoes)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/sock";
    // Atomic, as the callbacks raise them while the test thread sleeps in handoverTestWait.
    // Declared before the servers, so they outlive the callbacks that refer to them.
    std::atomic<int> connected{0}, exited{0};
    Os::CrashHandoverServer::Callbacks callbacks;
    callbacks.connected = [&] { ++connected; };
    callbacks.exited = [&] { ++exited; };

    {
        // Watching another process: our connection is dropped unanswered.
        Os::CrashHandoverServer other(::getppid(), path, dir.path().toStdString(), callbacks);
        ASSERT_TRUE(other.start());
        const int fd = handoverTestConnect(path);
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(handoverTestRegister(fd, ::getpid()));
        ::close(fd);
        EXPECT_EQ(connected, 0);
    }

    Os::CrashHandoverServer server(::getpid(), path, dir.path().toStdString(), callbacks);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error; // the stale socket of the first server is replaced
    Os::CrashHandoverServer second(::getpid(), path, dir.path().toStdString(), callbacks);
    // The first server still listens on this path, so a second start must fail and leave the
    // socket to it.
    EXPECT_FALSE(second.start(&error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;

    const int fd = handoverTestConnect(path);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(handoverTestRegister(fd, ::getpid()));
    EXPECT_TRUE(handoverTestWait([&] { return connected == 1; }));
    ::close(fd);
    // Closing the connection counts as the exit: the watched process is this test itself, which
    // still runs.
    EXPECT_TRUE(handoverTestWait([&] { return exited == 1; }));
}

TEST(ProcessWatch, FollowsOneProcessUntilItEnds)
{
    EXPECT_FALSE(Os::ProcessWatch(0).isRunning());
    EXPECT_FALSE(Os::ProcessWatch(-5).isRunning());
    EXPECT_TRUE(Os::ProcessWatch(::getpid()).isRunning());
    EXPECT_NE(Os::processStartTime(::getpid()), 0u);

    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted(5000));
    const qint64 pid = child.processId();
    Os::ProcessWatch watch(pid);
    EXPECT_TRUE(watch.isRunning());
    child.kill();
    // kill() only sends the signal. Waiting reaps the child, so the watch is asked once the
    // process is really gone.
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_FALSE(watch.isRunning());
    // A process that is gone when the watch is made never counts as running.
    EXPECT_FALSE(Os::ProcessWatch(pid).isRunning());
}
