/*
 * Finds themes in folders and packed files, keeps their metadata in a list that can be searched by
 * UUID, and registers the chosen theme's resources with Qt. A packed file is recognised, checked
 * for links and unpacked into a temporary folder, after which it takes the same path as a plain
 * theme folder. The library owns those temporary folders until it is cleared. ThemeManager borrows
 * the library and keeps at most the latest registration on record, which it undoes on unload or
 * destruction.
 */
#include "touch_engine/appengine/theme_library.h"

#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/util/debug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QResource>

#include <archive.h>
#include <archive_entry.h>

namespace Touch {

namespace {

// The archive reader wants its format named; the first bytes tell it.
int archiveFormat(const QString &file)
{
    QFile in(file);
    // A file that cannot be read still gets a format; it is refused a step later, when the archive
    // reader fails to open it.
    if (!in.open(QIODevice::ReadOnly))
        return FileArchive::TarGz;
    const QByteArray head = in.read(6);
    if (head.startsWith("PK"))
        return FileArchive::Zip;
    if (head == QByteArray("7z\xBC\xAF\x27\x1C", 6))
        return FileArchive::SevenZip;
    // Gzip-compressed or plain tar: the same reader takes both.
    return FileArchive::TarGz;
}

// The unpacking passes over links without a word; a theme that holds one
// is no theme this library takes.
bool holdsOnlyFilesAndFolders(const QString &file, int format)
{
    struct archive *reader = archive_read_new();
    if (!reader)
        return false;
    // Just the detected format is enabled, so this check reads the file the same way as the
    // extraction that follows it.
    switch (format) {
    case FileArchive::Zip: archive_read_support_format_zip(reader); break;
    case FileArchive::SevenZip: archive_read_support_format_7zip(reader); break;
    default:
        archive_read_support_filter_gzip(reader);
        archive_read_support_format_tar(reader);
        break;
    }
    bool plain = archive_read_open_filename(reader, QFile::encodeName(file).constData(), 65536) == ARCHIVE_OK;
    // An empty archive passes here, because the end comes before any entry, and is turned away
    // later for its missing metadata.
    while (plain) {
        struct archive_entry *entry = nullptr;
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF)
            break;
        // A mere warning from the reader counts as a failure too: the type becomes 0, matches
        // neither kind and ends the loop.
        const mode_t type = status == ARCHIVE_OK ? archive_entry_filetype(entry) : 0;
        // The link targets are tested besides the type, since a hard link can be recorded with the
        // type of a regular file.
        plain = (type == AE_IFREG || type == AE_IFDIR) && !archive_entry_hardlink(entry) &&
                !archive_entry_symlink(entry);
    }
    // Reached on success and failure alike; freeing the reader also closes the file.
    archive_read_free(reader);
    return plain;
}

} // namespace

ThemeLibrary::ThemeLibrary()
    : m_metadataFileName(QStringLiteral("theme.json")), m_resourceFileName(QStringLiteral("theme.rcc"))
{}

ThemeLibrary::~ThemeLibrary() = default;

void ThemeLibrary::setUnpackFolder(const QString &folder)
{
    // "/themes/" of an empty folder lies at the top of the file system, and
    // the next load would remove it with everything in it.
    m_unpackFolder = folder.isEmpty() ? QString() : folder + QStringLiteral("/themes/");
}

// Adds to the themes already listed. Since the unpack folder is wiped first, themes unpacked by an
// earlier load would lose their files, so the order for a fresh start is clear, setUnpackFolder,
// loadThemes. The order of the folders counts as well: for a UUID found in two of them, the
// earlier folder supplies the theme.
void ThemeLibrary::loadThemes(const QStringList &folders)
{
    if (!m_unpackFolder.isEmpty()) {
        QDir unpack(m_unpackFolder);
        unpack.removeRecursively();
        unpack.mkpath(QStringLiteral("."));
        if (!unpack.exists())
            unpack.mkpath(QStringLiteral("."));
    }
    for (const QString &folder : folders)
        scan(folder);
}

