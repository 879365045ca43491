/*
 * Gathers the project's references to image, media and font files and compares them with the
 * resources folder. One walk, resourcesVisit, serves two passes: collectChangedResources registers
 * each reference and lists those in conflict, and countUsage marks the resources as used. refresh
 * runs the folder scan, then both passes, and remembers the working folder. setProjectPath depends
 * on that folder and does nothing until refresh has set it.
 */
#include "lx_objects/vastel_project_resource_manager.h"

#include "lx_objects/background_element.h"
#include "lx_objects/composition.h"
#include "lx_objects/display_names.h"
#include "lx_objects/interface/interface_font.h"
#include "lx_objects/layout.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>
#include <QDir>

#include <functional>

namespace {

constexpr Archive::ArrayId resourcesAdjustmentArray = 43;

// One reference to a resource; the name is made only when it is shown.
using ResourceVisitor =
    std::function<void(quint8 kind, const QUuid &uuid, const QString &file, const std::function<QString()> &name)>;

QString resourcesTr(const char *text)
{
    // Free functions have no translation context of their own, so it is named here. With another
    // name the lookup fails and the source text is shown.
    return QCoreApplication::translate("VastelProjectResourceManager", text);
}

void resourcesVisitBackgrounds(const QList<quint32> &elements, const std::function<QString()> &name,
                               const ResourceVisitor &visit, uint32_t dbId)
{
    for (const quint32 id : elements) {
        // An id whose element no longer exists is skipped, so a stale entry in a canvas does not
        // stop the walk.
        if (const auto element = Archive::getLatestObject<BackgroundElement>(id, dbId))
            visit(VastelProjectResourceManager::BackgroundImage, element->imageId, element->name, name);
    }
}

// Every reference in the order the changed list and the counts take them.
// With allContent, adjustments and composition layers count whatever their
// content kind; otherwise only those that show an image file.
void resourcesVisit(bool allContent, const ResourceVisitor &visit, uint32_t dbId)
{
    // A new kind of reference has to be added to this walk, since both passes see only what it
    // visits. Each visit passes the kind, the id, the stored file and a function for the name.
    // Those functions capture ids and numbers by value and look the name up when called.
    if (const auto properties = Archive::getLatestObject<ProjectProperties>(ProjectProperties::OBJECT_ID, dbId))
        resourcesVisitBackgrounds(properties->canvas.backgroundElements,
                                  [] { return resourcesTr("Default layout background"); }, visit, dbId);
    for (Archive::ObjectIterator<Layout> layouts(Archive::latestObjects(Archive::ArrayOf<Layout>::value, dbId));
         layouts.next();) {
        const quint32 id = layouts.current()->objectId();
        resourcesVisitBackgrounds(layouts.current()->canvas.backgroundElements,
                                  [id] { return DisplayNames::layoutName(qint32(id)); }, visit, dbId);
    }
    for (Archive::ObjectIterator<TouchStation> stations(Archive::latestObjects(Station::ARRAY_ID, dbId));
         stations.next();) {
        const TouchStation &station = *stations.current();
        const quint32 id = station.objectId();
        const auto name = [id, dbId] { return Station::getDisplayName(id, false, nullptr, dbId); };
        // Both welcome zones are visited whether or not they have an image, so a visitor can be
        // handed a reference without one.
        for (quint8 zone : {0, 1})
            visit(VastelProjectResourceManager::StationImage, station.welcomeZoneImageId(zone),
                  station.welcomeZoneImagePath(zone), name);
    }
    for (Archive::ObjectIterator<MediaClip> clips(Archive::latestObjects(MediaClip::ARRAY_ID, dbId)); clips.next();) {
        const MediaClip &clip = *clips.current();
        const QString name = clip.id.name();
        visit(VastelProjectResourceManager::MediaClipFile, clip.resourceId, clip.filePath, [name] { return name; });
    }
    for (Archive::ObjectIterator<Adjustment> adjustments(Archive::latestObjects(resourcesAdjustmentArray, dbId));
         adjustments.next();) {
        const Adjustment &adjustment = *adjustments.current();
        // The changed list is about image files, so a mask of another kind is left out there and
        // visited only for the usage count.
        if (!allContent && adjustment.mask.kind != OutputMask::Resource)
            continue;
        const quint32 id = adjustment.objectId();
        visit(VastelProjectResourceManager::ContentImage, adjustment.mask.uuid, adjustment.mask.name,
              [id] { return DisplayNames::adjustmentName(qint32(id)); });
    }
    for (Archive::ObjectIterator<Composition> compositions(
             Archive::latestObjects(Archive::ArrayOf<Composition>::value, dbId));
         compositions.next();) {
        const Composition &composition = *compositions.current();
        const quint32 id = composition.objectId();
        for (const auto &target : composition.contentTargets) {
            const OutputMask &layer = target.second.mask;
            if (!allContent && layer.kind != OutputMask::Resource)
                continue;
            // The target number becomes part of the name, so that two layers of the same
            // composition can be told apart in the list.
            const qint32 number = target.first;
            const auto name = [id, number, dbId] {
                return DisplayNames::compositionName(qint32(id), false, nullptr, dbId) + QStringLiteral(" - ") +
                       Station::contentTargetName(number);
            };
            // Each instance is a use of its own: a layer with three instances is visited three
            // times, and a layer without instances not at all.
            for (size_t entry = 0; entry < target.second.instances.size(); ++entry)
                visit(VastelProjectResourceManager::ContentImage, layer.uuid, layer.name, name);
        }
    }
    for (Archive::ObjectIterator<InterfaceFont> fonts(Archive::latestObjects(InterfaceFont::ARRAY_ID, dbId)); fonts.next();) {
        const InterfaceFont &font = *fonts.current();
        const quint32 number = font.number;
        // The number is filled in after the translation, so a translated text can place it
        // anywhere.
        visit(VastelProjectResourceManager::InterfaceFontFile, font.resourceId, font.filePath,
              [number] { return resourcesTr("Font %1").arg(number); });
    }
}

} // namespace

