/*
 * Undoable edits of background elements and of the ordered lists, on a layout or on the project,
 * that hold them. Create and delete make their edits on the first run and replay the recorded undo
 * data afterwards. Replace, offset and z order keep the other value in the command and exchange it
 * with the stored one in swap, so a second swap restores the first state. Delete and z order find
 * an element's list through UsageTracker, so creation and deletion must keep its owner entries in
 * step with the lists.
 */
#include "orbisk/commands/background_element_commands.h"

#include "lx_gui/operations/background_element_operations.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/layout.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/warning_sink.h"

#include "tarnix_widgets/background_layers.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace {

constexpr Archive::ArrayId backgroundOwnerLayoutArray = 23;
constexpr Archive::ArrayId backgroundOwnerProjectArray = 0;

// Both ids must match: an owner in this array with another object id has no list here.
bool isProjectCanvasOwner(Archive::ArrayId array, Archive::ObjectId id)
{
    return array == backgroundOwnerProjectArray && id == ProjectProperties::OBJECT_ID;
}

// The owner's list as the latest view holds it; none for an owner without one.
bool readOwnerList(Archive::ArrayId array, Archive::ObjectId id, QList<quint32> &list)
{
    // On false the caller's list is left as it was.
    if (array == backgroundOwnerLayoutArray) {
        const auto layout = Archive::getObject<Layout>(id, 0);
        if (layout)
            list = layout->canvas.backgroundElements;
        return bool(layout);
    }
    if (isProjectCanvasOwner(array, id)) {
        const auto properties = Archive::getObject<ProjectProperties>(id, 0);
        if (properties)
            list = properties->canvas.backgroundElements;
        return bool(properties);
    }
    return false;
}

// Edits the owner inside the transaction; nothing for an owner without a list.
template <class F> void editOwnerList(Archive::ArrayId array, Archive::ObjectId id, F edit)
{
    if (array == backgroundOwnerLayoutArray) {
        if (const auto layout = Archive::editObject<Layout>(id, 0))
            edit(layout->canvas.backgroundElements);
    } else if (isProjectCanvasOwner(array, id)) {
        if (const auto properties = Archive::editObject<ProjectProperties>(id, 0))
            edit(properties->canvas.backgroundElements);
    }
}

Archive::ObjectPtr<VastelProjectResourceManager> editResources()
{
    return Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, 0);
}

// A file the plan could not draw is refused before anything is added, so
// that no element, resource entry or undo step is left for it. The pixels
// are decoded once: a damaged or cut-off file often has a sound header.
bool confirmImageFile(const QString &title, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto refuse = [&](const QString &text, const QString &informative) {
        showWarning({title, text, informative});
        return false;
    };
    const auto unreadable = [&](const QString &reason) {
        return refuse(QCoreApplication::translate("QObject", "The image could not be read."),
                      QCoreApplication::translate("QObject", "%1: %2").arg(shown, reason));
    };
    const QFileInfo file(path);
    if (!file.exists())
        return unreadable(QCoreApplication::translate("QObject", "There is no such file."));
    if (!file.isFile())
        return unreadable(QCoreApplication::translate("QObject", "This is not a file."));
    QImageReader reader(path);
    // The format is judged by the file's content, so an image with a wrong extension can still be
    // read.
    reader.setDecideFormatFromContent(true);
    // Asks for the dimensions before the full decode below, so an image beyond the limit is
    // refused without unpacking it. A side exactly equal to the limit passes.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return unreadable(reader.errorString());
    const int limit = ImageLayer::MaximumImageSide;
    if (size.width() > limit || size.height() > limit) {
        return refuse(QCoreApplication::translate("QObject", "The image is too large."),
                      QCoreApplication::translate("QObject",
                                                  "Images of up to %1 x %2 pixels can be placed; %3 is %4 x %5.")
                          .arg(limit)
                          .arg(limit)
                          .arg(shown)
                          .arg(size.width())
                          .arg(size.height()));
    }
    // The decoded image is dropped; the read only proves that the pixel data is sound.
    if (reader.read().isNull())
        return unreadable(reader.errorString());
    return true;
}

} // namespace

CreateBackgroundElementCommand::CreateBackgroundElementCommand(const BackgroundElement &element,
                                                               Archive::ArrayId ownerArray, Archive::ObjectId ownerId,
                                                               QUndoCommand *parent)
    : ArchiveCommand(tr("Create Background"), parent), m_element(element), m_ownerArray(ownerArray),
      m_ownerId(ownerId)
{
}

