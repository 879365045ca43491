#ifndef CIRROW_CORE_TESTS_EXPORTED_SYMBOLS_H
#define CIRROW_CORE_TESTS_EXPORTED_SYMBOLS_H

// What a shared library offers the programs that load it, read with nm as a
// controller's linker would see it.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace peers {

// Demangled names of the defined dynamic symbols of `library`; empty when nm
// cannot read it.
inline std::vector<std::string> exportedSymbols(const std::string &library)
{
    std::vector<std::string> names;
    const std::string command = "nm -D --defined-only -C '" + library + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // "<address> <kind> <name>", the name possibly with blanks.
        const size_t kind = line.find(' ');
        if (kind == std::string::npos || kind + 3 > line.size()) continue;
        names.push_back(line.substr(kind + 3));
    }
    return names;
}

// The names a controller may bind to: the interface and its constants.
inline bool isInterfaceName(const std::string &name)
{
    for (const char *prefix : {"cirrow_", "CIRROW_", "S3_"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The test-only overrides that must never reach a controller.
inline const std::vector<std::string> &seamNames()
{
    static const std::vector<std::string> names = {
        "cirrow_set_root_certificates_override", "cirrow_set_tls_keylog_callback",
        "cirrow_set_endpoint_override",          "cirrow_clear_endpoint_overrides",
        "cirrow_set_time_source"};
    return names;
}

}  // namespace peers

#endif