void VastelProjectResourceManager::refresh(const QString &workingFolder, uint32_t dbId)
{
    m_workingFolder = workingFolder;
    // The folder is scanned before the references are visited, so both passes work on its current
    // content. Only the resources folder below the working folder is scanned.
    scanFolder(QDir(workingFolder).filePath(QStringLiteral("resources")));
    collectChangedResources(dbId);
    countUsage(dbId);
}

void VastelProjectResourceManager::collectChangedResources(uint32_t dbId)
{
    // List and id set are emptied together, as they describe the same conflicts; otherwise a
    // second refresh would list the earlier ones again.
    m_changed.clear();
    m_changedUuids.clear();
    resourcesVisit(false,
                   [this](quint8 kind, const QUuid &uuid, const QString &file, const std::function<QString()> &name) {
                       const auto result = registerResource(uuid, file, kind);
                       // Only a conflict reaches the name function, which spares the name lookup
                       // for all other references.
                       if (result.second != Conflict)
                           return;
                       // The entry keeps the id that registerResource returned, not the one passed
                       // in, and the set gets the same id so that the two agree. The project's
                       // objects are not changed here.
                       m_changed.append({name(), result.first, file, kind});
                       m_changedUuids.insert(result.first);
                   },
                   dbId);
}

void VastelProjectResourceManager::countUsage(uint32_t dbId)
{
    // Passing true makes the count wider than the changed list: adjustments and composition layers
    // that show no image file are included. The file and the name are not needed, so no name is
    // built.
    resourcesVisit(true,
                   [this](quint8 kind, const QUuid &uuid, const QString &, const std::function<QString()> &) {
                       setUsage(uuid, kind, true);
                   },
                   dbId);
}

void VastelProjectResourceManager::setProjectPath(const QString &path)
{
    // Paths are compared as plain text, so the same folder written differently counts as a move.
    if (m_workingFolder.isEmpty() || m_workingFolder == path)
        return;
    // relocate needs the old folder, so the member takes the new path only afterwards.
    relocate(m_workingFolder, path);
    m_workingFolder = path;
}
