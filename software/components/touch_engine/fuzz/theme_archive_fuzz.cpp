// A packed theme from the themes folder: the archive bytes are scanned and
// unpacked below a temporary work folder. Nothing may land outside it, and
// clearing the library leaves no unpacked copy behind.

#include "touch_engine/appengine/theme_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir top;
    if (!top.isValid())
        return 0;
    const QString installed = top.filePath(QStringLiteral("installed"));
    const QString work = top.filePath(QStringLiteral("work/project"));
    QDir().mkpath(installed);
    QDir().mkpath(work);
    {
        QFile file(installed + QStringLiteral("/theme.pack"));
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Touch::ThemeLibrary library;
    library.setUnpackFolder(work);
    library.loadThemes({installed});
    for (int i = 0; i < library.count(); ++i)
        if (!library.themeAt(i)->path.startsWith(work + QStringLiteral("/themes/")))
            abort();
    library.clear();
    if (!QDir(work + QStringLiteral("/themes")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        abort();
    // Only the folders made here and the archive itself.
    QDirIterator everything(top.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
    while (everything.hasNext()) {
        const QString path = everything.next();
        if (path != installed && path != installed + QStringLiteral("/theme.pack") && path != top.filePath("work") &&
            path != work && path != work + QStringLiteral("/themes"))
            abort();
    }
    return 0;
}
