#pragma once

#include "file_test_support.h"
#include "qt_test_app.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace TestSupport {

// Points the native settings store at a private folder. QSettings reads the
// folder once per process, so this runs before the first QSettings is made.
inline QString settingsConfigHome()
{
    static QTemporaryDir *folder = [] {
        auto *dir = new QTemporaryDir();
        qputenv("XDG_CONFIG_HOME", dir->path().toLocal8Bit());
        return dir;
    }();
    application();
    QCoreApplication::setOrganizationName(QStringLiteral("TarnixTests"));
    return folder->path();
}

// Gives the following default-constructed QSettings a store of its own.
inline QString useSettingsStore(const QString &applicationName)
{
    const QString path = settingsConfigHome() + QStringLiteral("/TarnixTests/") + applicationName + QStringLiteral(".conf");
    QCoreApplication::setApplicationName(applicationName);
    QFile::remove(path);
    return path;
}

// Writes an INI file the way another program would: Python's configparser,
// keys kept case-sensitive, no interpolation.
inline bool seedIniFile(const QString &path, const QByteArray &sectionsJson)
{
    static const char script[] =
        "import configparser, json, os, sys\n"
        "c = configparser.RawConfigParser()\n"
        "c.optionxform = str\n"
        "for name, keys in json.loads(sys.stdin.read()):\n"
        "    c.add_section(name)\n"
        "    for k, v in keys:\n"
        "        c.set(name, k, v)\n"
        "os.makedirs(os.path.dirname(sys.argv[1]), exist_ok=True)\n"
        "with open(sys.argv[1], 'w') as f:\n"
        "    c.write(f)\n";
    const ProcessResult result = runTool(python(), {QStringLiteral("-c"), QString::fromLatin1(script), path}, sectionsJson);
    return result.exitCode == 0;
}

// The INI file read back by configparser: "section|key=value" lines, sorted.
inline QStringList readIniFile(const QString &path)
{
    static const char script[] =
        "import configparser, sys\n"
        "c = configparser.RawConfigParser()\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1])\n"
        "out = []\n"
        "for s in c.sections():\n"
        "    for k, v in c.items(s):\n"
        "        out.append(s + '|' + k + '=' + v)\n"
        "print('\\n'.join(sorted(out)))\n";
    const ProcessResult result = runTool(python(), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    return QString::fromUtf8(result.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace TestSupport