void ThemeLibrary::scan(const QString &folder)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            loadThemeFolder(entry.filePath());
        else if (!m_unpackFolder.isEmpty())
            loadPackedTheme(entry.filePath());
    }
}

bool ThemeLibrary::loadPackedTheme(const QString &file)
{
    // Qt replaces the X characters with a unique name. The folder is deleted together with this
    // object, so each early return below also removes what was unpacked so far.
    auto unpacked = std::make_unique<QTemporaryDir>(m_unpackFolder + QStringLiteral("XXXXXX"));
    if (!unpacked->isValid())
        return false;
    // The confined extraction: no entry lands outside the folder, and none
    // is a link.
    const int format = archiveFormat(file);
    if (!holdsOnlyFilesAndFolders(file, format) || !FileArchive::extract(unpacked->path(), file, format)) {
        Tarnix::debugPrintf("Theme library: %s is no theme archive\n", QFile::encodeName(file).constData());
        return false;
    }
    if (!loadThemeFolder(unpacked->path()))
        return false;
    // Keeps the folder on disk for as long as the library lists the theme, whose path points into
    // it.
    m_unpacked.push_back(std::move(unpacked));
    return true;
}

// Refuses only text that is not a JSON object; a missing or mistyped field falls back to its
// default.
bool ThemeLibrary::readMetadata(const QByteArray &json, ThemeInfo &theme)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    const QJsonValue uuid = root.value(QLatin1String("uuid"));
    // Themes without a usable UUID all read as the null one and so count as repeats of each other;
    // just the first of them is listed.
    theme.uuid = uuid.isString() ? QUuid(uuid.toString()) : QUuid();
    const QJsonValue revision = root.value(QLatin1String("revision"));
    theme.revision = revision.isDouble() ? revision.toInt() : 0;
    theme.name = root.value(QLatin1String("name")).toString();
    theme.preview = root.value(QLatin1String("preview")).toString();
    const QJsonValue orientation = root.value(QLatin1String("orientationOverride"));
    theme.orientationOverride = Unspecified;
    if (orientation.isString()) {
        if (orientation.toString() == QLatin1String("Portrait"))
            theme.orientationOverride = Portrait;
        else if (orientation.toString() == QLatin1String("Landscape"))
            theme.orientationOverride = Landscape;
    }
    theme.skins.clear();
    theme.skinPreviews.clear();
    const QJsonValue skins = root.value(QLatin1String("skins"));
    for (const QJsonValue &value : skins.toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject skin = value.toObject();
        // The id is cut to its low eight bits, so 257 becomes 1, and an id that is missing or no
        // number becomes 0.
        const quint8 id = quint8(skin.value(QLatin1String("id")).toInt(0) & 0xFF);
        theme.skins.push_back({id, skin.value(QLatin1String("name")).toString()});
        const QJsonValue preview = skin.value(QLatin1String("preview"));
        // When two skins share an id, emplace keeps the first preview, which agrees with skinName
        // returning the first match.
        if (preview.isString())
            theme.skinPreviews.emplace(id, preview.toString());
    }
    return true;
}

bool ThemeLibrary::loadThemeFolder(const QString &folder)
{
    const QDir dir(folder);
    // Both files are required, and a folder lacking either is skipped without a message, as it may
    // simply be no theme.
    if (!QFileInfo(dir.filePath(m_metadataFileName)).isFile() || !QFileInfo(dir.filePath(m_resourceFileName)).isFile())
        return false;
    QFile metadata(dir.filePath(m_metadataFileName));
    if (!metadata.open(QIODevice::ReadOnly))
        return false;
    ThemeInfo theme;
    if (!readMetadata(metadata.readAll(), theme)) {
        Tarnix::debugPrintf("Theme library: %s holds no theme metadata\n",
                            QFile::encodeName(metadata.fileName()).constData());
        return false;
    }
    theme.path = dir.path();
    // The first theme found with a UUID wins.
    if (!m_themes.push_back(std::move(theme)).second) {
        Tarnix::debugPrintf("Theme library: %s repeats a theme UUID\n", QFile::encodeName(folder).constData());
        return false;
    }
    return true;
}

