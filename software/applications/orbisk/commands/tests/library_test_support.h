/*
 * Builds a small library inside a temporary directory, loads it, and hands it to the undo commands
 * through a static pointer. The lambda given to setFixtureLibrarySource captures nothing, so it
 * finds the library through testFixtureLibrary(). One object should live at a time, because a
 * second would overwrite that pointer.
 */
#pragma once

// The fixture library over the repository's fixture definitions, copied into
// a temporary library folder, and installed as the engine's library.

#include "orbisk/commands/lumek_undo_command.h"
#include "orbisk/fixture_library/fixture_library.h"

#include "tarnix_core/util/message_handler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace CommandsTestSupport {

inline const FixtureLibrary *&testFixtureLibrary()
{
    static const FixtureLibrary *library = nullptr;
    return library;
}

class RepositoryFixtureLibrary
{
public:
    RepositoryFixtureLibrary()
    {
        const QString system = root.filePath("system");
        const QString user = root.filePath("user");
        QDir().mkpath(system + "/fixtures");
        QDir().mkpath(user + "/Fixtures");
        write(system + "/fixtures/manufacturers.txt", "Maker = 42\nOther = 7\n");
        write(system + "/fixtures/functions.txt", "Intensity = i\nCyan = c\nMagenta = c\nYellow = c\n"
                                                  "Colour Temperature = c\nWhite = c\nPan = p\nTilt = p\nGobo = b\n");
        // QFile::copy does not create directories, so the folders have to be made first.
        for (const char *name : {"pixel_bar.txt", "rdm_wash.txt", "rgbw_spot.txt", "dali_downlight.txt"})
            QFile::copy(QString::fromUtf8(TIRNEL_FIXTURE_DEFINITIONS_DIR "/") + QLatin1String(name),
                        user + "/Fixtures/" + QLatin1String(name));
        library = std::make_unique<FixtureLibrary>(system, user, root.filePath("downloads"));
        MultipleAnnotatedMessageHandler messages;
        library->load(&messages);
        testFixtureLibrary() = library.get();
        LumekUndoCommand::setFixtureLibrarySource([](LumekAppEngine *) { return testFixtureLibrary(); });
    }
    ~RepositoryFixtureLibrary()
    {
        // The source goes before the pointer and the members, so that no command can ask for a
        // library that is being destroyed.
        LumekUndoCommand::setFixtureLibrarySource(nullptr);
        testFixtureLibrary() = nullptr;
    }

    // Declared before library and so destroyed after it: the folder outlives the object that was
    // given its paths.
    QTemporaryDir root;
    std::unique_ptr<FixtureLibrary> library;

private:
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

} // namespace CommandsTestSupport
