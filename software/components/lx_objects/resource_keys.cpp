/*
 * Streams the numeric key table of older projects and runs the upgrade that replaces those keys
 * with UUIDs. The upgrade first moves the files that keys name and fills a resolver with the new
 * UUID of each moved key. It then asks that resolver about the background and media clip
 * references and edits the owners of those it can resolve. The order matters, because a relative
 * name resolves only if its file was moved before. The key table itself is removed at the end.
 */
#include "lx_objects/resource_keys.h"

#include "lx_objects/background_element.h"
#include "lx_objects/layout.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/model_streams.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/stream_count.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <map>
#include <optional>

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {
using ModelStreams::MAP_TAG;
} // namespace

void ResourceKeys::read(InStream &in)
{
    // Stored projects carry one word ahead of the map, which means nothing.
    quint32 ignored = 0;
    in >> ignored;
    // Reading into an object that already holds names replaces them instead of merging the two
    // sets.
    names.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "resource keys");
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        QString name;
        in >> key >> name;
        // A key that occurs twice keeps the name read last.
        names[key] = name;
    }
    in.endTag(MAP_TAG);
}

void ResourceKeys::write(OutStream &out) const
{
    // The leading word is written too, so what is written reads back.
    out << quint32(0);
    out.beginTag(MAP_TAG, true);
    out << quint32(names.size());
    for (const auto &entry : names)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}

QString ResourceKeys::nameOf(quint32 key) const
{
    // All ones is the "no resource" key, whatever a file stored under it.
    if (key == 0xFFFFFFFF)
        return QString();
    const auto found = names.find(key);
    return found == names.end() ? QString() : found->second;
}

// Walks the whole map, which is ordered by key and not by name. The comparison is exact and
// case-sensitive, and several keys may share one name.
std::set<quint32> ResourceKeys::keysFor(const QString &name) const
{
    std::set<quint32> keys;
    for (const auto &entry : names)
        if (entry.second == name)
            keys.insert(entry.first);
    return keys;
}

namespace {

// A version 61 project is still upgraded, while 62 returns before anything is touched.
constexpr quint16 resourceKeysLastVersion = 61;
constexpr Archive::ArrayId resourceKeysLayoutArray = 23;
constexpr double resourceKeysUpgradedScale = 10.0;

// Borrows the key table without owning it, so the table must outlive the resolver;
// upgradeResourceKeys holds its ObjectPtr in scope for that.
class ResourceKeysResolver
{
public:
    explicit ResourceKeysResolver(const ResourceKeys *keys) : m_keys(keys) {}

    void map(quint32 key, const QUuid &uuid) { m_moved[key] = uuid; }

