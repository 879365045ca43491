// Arbitrary trigger scripts of a project, through the trigger-script
// controller as the program drives it: compile, run with and without an
// event, compile again over the live state, reset, compile into a new state.
// Nothing the scripts do (finalisers, replaced globals, any call of the
// interface) may crash the program or hang past the run bound.
//
// Input: scripts separated by NUL bytes; a first line "--v<digit>" selects
// the project's interface version (7 otherwise).

#include "lx_engine/appengine/project_script_level.h"
#include "lx_engine/io/lua_controller.h"
#include "lx_engine/io_modules/trigger_event.h"

#include "lx_objects/programming/trigger.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int SCRIPT_API_FUZZ_MAX_SCRIPTS = 8;

Archive::ObjectId scriptApiFuzzAdd(uint32_t db, Archive::ArrayId array, Archive::ObjectBase *object,
                                   Archive::ObjectId id = Archive::INVALID_OBJECT)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
    Archive::addObject(array, id, handle, db);
    return id;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int registered = LxObjects::registrationCount();
    (void)registered;
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    quint16 level = 7;
    if (input.startsWith("--v") && input.size() > 3 && input[3] >= '0' && input[3] <= '9')
        level = quint16(input[3] - '0');
    QList<QByteArray> sources = input.split('\0');
    if (sources.size() > SCRIPT_API_FUZZ_MAX_SCRIPTS)
        sources.erase(sources.begin() + SCRIPT_API_FUZZ_MAX_SCRIPTS, sources.end());

    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    std::vector<Archive::ObjectId> ids;
    {
        Archive::EditTransaction edit(db);
        auto *properties = new ProjectProperties;
        properties->scriptApiLevel = level;
        scriptApiFuzzAdd(db, 0, properties, ProjectProperties::OBJECT_ID);
        quint32 number = 1;
        for (const QByteArray &source : sources) {
            auto *script = new TriggerScript;
            script->id = UserObjectId(number++, QString());
            script->source = QString::fromUtf8(source);
            ids.push_back(scriptApiFuzzAdd(db, TriggerScript::ARRAY_ID, script));
        }
        edit.commit();
    }
    loadProjectScriptLevel(db);

    LuaController &controller = LuaController::instance();
    controller.setRunTimeBudget(50000);
    TriggerEvent event;
    event.capturedVariables.resize(2);
    controller.compileScripts();
    for (size_t i = 0; i < ids.size(); ++i)
        controller.runScript(ids[i], &event, int32_t(i + 1), "ACTION Run Script");
    controller.compileScripts();
    for (Archive::ObjectId id : ids)
        controller.runScript(id, nullptr, -1, "CONDITION Script");
    controller.reset();
    controller.compileScripts();
    controller.runScript(ids.front(), &event, 1, "ACTION Run Script");
    controller.reset();

    resetProjectScriptLevel();
    Archive::setCurrentDatabase(Archive::NoId);
    Archive::clearDatabase(db);
    Archive::deleteDatabase(db);
    return 0;
}
