#include "lx_engine/io_modules/io_m_sandbox.h"

#include "lx_engine/io/lua_bounds.h"
#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io/lua_guard.h"
#include "lx_engine/io/script_api.h"
#include "lx_engine/io_modules/io_m_namespaces.h"
#include "lx_engine/io_modules/io_m_runtime.h"

#include "lx_objects/io_module.h"
#include "lx_objects/util/application_constants.h"

#include "tarnix_core/util/encrypted_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Script files beyond this size are refused rather than read into memory.
constexpr qint64 IOM_SANDBOX_MAX_FILE = 16 * 1024 * 1024;
// No path the system takes is longer, so no longer name can name a file;
// refused, it is not copied into every template and every "no file" note.
constexpr size_t IOM_SANDBOX_MAX_NAME = 4096;
// Meter units one template costs: it is one or two looks at the disk.
constexpr size_t IOM_SANDBOX_TEMPLATE_WORK = 64;

QString ioMSandboxTr(const char *text)
{
    return QCoreApplication::translate("IoMScriptLoader", text);
}

// io.output with no argument answers the current output; naming a file is refused.
int ioMSandboxOutput(lua_State *state)
{
    // Numbers count: the library would take them as file names.
    if (lua_isstring(state, 1))
        return ScriptApi::refuseIo(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// The io library without files or standard input: open, close, flush, input,
// lines, read and tmpfile give the failure triple, popen and stdin are gone.
void ioMSandboxRestrictIo(lua_State *state)
{
    luaL_requiref(state, LUA_IOLIBNAME, luaopen_io, 1);
    for (const char *name : {"close", "flush", "open", "input", "lines", "read", "tmpfile"}) {
        LuaGuard::pushFunction(state, &ScriptApi::refuseIo);
        lua_setfield(state, -2, name);
    }
    lua_getfield(state, -1, "output");
    LuaGuard::pushFunction(state, &ioMSandboxOutput, 1);
    lua_setfield(state, -2, "output");
    for (const char *name : {"popen", "stdin"}) {
        lua_pushnil(state);
        lua_setfield(state, -2, name);
    }
    lua_pop(state, 1);
    // The file handles' metatable is shared and has a finaliser: locked.
    // The standard handles only write: reading a console would block.
    luaL_getmetatable(state, LUA_FILEHANDLE);
    if (lua_istable(state, -1)) {
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
        for (const char *name : {"read", "lines", "seek"}) {
            lua_pushnil(state);
            lua_setfield(state, -2, name);
        }
    }
    lua_pop(state, 1);
}

int ioMSandboxGc(lua_State *state)
{
    lua_gc(state, int(lua_tointeger(state, 1)), 0);
    return 0;
}

// Replaces the table on the top by a copy of it and of every table among its
// values, each with the metatable of its original; memo (the copies by
// original) keeps tables that are reached twice one copy. Class tables keep
// their members behind their locked metatables, so the copies answer alike.
void ioMSandboxDeepCopy(lua_State *state, int memo)
{
    lua_pushvalue(state, -1);
    if (lua_rawget(state, memo) == LUA_TTABLE) {
        lua_remove(state, -2);
        return;
    }
    lua_pop(state, 1);
    luaL_checkstack(state, 6, "namespace too deep");
    const int original = lua_gettop(state);
    lua_newtable(state);
    const int copy = original + 1;
    lua_pushvalue(state, original);
    lua_pushvalue(state, copy);
    lua_rawset(state, memo);
    if (lua_getmetatable(state, original)) {
        // Every copy shares it: reached through one, it would change them all.
        lua_pushliteral(state, "__metatable");
        if (lua_rawget(state, -2) == LUA_TNIL) {
            lua_pushliteral(state, "__metatable");
            lua_pushboolean(state, 0);
            lua_rawset(state, -4);
        }
        lua_pop(state, 1);
        lua_setmetatable(state, copy);
    }
    lua_pushnil(state);
    while (lua_next(state, original)) {
        if (lua_type(state, -1) == LUA_TTABLE)
            ioMSandboxDeepCopy(state, memo);
        lua_pushvalue(state, -2);
        lua_insert(state, -2);
        lua_rawset(state, copy);
    }
    lua_remove(state, original);
}

// Replaces the table at field of the environment by its deep copy.
void ioMSandboxOwnCopy(lua_State *state, int environment, const char *field)
{
    if (lua_getfield(state, environment, field) != LUA_TTABLE) {
        lua_pop(state, 1);
        return;
    }
    lua_newtable(state);
    lua_insert(state, -2);
    ioMSandboxDeepCopy(state, lua_gettop(state) - 1);
    lua_setfield(state, environment, field);
    lua_pop(state, 1);
}

void ioMSandboxRegisterInterface(lua_State *state, quint16 version)
{
    const QByteArray name = ioModuleInterfaceName(version).toUtf8();
    ScriptApi::registerApi(state, version, name.constData());
    ScriptApi::lockClassMetatables(state, name.constData());
}

void ioMSandboxCopyInto(lua_State *state, int environment, int globals, const char *name, const char *as,
                        bool copyTable)
{
    lua_getfield(state, globals, name);
    lua_setfield(state, environment, as);
    // Each script gets its own library and namespace tables, so no instance
    // can replace what another one calls.
    if (copyTable)
        ioMSandboxOwnCopy(state, environment, as);
}

QString ioMSandboxErrorText(lua_State *state)
{
    size_t length = 0;
    const char *text = lua_tolstring(state, -1, &length);
    return text ? QString::fromUtf8(text, int(length)) : QString();
}

struct IoMSandboxReader
{
    BasicEncryptedFile *file;
    QByteArray block;
};

const char *ioMSandboxRead(lua_State *, void *data, size_t *size)
{
    auto *reader = static_cast<IoMSandboxReader *>(data);
    reader->block = reader->file->read(16);
    *size = size_t(reader->block.size());
    return *size ? reader->block.constData() : nullptr;
}

// The folder's canonical form, or empty when it does not exist.
QString ioMSandboxCanonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

bool ioMSandboxInside(const QString &canonicalFolder, const QString &path)
{
    const QString canonical = ioMSandboxCanonical(path);
    return !canonicalFolder.isEmpty() && !canonical.isEmpty() && canonical.startsWith(canonicalFolder + "/");
}

int ioMSandboxCheckMeter(lua_State *state)
{
    LuaBounds::meterOf(state)->check(state);
    return 0;
}

// Charges the walk of package.path to the running call's bound. The
// meter's check raises, so it runs under protection and the walk's C++
// objects unwind normally; on false the bound's message is on the stack.
bool ioMSandboxWithinBounds(lua_State *state, size_t units)
{
    LuaBounds::Meter *meter = LuaBounds::meterOf(state);
    if (!meter || !meter->check)
        return true;
    if (units < size_t(meter->credit)) {
        meter->credit -= int32_t(units);
        return true;
    }
    meter->credit = LuaBounds::CHECK_INTERVAL;
    lua_pushcfunction(state, &ioMSandboxCheckMeter);
    return lua_pcall(state, 0, 0, 0) == LUA_OK;
}

// Leaves the prefixed message on the stack and answers false, so that the
// caller raises the error with no C++ object left to unwind.
bool ioMSandboxRequireError(lua_State *state, const QString &name, const QString &text)
{
    const QByteArray message = (ioMSandboxTr("require \"%1\": ").arg(name) + text).toUtf8();
    lua_pushlstring(state, message.constData(), size_t(message.size()));
    return false;
}

bool ioMSandboxRequireBody(lua_State *state)
{
    size_t nameLength = 0;
    const char *nameText = lua_tolstring(state, 1, &nameLength);
    const QString name = QString::fromUtf8(nameText, int(nameLength));
    if (lua_type(state, lua_upvalueindex(1)) != LUA_TSTRING || lua_type(state, lua_upvalueindex(2)) != LUA_TSTRING)
        return ioMSandboxRequireError(state, name, ioMSandboxTr("Internal error: require cannot locate the IoM"));
    const QString folder = QString::fromUtf8(lua_tostring(state, lua_upvalueindex(1)));
    const QString idText = QString::fromUtf8(lua_tostring(state, lua_upvalueindex(2)));
    if (QUuid(idText).isNull())
        return ioMSandboxRequireError(state, name,
                                      ioMSandboxTr("Internal error: require could not locate the IoM sandbox"));
    // A name is a module name, never a path: what it loads stays inside the folder.
    if (name.contains('/') || name.contains('\\') || name.contains(QLatin1String("..")) ||
        int(nameLength) != int(std::strlen(nameText)))
        return ioMSandboxRequireError(state, name, ioMSandboxTr("a module name may not hold a path"));
    if (nameLength > IOM_SANDBOX_MAX_NAME)
        return ioMSandboxRequireError(state, name.left(64) + QStringLiteral("..."),
                                      ioMSandboxTr("a module name may not be longer than %1 bytes")
                                          .arg(IOM_SANDBOX_MAX_NAME));
    // The upvalue is the braced text the environment's global is named by.
    const char *idRaw = lua_tostring(state, lua_upvalueindex(2));
    lua_getglobal(state, idRaw);
    const int environment = lua_gettop(state);
    lua_pushfstring(state, "%s_LOADED", idRaw);
    lua_rawget(state, LUA_REGISTRYINDEX);
    const int loaded = lua_gettop(state);
    if (lua_type(state, loaded) == LUA_TTABLE) {
        lua_pushvalue(state, 1);
        if (lua_rawget(state, loaded) != LUA_TNIL && lua_toboolean(state, -1))
            return true;
        lua_pop(state, 1);
    }
    // Looked at after the loaded table: a second require of a loaded file
    // stays a table read instead of a directory listing.
    const QDir dir(folder);
    if (!dir.exists() || dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        return ioMSandboxRequireError(state, name,
                                      ioMSandboxTr("Internal error: require could not locate the IoM directory"));
    bool havePath = false;
    QString path;
    // Raw reads: a metamethod of module code could raise over this frame.
    lua_pushliteral(state, "package");
    if (lua_type(state, environment) == LUA_TTABLE && lua_rawget(state, environment) == LUA_TTABLE &&
        (lua_pushliteral(state, "path"), lua_rawget(state, -2)) == LUA_TSTRING) {
        havePath = true;
        path = QString::fromLocal8Bit(lua_tostring(state, -1));
    }
    lua_settop(state, loaded);
    if (!havePath)
        return ioMSandboxRequireError(state, name,
                                      ioMSandboxTr("package.path not found or not a string, nothing to search"));
    const QString canonicalFolder = ioMSandboxCanonical(folder);
    QString relative = name;
    relative.replace('.', '/');
    QStringList notes;
    QString found;
    // Walked in place: module code sets the path, and a split of a long one
    // would hold millions of texts at once.
    for (int from = 0;;) {
        const int end = path.indexOf(';', from);
        if (!ioMSandboxWithinBounds(state, IOM_SANDBOX_TEMPLATE_WORK)) {
            const QString bound = ioMSandboxErrorText(state);
            lua_pop(state, 1);
            return ioMSandboxRequireError(state, name, bound);
        }
        QString candidate = path.mid(from, end < 0 ? -1 : end - from);
        candidate.replace('?', relative);
        const QString full = dir.filePath(candidate);
        if (ioMSandboxInside(canonicalFolder, full)) {
            found = full;
            break;
        }
        if (ioMSandboxInside(canonicalFolder, full + ".dat")) {
            found = full + ".dat";
            break;
        }
        notes << ioMSandboxTr("no file %1").arg(candidate);
        if (end < 0)
            break;
        from = end + 1;
    }
    if (found.isEmpty() || !QFileInfo(found).isFile())
        return ioMSandboxRequireError(
            state, name, ioMSandboxTr("Module not found: \r\n\t%1").arg(notes.join(QStringLiteral("\r\n\t"))));
    const QFileInfo info(found);
    const bool enciphered = info.suffix() == QLatin1String("dat");
    QByteArray bytes;
    QString error;
    if (!IoMScriptLoader::compileCheck(info.absoluteFilePath(), enciphered, state, bytes, error, info.fileName()))
        return ioMSandboxRequireError(state, name, ioMSandboxTr("The module could not be compiled [%1]").arg(error));
    if (IoMScriptLoader::loadChunk(state, bytes, enciphered, info.fileName()) != LUA_OK)
        return ioMSandboxRequireError(
            state, name, ioMSandboxTr("Error while loading the module: [%1]").arg(ioMSandboxErrorText(state)));
    lua_pushvalue(state, environment);
    lua_setupvalue(state, -2, 1);
    LuaController::updateCurrentTime();
    if (lua_pcall(state, 0, 1, 0) != LUA_OK) {
        const QString error = ioMBudgetExceeded(state) ? ioMBudgetText(state) : ioMSandboxErrorText(state);
        return ioMSandboxRequireError(state, name,
                                      ioMSandboxTr("Error while running compiled Lua code [%1]").arg(error));
    }
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        lua_pushboolean(state, 1);
    }
    if (lua_type(state, loaded) == LUA_TTABLE) {
        lua_pushvalue(state, 1);
        lua_pushvalue(state, -2);
        lua_rawset(state, loaded);
    }
    return true;
}

int ioMSandboxRequire(lua_State *state)
{
    luaL_checkstring(state, 1);
    lua_settop(state, 1);
    if (ioMSandboxRequireBody(state))
        return 1;
    return lua_error(state);
}

} // namespace

bool ioMPathInside(const QString &folder, const QString &path)
{
    return ioMSandboxInside(ioMSandboxCanonical(folder), path);
}

bool ioMApiAtLeast(const SoftwareVersion &version, int major, int minor, int build)
{
    const auto mine = std::make_tuple(int(version.major), int(version.minor), int(version.build));
    const auto wanted = std::make_tuple(major, minor, build);
    return mine > wanted || (mine == wanted && !version.hasReleaseKind());
}

void ioMOpenLibraries(lua_State *state)
{
    // The trigger-script interface's libraries; io is opened restricted below.
    static const luaL_Reg libraries[] = {{"_G", luaopen_base},
                                         {LUA_LOADLIBNAME, &ScriptApi::packageLibrary},
                                         {LUA_TABLIBNAME, luaopen_table},
                                         {LUA_STRLIBNAME, luaopen_string},
                                         {LUA_MATHLIBNAME, luaopen_math},
                                         {LUA_UTF8LIBNAME, luaopen_utf8},
                                         {"sudo", &ScriptApi::sudoLibrary}};
    for (const luaL_Reg &library : libraries) {
        luaL_requiref(state, library.name, library.func, 1);
        lua_pop(state, 1);
    }
    ioMSandboxRestrictIo(state);
    LuaBounds::install(state);
    ScriptApi::refuseFinalisers(state, "IO modules");
    // The string metatable is shared by every script of the state.
    lua_pushliteral(state, "");
    if (lua_getmetatable(state, -1)) {
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    // The newest interface always: its Variants are what every version's
    // functions take. Older ones come when an environment asks for them, so
    // a state does not carry every version's tables.
    ioMSandboxRegisterInterface(state, *IoModuleInterfaceVersions.rbegin());
    IoMNamespaces::registerAll(state);
}

bool ioMCollectGarbage(lua_State *state, int what, QString *message)
{
    if (!lua_checkstack(state, 2))
        return false;
    LuaGuard::pushFunction(state, &ioMSandboxGc);
    lua_pushinteger(state, what);
    if (lua_pcall(state, 1, 0, 0) == LUA_OK)
        return true;
    if (message)
        *message = ioMSandboxErrorText(state);
    lua_pop(state, 1);
    return false;
}

// --- Environments

QUuid IoMEnvironment::create(lua_State *state, const SoftwareVersion &apiVersion, quint16 controllerApiVersion)
{
    lua_createtable(state, 0, 28);
    const int environment = lua_gettop(state);
    lua_pushglobaltable(state);
    const int globals = lua_gettop(state);
    for (const char *name : {"math", "string", "table"})
        ioMSandboxCopyInto(state, environment, globals, name, name, true);
    if (ioMApiAtLeast(apiVersion, 2, 4, 0)) {
        ioMSandboxCopyInto(state, environment, globals, "io", "io", true);
        ioMSandboxCopyInto(state, environment, globals, "utf8", "utf8", true);
    }
    const QByteArray space = QStringLiteral("iomodulesV%1%2%3")
                                 .arg(apiVersion.major)
                                 .arg(apiVersion.minor)
                                 .arg(apiVersion.build)
                                 .toUtf8();
    ioMSandboxCopyInto(state, environment, globals, space.constData(), "iomodules", true);
    const QByteArray controller = ioModuleInterfaceName(controllerApiVersion).toUtf8();
    if (IoModuleInterfaceVersions.count(controllerApiVersion)) {
        if (lua_getfield(state, globals, controller.constData()) != LUA_TTABLE)
            ioMSandboxRegisterInterface(state, controllerApiVersion);
        lua_pop(state, 1);
    }
    ioMSandboxCopyInto(state, environment, globals, controller.constData(), "controller", false);
    for (const char *name : {"assert", "collectgarbage", "error", "ipairs", "next", "pairs", "pcall", "print",
                             "select", "tonumber", "tostring", "type", "_VERSION", "xpcall", "getmetatable",
                             "setmetatable", "rawset", "rawget"})
        ioMSandboxCopyInto(state, environment, globals, name, name, false);
    ioMSandboxOwnCopy(state, environment, "controller");
    lua_pop(state, 1);
    const QUuid id = QUuid::createUuid();
    lua_setglobal(state, id.toString().toUtf8().constData());
    return id;
}

void IoMEnvironment::push(lua_State *state, const QUuid &id)
{
    lua_getglobal(state, id.toString().toUtf8().constData());
}

void IoMEnvironment::remove(lua_State *state, const QUuid &id)
{
    lua_pushnil(state);
    lua_setglobal(state, id.toString().toUtf8().constData());
}

void IoMEnvironment::pushProxy(lua_State *state, const QUuid &id)
{
    lua_newtable(state); // P
    lua_newtable(state); // M
    lua_newtable(state); // W
    lua_pushliteral(state, "__mode");
    lua_pushliteral(state, "v");
    lua_rawset(state, -3);
    lua_setmetatable(state, -2);
    push(state, id);
    lua_pushliteral(state, "__index");
    lua_pushvalue(state, -2);
    lua_rawset(state, -4);
    lua_pushliteral(state, "__newindex");
    lua_insert(state, -2);
    lua_rawset(state, -3);
    lua_setmetatable(state, -2);
}

// --- Script files

bool IoMScriptLoader::compileCheck(const QString &path, bool enciphered, lua_State *state, QByteArray &bytes,
                                   QString &error, const QString &chunkName)
{
    bytes.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        error = ioMSandboxTr("File could not be found");
        return false;
    }
    if (info.completeSuffix() != (enciphered ? QLatin1String("lua.dat") : QLatin1String("lua"))) {
        error = ioMSandboxTr("File must be in the .lua format");
        return false;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly) || file.size() > IOM_SANDBOX_MAX_FILE) {
        error = ioMSandboxTr("File could not be opened");
        return false;
    }
    const QByteArray content = file.readAll();
    const int status = loadChunk(state, content, enciphered, chunkName);
    if (status != LUA_OK)
        error = ioMSandboxTr("Failed to load %1: %2").arg(chunkName, ioMSandboxErrorText(state));
    else
        bytes = content;
    lua_pop(state, 1);
    return status == LUA_OK;
}

