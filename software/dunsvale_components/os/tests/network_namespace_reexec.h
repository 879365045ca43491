#pragma once
// Re-runs the executable in a network namespace of its own with loopback up,
// before anything starts, so that nothing it sends leaves the machine.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// what names the program in the error texts ("tests", "benchmarks").
inline void reexecInNetworkNamespace(const char *what)
{
    if (std::getenv("TIRNEL_NETNS_CHILD"))
        return;
    setenv("TIRNEL_NETNS_CHILD", "1", 1);
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\0', start);
        arguments.push_back(all.substr(start, end - start));
        start = end == std::string::npos ? all.size() : end + 1;
    }
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0 || arguments.empty()) {
        std::fprintf(stderr, "cannot find the %s program to re-run in a network namespace\n", what);
        _exit(1);
    }
    exe[length] = '\0';
    std::vector<std::string> command{"unshare", "-rn", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\"", exe};
    command.insert(command.end(), arguments.begin() + 1, arguments.end());
    std::vector<char *> argv;
    for (std::string &argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp("unshare", argv.data());
    std::fprintf(stderr, "unshare (util-linux) is needed to run these %s in a network namespace: ", what);
    std::perror("");
    _exit(1);
}
