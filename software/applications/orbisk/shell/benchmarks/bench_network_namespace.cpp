// A launched application engine starts controller discovery: the benchmarks
// run in a network namespace of their own, with loopback up, so that no
// probe leaves the machine. The executable re-runs itself there first.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

__attribute__((constructor)) void shellBenchEnterNetworkNamespace()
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
        std::fprintf(stderr, "cannot find the benchmark program to re-run in a network namespace\n");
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
    std::perror("unshare (util-linux) is needed to run these benchmarks in a network namespace");
    _exit(1);
}

} // namespace
