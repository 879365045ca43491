// The monitor's hand-over file as the reporter takes it: read through
// CrashReporter::readHandOverFile from the private crash folder, then the
// reporter ends as after a report. A hand-over may only name a dump inside
// that folder, and only such a dump is removed.

#include "crash_fuzz_folders.h"

#include "crash_reporter/crash_reporter.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct HandOverFuzzSetup
{
    QString folder = CrashFuzz::useRuntimeFolder();
    int argc = 1;
    char name[16] = "hand_over_fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    // The dump the seeds name, and a file beside the folder nothing may touch.
    QString dump = folder + QStringLiteral("/crash.dmp");
    QString outside = CrashFuzz::runtimeFolder() + QStringLiteral("/outside.dmp");
};

HandOverFuzzSetup &handOverFuzzSetup()
{
    static HandOverFuzzSetup setup;
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    handOverFuzzSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const HandOverFuzzSetup &setup = handOverFuzzSetup();
    CrashFuzz::writeFile(setup.dump, "MDMP");
    CrashFuzz::writeFile(setup.outside, "MDMP");
    const QString path = setup.folder + QStringLiteral("/hand-over-%1").arg(QCoreApplication::applicationPid());
    CrashFuzz::writeFile(path, QByteArray(reinterpret_cast<const char *>(data), int(size)));
    {
        CrashReporter reporter({QStringLiteral("tirnel_reporter"), QStringLiteral("1"), path});
        if (!reporter.readHandOverFile())
            abort();
        const QString dump = reporter.handOverDumpPath();
        if (!dump.isEmpty() && !isInCrashToolsFolder(dump))
            abort();
        (void)reporter.handOverCrashTime().toString();
        (void)reporter.handOverOutputLog().join(QLatin1Char('\n'));
    }
    if (QFileInfo::exists(path) || !QFileInfo::exists(setup.outside))
        abort();
    return 0;
}
