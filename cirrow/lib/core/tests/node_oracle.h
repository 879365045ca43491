/*
 * Runs a Node.js script to completion and returns what it printed, with helpers to split that text
 * into lines and to turn bytes into the hex passed as arguments.
 */
#pragma once

// Reference scripts under Node.js with several arguments, and byte helpers.

#include "node_peer.h"

#include <string>
#include <vector>

namespace cirrow_test {

// Output of `node tests/data/<script> args...`; "FAILED: " and the output when it failed.
inline std::string run_node_script(const std::string &script, const std::vector<std::string> &args)
{
    // Must come before the run, because the child inherits the environment as it is at its start.
    useNodeModules();
    peers::TempDir dir;
    const std::string out = dir.file("out.txt");
    std::vector<std::string> argv{"node", testDataPath(script)};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!peers::run(argv, out)) {
        return "FAILED: " + peers::readFile(out);
    }
    // The text is read before the temporary folder, and the output file in it, is removed on
    // return.
    return peers::readFile(out);
}

// A final newline adds no empty entry, while blank lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b".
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
        // High half first: 0x3c becomes "3" and then "c".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace cirrow_test
