#ifndef CIRROW_CORE_TESTS_NODE_PEER_H
#define CIRROW_CORE_TESTS_NODE_PEER_H

// Node reference peers from the npm packages of the dependency script.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "peer_support.h"

inline std::string nodeModulesDir() { return std::string(TIRNEL_SOURCE_DIR) + "/.deps/node/node_modules"; }

inline std::string testDataPath(const std::string &name) { return std::string(TIRNEL_TEST_DATA_DIR) + "/" + name; }

inline void useNodeModules() { setenv("NODE_PATH", nodeModulesDir().c_str(), 1); }

// Runs a script of tests/data with one argument; what it printed, empty when it failed.
inline std::string runNodeScript(const std::string &script, const std::string &argument)
{
    useNodeModules();
    peers::TempDir dir;
    const std::string out = dir.file("out.txt");
    if (!peers::run({"node", testDataPath(script), argument}, out)) return std::string();
    return peers::readFile(out);
}

// A script of tests/data serving on a free loopback port (its first argument)
// for the life of the object; what it prints is kept as a log of lines.
class NodePeer {
public:
    NodePeer(const std::string &script, const std::vector<std::string> &arguments)
        : port_(peers::freePort()), log_(dir_.file("peer.log"))
    {
        useNodeModules();
        std::vector<std::string> argv{"node", testDataPath(script), std::to_string(port_)};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        process_ = std::make_unique<peers::ChildProcess>(argv, log_);
        EXPECT_TRUE(peers::waitForPort(port_, 10000)) << log();
    }
    uint16_t port() const { return uint16_t(port_); }
    std::string log() const { return peers::readFile(log_); }
    // The logged lines that start with the prefix, without it.
    std::vector<std::string> lines(const std::string &prefix) const
    {
        std::vector<std::string> out;
        const std::string text = log();
        for (size_t at = 0; at < text.size();) {
            size_t nl = text.find('\n', at);
            if (nl == std::string::npos) nl = text.size();
            if (text.compare(at, prefix.size(), prefix) == 0)
                out.push_back(text.substr(at + prefix.size(), nl - at - prefix.size()));
            at = nl + 1;
        }
        return out;
    }

private:
    int port_;
    peers::TempDir dir_;
    std::string log_;
    std::unique_ptr<peers::ChildProcess> process_;
};

#endif
