// A program that crashes on request, with the real crash client handing the crash to the real
// monitor. Arguments: mode (segv, abort, fpe, overflow, exit), monitor folder, services name. With the one
// argument "stacks" it runs 16 threads that each use 1 MB of stack, says "ready" and waits.
#include "tarnix_core/util/crash_client.h"
#include "tarnix_core/util/thread.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_divisor{0};
std::atomic<bool> g_stop{false};

__attribute__((noinline)) void crasherWriteThroughNull()
{
    volatile int* target = nullptr;
    *target = 42;
}

__attribute__((noinline)) void crasherAbort()
{
    std::abort();
}

__attribute__((noinline)) int crasherDivide(int value)
{
    return value / g_divisor.load();
}

// Runs off the end of its thread's stack; the frame is used after the call so that it cannot
// become a loop.
__attribute__((noinline)) int crasherOverflow(volatile char* previous)
{
    volatile char frame[1024];
    frame[0] = char(previous[0] + 1);
    if (g_divisor.load() < 0)
        return frame[0];
    return crasherOverflow(frame) + frame[0];
}

void crasherOverflowEntry(void*)
{
    volatile char start[1] = {0};
    crasherOverflow(start);
}

__attribute__((noinline)) void crasherIdle()
{
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

__attribute__((noinline)) void crasherDeepStack(std::atomic<int>& ready)
{
    volatile char used[1024 * 1024];
    for (size_t i = 0; i < sizeof used; i += 64)
        used[i] = char(i);
    ++ready;
    crasherIdle();
    (void)used[0];
}

int crasherStacks()
{
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&] { crasherDeepStack(ready); });
    while (ready < 16)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::printf("ready\n");
    std::fflush(stdout);
    // Until the caller closes our input.
    while (std::getchar() != EOF) {
    }
    g_stop = true;
    for (std::thread& t : threads)
        t.join();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "stacks") == 0)
        return crasherStacks();
    if (argc != 4)
        return 2;
    const std::string mode = argv[1];
    CrashClient settings;
    settings.monitorFolder = QString::fromUtf8(argv[2]);
    settings.monitorExecutable = QStringLiteral("/tirnel_monitor");
    settings.servicesName = QString::fromUtf8(argv[3]);
    setCrashInfoKey(QCoreApplication::applicationPid());
    CrashInfoFields fields;
    fields.sourceRevision = QStringLiteral("r1234");
    fields.softwareVersion = SoftwareVersion(3, 2, 1);
    writeCrashInfoFields(fields);
    CrashClient client(CrashClient::REGISTER, settings);
    std::printf("registered %d\n", client.registeredWithServer() ? 1 : 0);
    std::fflush(stdout);

    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(crasherIdle);
    if (mode == "wait") {
        // Until the caller closes our input, or ends us.
        while (std::getchar() != EOF) {
        }
    }
    if (mode == "exit" || mode == "wait") {
        g_stop = true;
        for (std::thread& t : threads)
            t.join();
        return 0;
    }
    if (mode == "overflow") {
        // On a thread started as the program starts its long-lived ones.
        Tarnix::Thread overflowing;
        overflowing.start(&crasherOverflowEntry, nullptr, "overflow", 3);
        overflowing.stop();
        return 3;
    }
    // The crash happens in a third thread, not the main one.
    std::thread crashing([&] {
        if (mode == "segv")
            crasherWriteThroughNull();
        else if (mode == "abort")
            crasherAbort();
        else if (mode == "fpe")
            std::printf("%d\n", crasherDivide(7));
    });
    crashing.join();
    g_stop = true;
    for (std::thread& t : threads)
        t.join();
    return 3;
}
