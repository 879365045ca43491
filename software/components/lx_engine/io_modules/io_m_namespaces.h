#pragma once

// The versioned Lua namespaces of IO modules, one global table per
// supported module API version, and the class tables they hold.

#include "tarnix_core/util/software_version.h"

#include <QByteArray>

#include <cstddef>
#include <vector>

struct lua_State;

// One row of the registration table. fill stores the entry under name in the
// (sub-)namespace table at index; classes of later work add their rows here.
struct IoMNamespaceEntry
{
    const char *path; // "Stream", or "net.TcpSocket" inside a sub-namespace
    SoftwareVersion first;
    bool onlyFirst;   // present in the namespace of its first version only
    void (*fill)(lua_State *state, int table, const char *name, const SoftwareVersion &version);
};

struct IoMClassConstant
{
    const char *name;
    long long value;
};

namespace IoMNamespaces {

// The supported module API versions in registration order.
const std::vector<SoftwareVersion> &versions();
// "iomodulesV" and the version's major, minor and build numbers.
QByteArray name(const SoftwareVersion &version);
const std::vector<IoMNamespaceEntry> &entries();
// Registers every namespace in version order into a fresh state.
void registerAll(lua_State *state);
// Stores a class table (its constants read-only) as table[name].
void setClassTable(lua_State *state, int table, const char *name, const IoMClassConstant *constants = nullptr,
                   size_t count = 0);

} // namespace IoMNamespaces
