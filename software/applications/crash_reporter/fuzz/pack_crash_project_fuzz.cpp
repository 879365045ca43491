// The crashed program's block names the project to pack into the report:
// packCrashProject takes whatever the block holds. The runtime folder holds
// a project the seeds name (a database folder, a single-file database and a
// link out of the project); the input's tail becomes one of its files.
//
// Input: the 436-byte block, one byte for the size limit ((n + 1) * 256
// bytes), then the contents of the database folder's array file.

#include "crash_fuzz_folders.h"

#include "crash_reporter/crash_report_archive.h"
#include "tarnix_core/util/crash_client.h"

#include <QCoreApplication>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct PackFuzzSetup
{
    QString folder = CrashFuzz::useRuntimeFolder();
    int argc = 1;
    char name[24] = "pack_crash_project_fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QString project = CrashFuzz::runtimeFolder() + QStringLiteral("/projects/show");
    QString arrayFile = project + QStringLiteral("/archive.wrel/fixture.wrel");

    PackFuzzSetup()
    {
        QDir().mkpath(project + QStringLiteral("/archive.wrel"));
        CrashFuzz::writeFile(project + QStringLiteral("/archive.wrel/.vastel_project"), "marker");
        CrashFuzz::writeFile(project + QStringLiteral("/single.wrel"), "single");
        CrashFuzz::writeFile(CrashFuzz::runtimeFolder() + QStringLiteral("/projects/beside.txt"), "beside");
        QFile::link(CrashFuzz::runtimeFolder() + QStringLiteral("/projects/beside.txt"),
                    project + QStringLiteral("/archive.wrel/linked.wrel"));
        QFile::link(CrashFuzz::runtimeFolder() + QStringLiteral("/projects"), project + QStringLiteral("/up.wrel"));
    }
};

PackFuzzSetup &packFuzzSetup()
{
    static PackFuzzSetup setup;
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    packFuzzSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const PackFuzzSetup &setup = packFuzzSetup();
    SharedClientInfo info;
    std::memset(&info, 0, sizeof info);
    std::memcpy(&info, data, size < sizeof info ? size : sizeof info);
    const qint64 limit = size > sizeof info ? (qint64(data[sizeof info]) + 1) * 256 : 4096;
    const size_t tail = sizeof info + 1;
    CrashFuzz::writeFile(setup.arrayFile, size > tail ? QByteArray(reinterpret_cast<const char *>(data) + tail,
                                                                   int(size - tail))
                                                      : QByteArray());

    QTemporaryFile out(setup.folder + QStringLiteral("/project.XXXXXX"));
    if (!out.open())
        abort();
    const ProjectPackResult result = packCrashProject(&info, out, limit);
    // Nothing beyond the limit reaches the file, whatever the outcome.
    if (out.size() > limit)
        abort();
    if (result == ProjectPackResult::Packed && out.size() == 0)
        abort();
    return 0;
}
