// The fixture library's folders as a user, the installation and the online
// library fill them, loaded by FixtureLibrary::load: list files,
// definitions of every source, scrambled files and aliases.
//
// The input is a set of files. Text before the first header is a user
// definition; a line "@@@<c>" starts the next file, <c> naming where it goes
// (see fuzzDestinations). Scrambled destinations are scrambled here, so the
// reader sees the input's text; destination 'a' takes the bytes as stored.
// The installation's list files come first, as installed; the input's own
// lists replace them.

#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"

#include "os/file_system.h"
#include "tarnix_core/util/encrypted_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

struct FixtureFuzzDestination
{
    char code;
    const char *path; // below the scratch root
    bool scrambled;
};

const FixtureFuzzDestination fuzzDestinations[] = {
    {'0', "system/fixtures/manufacturers.txt", false},
    {'1', "system/fixtures/functions.txt", false},
    {'2', "downloads/fixtures/manufacturers.txt", false},
    {'3', "user/Fixtures/functions.txt", false},
    {'4', "system/fixtures/maker/spot.txt", false},
    {'5', "system/fixtures/maker/wash.dat", true},
    {'6', "system/fixtures/fixture_library.dat", true},
    {'7', "downloads/fixtures/maker/bar.txt", false},
    {'8', "user/Fixtures/custom.txt", false},
    {'9', "user/Aliases/alias.txt", false},
    {'a', "downloads/fixtures/maker/stored.dat", false},
    {'b', "user/Fixtures/nested/deeper.txt", false},
};

struct FixtureFuzzSetup
{
    // Settings and the library's folders stay inside the scratch folder.
    std::unique_ptr<QTemporaryDir> root = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    bool configured = qputenv("XDG_CONFIG_HOME", root->path().toLocal8Bit());
    int argc = 1;
    char name[24] = "fixture_definition_fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};

    QString folder() const { return root->path() + QStringLiteral("/library"); }
};

FixtureFuzzSetup &fixtureFuzzSetup()
{
    static FixtureFuzzSetup setup;
    return setup;
}

const FixtureFuzzDestination *fixtureFuzzDestination(char code)
{
    for (const FixtureFuzzDestination &d : fuzzDestinations)
        if (d.code == code)
            return &d;
    return nullptr;
}

void fixtureFuzzWrite(const QString &root, const FixtureFuzzDestination &destination, int copy, const QByteArray &text)
{
    QString path = root + QLatin1Char('/') + QLatin1String(destination.path);
    if (copy > 0) {
        // A second file for the same destination lies beside the first.
        const QFileInfo info(path);
        path = info.path() + QLatin1Char('/') + info.completeBaseName() + QString::number(copy) + QLatin1Char('.') +
               info.suffix();
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    const QByteArray bytes = destination.scrambled ? Tarnix::scrambleWords(text) : text;
    if (file.write(bytes) != bytes.size())
        abort();
}

// What an installation ships: the manufacturers and functions the
// definitions name.
const char fixtureFuzzManufacturers[] = "Maker = 42 ; ESTAId = 4A50\nOther = 7\nCustom = 100\n";
const char fixtureFuzzFunctions[] =
    "Intensity = i\nCyan = c\nMagenta = c\nYellow = c\nColour Temperature = c\nAmber = c\nWhite = c\n"
    "Warm White = c\nCool White = c\nRed = c\nGreen = c\nBlue = c\nHue = c\nSaturation = c\nBrightness = i\n"
    "Strobe = b\nPan = p\nTilt = p\nColour Mode = m\nColour = m\nGobo = s\nGobo Rotation = s\nPrism = a\n"
    "Iris = b\nBeam Fx <> = a\nControl = l\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fixtureFuzzSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FixtureFuzzSetup &setup = fixtureFuzzSetup();
    const QString root = setup.folder();
    FileUtils::removeRecursively(root);
    QDir().mkpath(root);
    fixtureFuzzWrite(root, *fixtureFuzzDestination('0'), 0, fixtureFuzzManufacturers);
    fixtureFuzzWrite(root, *fixtureFuzzDestination('1'), 0, fixtureFuzzFunctions);

    // A line end in front, so that a header on the first line counts too.
    const QByteArray input = '\n' + QByteArray(reinterpret_cast<const char *>(data), int(size));
    static const QByteArray header("\n@@@");
    std::map<char, int> copies;
    const FixtureFuzzDestination *destination = fixtureFuzzDestination('8');
    int start = 0;
    for (;;) {
        const int next = input.indexOf(header, start);
        const QByteArray part = input.mid(start, next < 0 ? -1 : next - start + 1);
        if (destination && copies[destination->code] < 4 && (start > 0 || part != "\n"))
            fixtureFuzzWrite(root, *destination, copies[destination->code]++, part);
        if (next < 0)
            break;
        const int code = next + header.size();
        destination = code < input.size() ? fixtureFuzzDestination(input[code]) : nullptr;
        const int lineEnd = input.indexOf('\n', code);
        if (lineEnd < 0)
            break;
        start = lineEnd + 1;
    }

    MultipleAnnotatedMessageHandler messages;
    FixtureLibrary library(root + QStringLiteral("/system"), root + QStringLiteral("/user"),
                           root + QStringLiteral("/downloads"));
    library.load(&messages);
    for (const FixtureLibraryEntry &entry : library.entries()) {
        (void)library.getModelSpec(entry.key);
        (void)library.librarySourceOf(entry.key);
        (void)library.manufacturerName(entry.key.manufacturerId());
        if (const FixtureModel *model = library.findModelDataByRef({entry.key, entry.uuid}))
            for (const RdmKey &rdm : model->spec.rdmKeys) {
                (void)library.findRdmSpec(rdm);
                (void)library.manufacturerNameForRdm(rdm);
            }
    }
    if (FixtureLibraryModel *model = library.itemModel())
        (void)model->rowCount();
    return 0;
}
