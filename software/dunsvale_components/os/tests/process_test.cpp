#include "os/process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Waits, with a bound that only a hung machine reaches, until the check holds. Only for a
// state no event tells of: that another thread of ours has reaped a child.
template <typename Check> bool eventually(Check check)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the pipe's writers wrote, once the last of them has closed it; the bound only ends a
// failing run.
std::string readToEnd(int fd)
{
    std::string text;
    char buffer[512];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 30000) != 1)
            return text;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return text;
        text.append(buffer, size_t(n));
    }
}

// The fields of /proc/<pid>/stat after the command's name; empty once the process is gone.
std::string processState(int64_t pid)
{
    const std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');
    return end == std::string::npos ? std::string() : stat.substr(end + 2);
}

TEST(StartDetached, TheProgramRunsInItsFolderWithItsArgumentsInASessionOfItsOwn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = QFile::encodeName(folder.path()).toStdString();
    // The program inherits the pipe's writing end and reports through it; its end of the
    // pipe closes when it ends.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const std::string script = "{ pwd; echo \"$$\"; ps -o sid= -p $$ | tr -d ' '; "
                               "printf '%s|' \"$@\"; echo; } > /dev/fd/" +
                               std::to_string(report[1]);
    int64_t pid = 0;
    const bool started =
        Os::startDetached("/bin/sh", {"-c", script, "sh", "first", "two words", ""}, path, &pid);
    ::close(report[1]);
    const std::string text = readToEnd(report[0]);
    ::close(report[0]);
    ASSERT_TRUE(started);

    std::istringstream lines(text);
    std::string cwd, ownId, session, arguments;
    std::getline(lines, cwd);
    std::getline(lines, ownId);
    std::getline(lines, session);
    std::getline(lines, arguments);
    EXPECT_EQ(cwd, path);
    EXPECT_EQ(ownId, std::to_string(pid));
    EXPECT_EQ(session, std::to_string(pid)) << "it leads a session of its own";
    EXPECT_EQ(arguments, "first|two words||");

    // Ended, it does not stay behind as a zombie of ours.
    EXPECT_TRUE(eventually([&] { return processState(pid).empty(); })) << processState(pid);
}

TEST(StartDetached, WhatCannotRunIsReportedAndStartsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = QFile::encodeName(folder.path()).toStdString();
    const std::string notRunnable = path + "/plain";
    {
        std::ofstream(notRunnable) << "#!/bin/sh\ntouch ran\n";
    }
    const struct
    {
        const char *what;
        std::string program;
        std::string folder;
    } cases[] = {
        {"a missing program", path + "/missing", path},
        {"a file that may not run", notRunnable, path},
        {"a missing working folder", "/bin/true", path + "/gone"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int64_t pid = -7;
        errno = 0;
        EXPECT_FALSE(Os::startDetached(c.program, {}, c.folder, &pid));
        EXPECT_NE(errno, 0);
        EXPECT_EQ(pid, -7);
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("ran"))));
}

} // namespace
