/*
 * Builds small themes on disk for the tests by writing source files and running real tools over
 * them. A folder gets its metadata first and then a resource compiled by rcc; the two packing
 * functions take a finished folder and run a short Python script on it. Each step waits for its
 * result and reports failure as text, with an empty string for success, so callers have to check
 * it. Null and empty arguments are told apart where a part of a theme can be left out.
 */
#pragma once

// Themes made as an installer would: a folder with "theme.json" and a
// "theme.rcc" compiled by Qt's own rcc, or a folder packed by an outside
// packer (Python's zipfile and tarfile, bsdtar).

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace TouchTest {

// The text becomes the window's objectName, so a test can tell which theme it got. It is inserted
// as it is, so a quote or backslash in it would break the QML.
inline QString standardWindow(const QString &text)
{
    return QStringLiteral("import QtQuick 2.12\nRectangle { objectName: \"%1\"; color: \"#203040\" }\n").arg(text);
}

// Empty on success, else what went wrong.
inline QString run(const QString &program, const QStringList &arguments, const QString &folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // The wait is at most 60 seconds. It also returns false when the program could not be started,
    // so a missing tool is reported as "did not finish" as well.
    if (!process.waitForFinished(60000))
        return program + QStringLiteral(" did not finish");
    // The exit status is tested first, because the exit code means something only after a normal
    // exit.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError());
    return QString();
}

// Replaces an existing file. The parent folder must exist already, as opening a file does not
// create it.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QStringLiteral("cannot write ") + path;
    return QString();
}

// "theme.rcc" holding the window, ProjectWindow.qml unless named, at its top.
inline QString compileResource(const QString &folder, const QString &qml,
                               const QString &name = QStringLiteral("ProjectWindow.qml"))
{
    QDir(folder).mkpath(QStringLiteral("src"));
    // Each step runs only if the one before left no error, so the first failure is the one
    // returned.
    QString error = writeFile(folder + QStringLiteral("/src/") + name, qml.toUtf8());
    if (error.isEmpty())
        error = writeFile(folder + QStringLiteral("/src/theme.qrc"),
                          "<RCC><qresource prefix=\"/\"><file>" + name.toUtf8() + "</file></qresource></RCC>\n");
    if (error.isEmpty())
        error = run(QString::fromUtf8(TIRNEL_QT_RCC),
                    {QStringLiteral("-binary"), QStringLiteral("theme.qrc"), QStringLiteral("-o"),
                     QStringLiteral("../theme.rcc")},
                    folder + QStringLiteral("/src"));
    // Removed after success and failure alike. Otherwise "src" would stay inside the theme folder,
    // and the packing functions would list it with the theme's files.
    QDir(folder + QStringLiteral("/src")).removeRecursively();
    return error;
}

// Joins the JSON by hand without escaping, so names must not hold quotes. The extra part is raw
// members with no leading comma: name "Dawn" and extra "revision": 4 end up as ..., "name":
// "Dawn", "revision": 4}.
inline QByteArray metadata(const QString &uuid, const QString &name, const QByteArray &extra = QByteArray())
{
    return "{\"uuid\": \"" + uuid.toUtf8() + "\", \"name\": \"" + name.toUtf8() + "\"" +
           (extra.isEmpty() ? QByteArray() : ", " + extra) + "}";
}

// A theme folder; an empty json leaves "theme.json" out.
inline QString makeTheme(const QString &folder, const QByteArray &json, const QString &qml,
                         const QString &name = QStringLiteral("ProjectWindow.qml"))
{
    QDir().mkpath(folder);
    // Only a null array skips the file; an empty but non-null one writes an empty "theme.json".
    // The same goes for qml below, where QString() means no "theme.rcc".
    if (!json.isNull()) {
        const QString error = writeFile(folder + QStringLiteral("/theme.json"), json);
        if (!error.isEmpty())
            return error;
    }
    return qml.isNull() ? QString() : compileResource(folder, qml, name);
}

// Prefers the interpreter in /usr/bin and then searches the PATH. If neither has one the result is
// empty, and run() reports the failure.
inline QString python()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : found;
}

// Packs the files of a folder into a zip or tar.gz at its top.
inline QString pack(const QString &folder, const QString &archive, bool zip)
{
    // With "-c" the script's own arguments start at sys.argv[1]. The second argument of write and
    // add is the name inside the archive; giving the bare file name puts the files at its top,
    // without the source path. Sorting keeps the entry order the same everywhere.
    const QString script = zip ? QStringLiteral("import os, sys, zipfile\n"
                                                "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                                "    for n in sorted(os.listdir(sys.argv[1])):\n"
                                                "        z.write(os.path.join(sys.argv[1], n), n)\n")
                               : QStringLiteral("import os, sys, tarfile\n"
                                                "with tarfile.open(sys.argv[2], 'w:gz') as t:\n"
                                                "    for n in sorted(os.listdir(sys.argv[1])):\n"
                                                "        t.add(os.path.join(sys.argv[1], n), n)\n");
    return run(python(), {QStringLiteral("-c"), script, folder, archive});
}

// A theme archive with one more entry that leaves the folder: a name
// ("../x", an absolute path) or a link.
inline QString packHostile(const QString &folder, const QString &archive, const QString &kind, const QString &target)
{
    // The theme's own files go in first and the extra entry last. A tar entry's size has to be set
    // by hand, since addfile copies only that many bytes and it starts at 0. The link kinds add
    // two entries, "link" and then "link/escaped", so an unpacker that follows the link would
    // write through it to the target.
    const QString script = QStringLiteral(
        "import io, os, sys, tarfile, zipfile\n"
        "src, out, kind, target = sys.argv[1:5]\n"
        "names = sorted(os.listdir(src))\n"
        "if kind == 'zip':\n"
        "    with zipfile.ZipFile(out, 'w') as z:\n"
        "        for n in names: z.write(os.path.join(src, n), n)\n"
        "        z.writestr(target, b'escaped')\n"
        "else:\n"
        "    with tarfile.open(out, 'w:gz') as t:\n"
        "        for n in names: t.add(os.path.join(src, n), n)\n"
        "        if kind == 'name':\n"
        "            i = tarfile.TarInfo(target); data = b'escaped'; i.size = len(data)\n"
        "            t.addfile(i, io.BytesIO(data))\n"
        "        else:\n"
        "            i = tarfile.TarInfo('link'); i.type = tarfile.SYMTYPE if kind == 'symlink' else tarfile.LNKTYPE\n"
        "            i.linkname = target; t.addfile(i)\n"
        "            i = tarfile.TarInfo('link/escaped'); data = b'escaped'; i.size = len(data)\n"
        "            t.addfile(i, io.BytesIO(data))\n");
    return run(python(), {QStringLiteral("-c"), script, folder, archive, kind, target});
}

} // namespace TouchTest
