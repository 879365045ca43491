#pragma once

// Tests that probe, multicast or broadcast run themselves again inside a user
// and network namespace of their own, so nothing leaves the machine. Shared by
// the tests of every library that needs it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace NetNamespace {

inline bool insideNamespace()
{
    return std::getenv("TIRNEL_NETNS_CHILD") != nullptr;
}

// A shell command's output, standard error included.
inline std::string run(const std::string &command)
{
    std::string output;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

// Runs the current test again inside a fresh namespace prepared by `setup`;
// the options name the namespaces that unshare makes.
inline void rerunInNamespace(const std::string &setup, const std::string &unshareOptions = "-rn")
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    const std::string command = "TIRNEL_NETNS_CHILD=1 unshare " + unshareOptions + " sh -c '" + setup + " && exec \"$0\" --gtest_filter=" +
                                filter + "' '" + exe + "' 2>&1";
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

} // namespace NetNamespace
