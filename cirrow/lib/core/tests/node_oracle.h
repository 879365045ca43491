#pragma once

// Runs a reference script under the machine's Node.js with the test peers
// that scripts/install-deps.sh puts into .deps/node.

#include <cstdio>
#include <string>
#include <vector>

namespace cirrow_test {

inline std::string shell_quote(const std::string &text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Standard output of `node tests/data/<script> args...`; empty when it failed.
inline std::string run_node_script(const std::string &script, const std::vector<std::string> &args)
{
    std::string command = "NODE_PATH=" + shell_quote(std::string(TIRNEL_SOURCE_DIR) + "/.deps/node/node_modules")
                          + " node " + shell_quote(std::string(TIRNEL_TEST_DATA_DIR) + "/" + script);
    for (const auto &arg : args) {
        command += " " + shell_quote(arg);
    }
    command += " 2>&1";
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
        output.append(chunk, n);
    }
    if (pclose(pipe) != 0) {
        output = "FAILED: " + output;
    }
    return output;
}

inline std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline std::string to_hex(const unsigned char *bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace cirrow_test
