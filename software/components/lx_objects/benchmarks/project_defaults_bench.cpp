// A new project database with every default object and the standard
// functions, from creation to the committed transaction; the empty
// database's creation alone is the reference.

#include "lx_objects/project_defaults.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EmptyProjectDatabase(benchmark::State &state)
{
    for (auto _ : state) {
        const uint32_t db =
            Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::deleteDatabase(db);
    }
}
BENCHMARK(BM_EmptyProjectDatabase)->Unit(benchmark::kMicrosecond);

void BM_NewProjectDefaults(benchmark::State &state)
{
    for (auto _ : state) {
        const uint32_t db =
            Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        {
            Archive::EditTransaction edit(db);
            ensureProjectDefaults(db);
            initialiseNewProject(db, VastelProjectInitialiser());
            edit.commit();
        }
        Archive::deleteDatabase(db);
    }
}
BENCHMARK(BM_NewProjectDefaults)->Unit(benchmark::kMicrosecond);

} // namespace
