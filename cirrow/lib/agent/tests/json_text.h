#pragma once

// Compact JSON texts of payloads, and Python's json as an outside judge of them.

#include "peer_support.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace agent_test {

inline std::string compact(const rapidjson::Value &value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// True when Python parses every text and writes it back compactly, byte for
// byte, with its members in the same order.
inline bool python_round_trips(const std::vector<std::string> &texts, std::string *report = nullptr)
{
    peers::TempDir dir;
    std::string lines;
    for (const auto &text : texts)
        lines += text + "\n";
    peers::writeFile(dir.file("payloads.jsonl"), lines);
    peers::writeFile(dir.file("check.py"),
                     "import json, sys\n"
                     "bad = 0\n"
                     "for line in open(sys.argv[1], encoding='utf-8').read().splitlines():\n"
                     "    again = json.dumps(json.loads(line), separators=(',', ':'), ensure_ascii=False)\n"
                     "    if again != line:\n"
                     "        print('differs:', line, again)\n"
                     "        bad += 1\n"
                     "sys.exit(1 if bad else 0)\n");
    const bool ok =
        peers::run({"python3", dir.file("check.py"), dir.file("payloads.jsonl")}, dir.file("check.log"));
    if (report)
        *report = peers::readFile(dir.file("check.log"));
    return ok;
}

// What an observer wrote once it holds `lines` lines, or after ten seconds.
inline std::string wait_for_lines(const std::string &path, size_t lines)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text = peers::readFile(path);
    while (size_t(std::count(text.begin(), text.end(), '\n')) < lines &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = peers::readFile(path);
    }
    return text;
}

} // namespace agent_test
