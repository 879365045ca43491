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

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Waits, with a bound that only a hung machine reaches, until the check holds.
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
    const std::string report = path + "/report";
    // The report appears whole: it is renamed into place once written.
    const std::string script = "{ pwd; echo \"$$\"; ps -o sid= -p $$ | tr -d ' '; "
                               "printf '%s|' \"$@\"; echo; } > report.part && mv report.part report";
    int64_t pid = 0;
    ASSERT_TRUE(Os::startDetached("/bin/sh", {"-c", script, "sh", "first", "two words", ""}, path, &pid));
    ASSERT_TRUE(eventually([&] { return QFile::exists(QString::fromStdString(report)); }));

    std::istringstream lines(readAll(report));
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