    // A key mapped for "layouts/plan.png" gives its UUID and "plan.png", while an unmapped key
    // with an absolute path gives a UUID and the whole path. No value tells the caller to skip the
    // reference.
    std::optional<std::pair<QUuid, QString>> resolve(quint32 key)
    {
        const QString path = m_keys ? m_keys->nameOf(key) : QString();
        const auto moved = m_moved.find(key);
        if (moved != m_moved.end())
            return std::make_pair(moved->second, QFileInfo(path).fileName());
        // An unknown key has an empty path, which counts as relative, so it ends here too.
        if (QDir::isRelativePath(path))
            return std::nullopt;
        // The lookup inserts a null UUID for a new path, which is then filled in; two keys with
        // the same absolute path therefore share one UUID.
        QUuid &uuid = m_absolute[path];
        if (uuid.isNull())
            uuid = QUuid::createUuid();
        return std::make_pair(uuid, path);
    }

private:
    const ResourceKeys *m_keys;
    std::map<quint32, QUuid> m_moved;
    std::map<QString, QUuid> m_absolute;
};

void resourceKeysMoveFiles(const QString &workingFolder, const ResourceKeys &keys, ResourceKeysResolver &resolver)
{
    const QDir folder(workingFolder);
    const QString resources = folder.filePath(QStringLiteral("resources"));
    for (const QString &name : {QStringLiteral("layouts"), QStringLiteral("media_clips")}) {
        const QFileInfoList files =
            QDir(folder.filePath(name)).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
        for (const QFileInfo &file : files) {
            // Stored names are matched relative to the working folder and with a forward slash. A
            // file that no key names stays where it is.
            const std::set<quint32> users = keys.keysFor(name + QLatin1Char('/') + file.fileName());
            if (users.empty())
                continue;
            const QUuid uuid = QUuid::createUuid();
            // Everything after the first dot is kept, so "plan.tar.gz" ends in ".tar.gz"; a name
            // without a dot gets no trailing one.
            const QString suffix = file.completeSuffix();
            const QString target = uuid.toString(QUuid::WithBraces) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            // A file that cannot be moved keeps its place and its keys stay unmapped.
            if (!QFile::rename(file.filePath(), QDir(resources).filePath(target)))
                continue;
            // Keys that name the same file all get the same UUID, as the file moves only once.
            for (const quint32 key : users)
                resolver.map(key, uuid);
        }
    }
}

Archive::ObjectId resourceKeysAddBackground(const QUuid &uuid, const QString &name, quint8 option, quint32 dbId)
{
    auto *element = new BackgroundElement;
    element->imageId = uuid;
    element->name = name;
    element->scale = resourceKeysUpgradedScale;
    element->flag = option;
    Archive::ObjectPtr<Archive::ObjectBase> handle(element, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(BackgroundElement::ARRAY_ID, id, handle, dbId);
    return id;
}

} // namespace

void upgradeResourceKeys(const QString &workingFolder, quint32 dbId, quint16 version)
{
    if (version > resourceKeysLastVersion)
        return;
    const auto backgrounds = LegacyBackgrounds::takeAll();
    const auto clips = LegacyMediaNumbers::takeAll();
    const Archive::ObjectPtr<ResourceKeys> keys(Archive::getLatestObject(0, ResourceKeys::OBJECT_ID, dbId));
    if (!keys)
        return;
    // The target folder has to exist before the move, because QFile::rename does not create it.
    QDir(workingFolder).mkpath(QStringLiteral("resources"));
    ResourceKeysResolver resolver(keys.get());
    resourceKeysMoveFiles(workingFolder, *keys, resolver);

    for (auto it = backgrounds.cbegin(); it != backgrounds.cend(); ++it) {
        const quint32 array = it.key().first;
        const quint32 owner = it.key().second;
        // An owner is either a layout or the project properties object in array 0; references of
        // other owners are skipped.
        const bool isProject = array == 0 && owner == ProjectProperties::OBJECT_ID;
        if (array != resourceKeysLayoutArray && !isProject)
            continue;
        // Resolved before the owner is opened, so a reference that leads nowhere leaves its owner
        // unedited.
        const auto resolved = resolver.resolve(it.value().resourceId);
        if (!resolved)
            continue;
        if (isProject) {
            const auto properties = Archive::editObject<ProjectProperties>(owner, dbId);
            if (properties)
                properties->canvas.backgroundElements.append(
                    resourceKeysAddBackground(resolved->first, resolved->second, it.value().option, dbId));
        } else {
            const auto layout = Archive::editObject<Layout>(owner, dbId);
            if (layout)
                layout->canvas.backgroundElements.append(
                    resourceKeysAddBackground(resolved->first, resolved->second, it.value().option, dbId));
        }
    }
    for (auto it = clips.cbegin(); it != clips.cend(); ++it) {
        const auto resolved = resolver.resolve(it.value());
        if (!resolved)
            continue;
        if (const auto clip = Archive::editObject<MediaClip>(it.key(), dbId)) {
            clip->resourceId = resolved->first;
            clip->filePath = resolved->second;
        }
    }
    Archive::removeObject(0, Archive::editObject(0, ResourceKeys::OBJECT_ID, dbId), dbId);
}
