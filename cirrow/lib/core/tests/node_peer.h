#ifndef CIRROW_CORE_TESTS_NODE_PEER_H
#define CIRROW_CORE_TESTS_NODE_PEER_H

// Node reference peers from the npm packages of the dependency script.

#include <cstdlib>
#include <string>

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

#endif