int IoMScriptLoader::loadChunk(lua_State *state, const QByteArray &bytes, bool enciphered, const QString &chunkName)
{
    const QByteArray name = "=" + chunkName.toUtf8();
    if (!enciphered)
        return luaL_loadbufferx(state, bytes.constData(), size_t(bytes.size()), name.constData(), "t");
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    BasicEncryptedFile file(&buffer);
    if (!file.open()) {
        lua_pushliteral(state, "the enciphered file could not be read");
        return LUA_ERRFILE;
    }
    IoMSandboxReader reader{&file, {}};
    return lua_load(state, &ioMSandboxRead, &reader, name.constData(), "t");
}

void IoMScriptLoader::pushRequire(lua_State *state, const QString &moduleFolder, const QUuid &environmentId)
{
    lua_pushstring(state, moduleFolder.toUtf8().constData());
    lua_pushstring(state, environmentId.toString().toUtf8().constData());
    LuaGuard::pushFunction(state, &ioMSandboxRequire, 2);
}

QString IoMScriptLoader::packagePath(const IoModule *module)
{
    std::set<QString> templates{QStringLiteral("?"), QStringLiteral("?.lua")};
    if (module) {
        for (const QString &file : module->package.sources) {
            const int slash = file.lastIndexOf('/');
            const QString fileName = file.mid(slash + 1);
            const int dot = fileName.indexOf('.');
            const QString completeSuffix = dot < 0 ? QString() : fileName.mid(dot + 1);
            const QString base = file.left(slash + 1) + "?";
            // A template that climbs out of the module folder is dropped.
            if (base.contains(QLatin1String("..")) || base.startsWith('/') || base.contains('\\'))
                continue;
            templates.insert(base);
            templates.insert(base + "." + completeSuffix);
        }
    }
    QStringList joined(templates.begin(), templates.end());
    return joined.join(';');
}

void IoMScriptLoader::pushPackageTable(lua_State *state, const IoModule *module, const QUuid &environmentId)
{
    lua_createtable(state, 0, 2);
    const QByteArray path = packagePath(module).toLocal8Bit();
    lua_pushlstring(state, path.constData(), size_t(path.size()));
    lua_setfield(state, -2, "path");
    const QByteArray key = (environmentId.toString() + "_LOADED").toUtf8();
    if (lua_getfield(state, LUA_REGISTRYINDEX, key.constData()) != LUA_TTABLE) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setfield(state, LUA_REGISTRYINDEX, key.constData());
    }
    lua_setfield(state, -2, "loaded");
}
