// A single-file project database, binary or text, loaded into a database of
// the project's array table and dropped again.

#include "fuzz_input_file.h"

#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/io/version_exception.h"

#include <exception>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Runs once, before the first input and before a database is created; the returned count is
    // not needed.
    LxObjects::registrationCount();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const bool binary = FuzzInput::isBinaryStream(data, size);
    Archive::LoadSettings settings;
    settings.path = FuzzInput::write(data, size, binary ? QStringLiteral("project.wrel") : QStringLiteral("project.wrelt"));
    settings.highestVersion = CurrentStreamVersion;
    // Each input gets its own database, so nothing loaded from one input can influence the next.
    const uint32_t dbId = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    try {
        // Malformed input is expected to throw, and both handlers swallow it, so a refused project
        // counts as a normal run.
        Archive::loadDatabase(settings, dbId);
    } catch (const version_exception &) {
    } catch (const std::exception &) {
    }
    // Placed after the handlers so that a partly loaded database is dropped as well.
    Archive::clearDatabase(dbId);
    Archive::deleteDatabase(dbId);
    return 0;
}