bool CreateBackgroundElementCommand::canExecute()
{
    // There must be room for one more element before the image file is looked at.
    if (!VastelOperations::confirmBackgroundElementCapacity(1))
        return false;
    // An element without an image, or one of a stored resource, needs no file.
    return m_element.name.isEmpty() || !m_element.imageId.isNull() || confirmImageFile(text(), m_element.name);
}

void CreateBackgroundElementCommand::doRedo()
{
    // Only the first run makes the edits and records them. Later runs replay that record, so a
    // redo does not create another element under a new id.
    if (state() != New) {
        replayUndoData(m_undo);
        return;
    }
    const Archive::ObjectId id = VastelOperations::createBackgroundElement();
    const auto element = Archive::editObject<BackgroundElement>(id, 0);
    element->scale = m_element.scale;
    element->position = m_element.position;
    element->clipRect = m_element.clipRect;
    element->flag = m_element.flag;
    QUuid uuid = m_element.imageId;
    QString fileName = m_element.name;
    // If the resource manager cannot be edited, the element is still created, but setImage is not
    // called for it.
    if (const auto resources = editResources())
        element->setImage(uuid, fileName, *resources);
    editOwnerList(m_ownerArray, m_ownerId, [&](QList<quint32> &list) { list.append(id); });
    // The delete and z order commands look the owner up here; without this entry they could not
    // tell which list holds the element.
    UsageTracker::addBackgroundElementOwner(id, m_ownerArray, m_ownerId);
    keepUndoData(m_undo);
}

DeleteBackgroundElementCommand::DeleteBackgroundElementCommand(const bitvector &elements, QUndoCommand *parent)
    : ArchiveCommand(tr("Delete Background"), parent), m_elements(elements)
{
}

void DeleteBackgroundElementCommand::doRedo()
{
    if (state() != New) {
        replayUndoData(m_undo);
        return;
    }
    const auto resources = editResources();
    for (auto id = m_elements.find_first(); id != bitvector::npos; id = m_elements.find_next(id)) {
        const auto element = Archive::getObject<BackgroundElement>(Archive::ObjectId(id), 0);
        // Ids in the set that no longer have an element are skipped, and the rest are still
        // deleted.
        if (!element)
            continue;
        Archive::removeObject(BackgroundElement::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(element), 0);
        if (resources && !element->imageId.isNull())
            resources->setUsage(element->imageId, BackgroundElement::ImageUsage, false);
        // The owner has to be read before its entry is removed below, since it tells which list
        // still holds the id.
        const UsageTracker::ObjectAddress owner = UsageTracker::ownerOfBackgroundElement(Archive::ObjectId(id));
        editOwnerList(owner.arrayId, owner.objectId, [&](QList<quint32> &list) { list.removeAll(quint32(id)); });
        UsageTracker::removeBackgroundElementOwner(Archive::ObjectId(id));
    }
    keepUndoData(m_undo);
}

ReplaceBackgroundElementCommand::ReplaceBackgroundElementCommand(Archive::ObjectId element,
                                                                 const BackgroundElement &value, QUndoCommand *parent)
    : ArchiveCommand(tr("Set Background"), parent), m_elementId(element), m_value(value)
{
}

bool ReplaceBackgroundElementCommand::canExecute()
{
    const auto committed = Archive::getObject<BackgroundElement>(m_elementId, 0);
    // A missing element or a value equal to the stored one stops the command here.
    if (!committed || *committed == m_value)
        return false;
    // The file is checked only when the value brings a new one. With a.png stored, a value naming
    // b.png without an image id is checked; one that still names a.png, or that carries an image
    // id, is not.
    const bool newFile = m_value.imageId.isNull() && !m_value.name.isEmpty() && m_value.name != committed->name;
    return !newFile || confirmImageFile(text(), m_value.name);
}

