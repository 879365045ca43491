// The program's settings file, as a user or another version left it: the
// INI file is read through VersionedSettings, whose older versions, inherited
// values and child keys are walked, changed and written back, and through the
// typed preferences over its keys.
//
// Input: four bytes of the running version (major, minor, build, release),
// then the INI file.

#include "tarnix_core/settings/preferences.h"
#include "tarnix_core/settings/versioned_settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct SettingsFuzzSetup
{
    std::unique_ptr<QTemporaryDir> root = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    bool configured = qputenv("XDG_CONFIG_HOME", root->path().toLocal8Bit());
    int argc = 1;
    char name[24] = "versioned_settings_fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    int runs = 0;
};

SettingsFuzzSetup &settingsFuzzSetup()
{
    static SettingsFuzzSetup setup;
    return setup;
}

} // namespace

// Qt's reader reserves what a damaged count asks for (gigabytes) and throws
// when that fails, which VersionedSettings handles. Here every allocation
// past 1 GiB fails, as on a machine without that much; the corpus replay
// under AddressSanitizer does the same.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    settingsFuzzSetup();
    QCoreApplication::setOrganizationName(QStringLiteral("Fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    SettingsFuzzSetup &setup = settingsFuzzSetup();
    // Qt keeps a settings file it has read in a process-wide cache: every
    // input gets a file name of its own.
    const QString application = QStringLiteral("Run%1").arg(setup.runs++);
    const QString path = setup.root->path() + QStringLiteral("/Fuzz/") + application + QStringLiteral(".conf");
    QDir().mkpath(setup.root->path() + QStringLiteral("/Fuzz"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data) + 4, qint64(size - 4)) != qint64(size - 4))
            abort();
    }
    QCoreApplication::setApplicationName(application);
    const SoftwareVersion running = SoftwareVersion::fromByteArray(QByteArray(reinterpret_cast<const char *>(data), 4));
    {
        VersionedSettings settings(running);
        for (const auto &older : settings.olderVersions())
            if (!(older.first < running))
                abort();
        // The keys the file names, without their version group, read with
        // and without inheritance, then the groups' child keys in each mode.
        QStringList keys;
        QStringList groups;
        for (const QString &stored : settings.settings().allKeys()) {
            const int slash = stored.indexOf(QLatin1Char('/'));
            const QString key = slash < 0 ? stored : stored.mid(slash + 1);
            keys << key;
            const int last = key.lastIndexOf(QLatin1Char('/'));
            if (last > 0)
                groups << key.left(last);
            if (keys.size() >= 32)
                break;
        }
        for (const QString &key : keys) {
            (void)settings.value(key, QVariant(), true);
            (void)settings.value(key, QStringLiteral("fallback"), false);
        }
        // The program's typed preferences over the same keys: each reads as the type it declares.
        {
            Preferences preferences(running);
            const QVariant defaults[] = {QVariant(true),
                                         QVariant(3),
                                         QVariant(0.5),
                                         QVariant(QStringLiteral("text")),
                                         QVariant(QStringList{QStringLiteral("a")}),
                                         QVariant(QByteArray("b")),
                                         QVariant(QDateTime()),
                                         QVariant(QSize(1, 1))};
            unsigned id = 0;
            for (const QString &key : keys) {
                for (const QVariant &defaultValue : defaults) {
                    preferences.addPreference(id, key, defaultValue);
                    if (preferences.value(id++).userType() != defaultValue.userType())
                        abort();
                }
            }
        }
        for (const QString &group : groups)
            for (int mode : {VersionedSettings::RunningOnly, VersionedSettings::FirstFound,
                             VersionedSettings::MergeInherited})
                (void)settings.childKeys(group, mode);
        if (!keys.isEmpty()) {
            settings.remove(keys.first(), true);
            settings.clearGroup(groups.isEmpty() ? keys.last() : groups.first(), true);
        }
        settings.setValue(QStringLiteral("Fuzz/Written"), QStringLiteral("kept"));
        settings.settings().sync();
        if (!running.isNull()) {
            // What was set reads back from the file written.
            QSettings again(path, QSettings::IniFormat);
            if (again.value(settings.versionedKey(QStringLiteral("Fuzz/Written"))).toString() !=
                QLatin1String("kept"))
                abort();
        }
    }
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lock"));
    return 0;
}