// The entries go before the temporary folders their paths point into. The unpack folder is
// forgotten too and must be set again before packed themes can load.
void ThemeLibrary::clear()
{
    m_themes.clear();
    m_unpacked.clear();
    m_unpackFolder.clear();
}

int ThemeLibrary::count() const { return int(m_themes.size()); }

// Counts in the order of loading and gives null for an index outside 0 to count() - 1.
const ThemeInfo *ThemeLibrary::themeAt(int index) const
{
    return index >= 0 && index < count() ? &m_themes[size_t(index)] : nullptr;
}

// The pointer leads into the library's own list, so it must not be kept beyond clear.
const ThemeInfo *ThemeLibrary::find(const QUuid &uuid) const
{
    const auto &byUuid = m_themes.get<1>();
    const auto found = byUuid.find(uuid);
    return found == byUuid.end() ? nullptr : &*found;
}

// Takes the first entry of the UUID index, which need not be the theme loaded first, and a null
// UUID when there are no themes.
QUuid ThemeLibrary::defaultThemeUuid() const
{
    const auto &byUuid = m_themes.get<1>();
    return byUuid.empty() ? QUuid() : byUuid.begin()->uuid;
}

QString ThemeLibrary::skinName(const QUuid &uuid, quint8 skinId) const
{
    if (const ThemeInfo *theme = find(uuid))
        for (const ThemeSkin &skin : theme->skins)
            if (skin.id == skinId)
                return skin.name;
    return QString();
}

ThemeLocation ThemeLibrary::themeLocation(const QUuid &uuid) const
{
    const ThemeInfo *theme = find(uuid);
    return theme ? ThemeLocation{theme->path, theme->preview, theme->skinPreviews} : ThemeLocation();
}

QString ThemeLibrary::previewPath(const ThemeLocation &location)
{
    return location.path + QLatin1Char('/') + location.preview;
}

// An empty result means that the theme is unknown, and setTheme relies on this to register
// nothing.
QString ThemeLibrary::resourceFilePath(const QUuid &uuid) const
{
    const ThemeInfo *theme = find(uuid);
    if (!theme || theme->path.isEmpty())
        return QString();
    return theme->path + QLatin1Char('/') + m_resourceFileName;
}

ThemeManager::ThemeManager(const ThemeLibrary *library, QObject *parent) : QObject(parent), m_library(library) {}

// Undoing the registration uses the stored file and root and not the library, so the library may
// already be gone.
ThemeManager::~ThemeManager() { unloadTheme(); }

// An unknown UUID falls back to the default theme. Call unloadTheme before choosing again, because
// the stored file and root are overwritten here and are all that the unloading knows.
void ThemeManager::setTheme(const QUuid &uuid)
{
    if (!m_library)
        return;
    const QUuid chosen = m_library->contains(uuid) ? uuid : m_library->defaultThemeUuid();
    m_resourceFile = m_library->resourceFilePath(chosen);
    if (m_resourceFile.isEmpty())
        return;
    // Each theme gets a root named after its UUID, so equal file names in two themes do not
    // collide.
    m_resourceRoot = QLatin1Char('/') + chosen.toString(QUuid::WithoutBraces);
    QResource::registerResource(m_resourceFile, m_resourceRoot);
}

void ThemeManager::unloadTheme()
{
    // An empty file name marks that nothing is registered, which makes a second call harmless.
    if (m_resourceFile.isEmpty())
        return;
    // Qt finds the registration by file and root together, so both must be the values given to
    // registerResource and are cleared only afterwards.
    QResource::unregisterResource(m_resourceFile, m_resourceRoot);
    m_resourceFile.clear();
    m_resourceRoot.clear();
}

} // namespace Touch