void ReplaceBackgroundElementCommand::swap()
{
    const auto committed = Archive::getObject<BackgroundElement>(m_elementId, 0);
    const auto element = Archive::editObject<BackgroundElement>(m_elementId, 0);
    if (!committed || !element)
        return;
    // Copied before the fields change, this becomes m_value at the end. Say the value names b.png
    // without an image id: the first swap gets an id from addFile, the second puts the element
    // with that id into m_value, and a third then uses the id and does not add the file again.
    const BackgroundElement before = *committed;
    const auto resources = editResources();
    // The old image is released before the new one is marked as used. When both are the same
    // image, the reverse order would leave it marked as unused.
    if (resources && !element->imageId.isNull())
        resources->setUsage(element->imageId, BackgroundElement::ImageUsage, false);
    element->imageId = m_value.imageId;
    element->name = m_value.name;
    element->scale = m_value.scale;
    element->position = m_value.position;
    element->clipRect = m_value.clipRect;
    element->flag = m_value.flag;
    if (resources) {
        if (element->imageId.isNull() && !element->name.isEmpty())
            element->imageId = resources->addFile(element->name);
        if (!element->imageId.isNull())
            resources->setUsage(element->imageId, BackgroundElement::ImageUsage, true);
    }
    m_value = before;
}

OffsetBackgroundElementPositionCommand::OffsetBackgroundElementPositionCommand(const bitvector &elements,
                                                                               const QPointF &offset,
                                                                               QUndoCommand *parent)
    : ArchiveCommand(tr("Set Background Image Position"), parent)
{
    // Target positions are worked out once, here, and not on each swap. An element at (10, 5) with
    // an offset of (3, 0) is held as (13, 5); the first swap moves it there and keeps (10, 5), and
    // the next one moves it back exactly. Ids without an element are left out.
    for (auto id = elements.find_first(); id != bitvector::npos; id = elements.find_next(id)) {
        if (const auto element = Archive::getObject<BackgroundElement>(Archive::ObjectId(id), 0))
            m_positions[Archive::ObjectId(id)] = element->position + offset;
    }
}

void OffsetBackgroundElementPositionCommand::swap()
{
    for (auto &entry : m_positions) {
        if (const auto element = Archive::editObject<BackgroundElement>(entry.first, 0))
            std::swap(element->position, entry.second);
    }
}

SetBackgroundElementZOrderCommand::SetBackgroundElementZOrderCommand(const bitvector &elements, Archive::ObjectId key,
                                                                     QUndoCommand *parent)
    : ArchiveCommand(tr("Set Background Image Z Order"), parent)
{
    // The owner of the lowest selected id stands for the whole selection; selected elements in
    // another owner's list have no effect on the order.
    const auto lowest = elements.find_first();
    if (lowest == bitvector::npos)
        return;
    const UsageTracker::ObjectAddress owner = UsageTracker::ownerOfBackgroundElement(Archive::ObjectId(lowest));
    m_ownerArray = owner.arrayId;
    m_ownerId = owner.objectId;
    QList<quint32> list;
    if (readOwnerList(m_ownerArray, m_ownerId, list))
        m_order = reordered(list, elements, key);
}

// Moves the selected ids together to just before key, keeping their relative order. For the list 1
// 2 3 4 5 with 2 and 5 selected and key 4, the pivot is 3: the unselected 1 3 come first, then 2
// 5, then the unselected 4, giving 1 3 2 5 4. With an invalid key, or one not in the list, the
// pivot is the list's size and the selection goes to the end: 1 3 4 2 5.
QList<quint32> SetBackgroundElementZOrderCommand::reordered(const QList<quint32> &list, const bitvector &selected,
                                                            Archive::ObjectId key)
{
    // Ids beyond the end of the bit set count as unselected, so testBit is not called out of
    // range.
    const auto isSelected = [&](quint32 id) { return id < selected.size() && selected.testBit(id); };
    const int pivot = key == Archive::INVALID_OBJECT || !list.contains(key) ? list.size() : list.indexOf(key);
    QList<quint32> result;
    for (int i = 0; i < pivot; ++i) {
        if (!isSelected(list[i]))
            result.append(list[i]);
    }
    // This pass covers the whole list, not just one side of the pivot, since selected ids may lie
    // on both sides.
    for (int i = 0; i < list.size(); ++i) {
        if (isSelected(list[i]))
            result.append(list[i]);
    }
    for (int i = pivot; i < list.size(); ++i) {
        if (!isSelected(list[i]))
            result.append(list[i]);
    }
    return result;
}

// Compares with the list as it is now, not as it was at construction, and refuses when the list
// cannot be read or already has the wanted order.
bool SetBackgroundElementZOrderCommand::canExecute()
{
    QList<quint32> current;
    return readOwnerList(m_ownerArray, m_ownerId, current) && current != m_order;
}

void SetBackgroundElementZOrderCommand::swap()
{
    // Whole lists are exchanged, so m_order then holds the previous order for the next call.
    editOwnerList(m_ownerArray, m_ownerId, [&](QList<quint32> &list) { std::swap(list, m_order); });
}
