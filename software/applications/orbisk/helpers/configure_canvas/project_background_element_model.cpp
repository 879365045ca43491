/*
 * Mirrors the element list of layout 0 from the archive and turns canvas edits into commands. The
 * edit methods only build a command and push it on the engine's undo manager; they leave the
 * mirror itself alone. Two transponder callbacks bring changes back, one for the element records
 * and one for the layout's list and canvas size. m_elements and m_listed run in parallel, entry i
 * of one belonging to entry i of the other, so loadElements() rebuilds both together.
 */
#include "orbisk/helpers/configure_canvas/project_background_element_model.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/background_element_commands.h"

#include "lx_objects/layout.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include "tarnix_widgets/background_layers.h"

ProjectBackgroundElementModel::ProjectBackgroundElementModel(LumekAppEngine *engine,
                                                             BackgroundElementPropertyModel *propertyModel,
                                                             QObject *parent)
    : BackgroundElementModel(propertyModel, parent), m_engine(engine)
{
    // The lists are filled before the transponders are connected, so no callback can find them
    // half built.
    const auto layout = Archive::getObject<Layout>(0, 0);
    if (layout) {
        setCanvasSize(layout->canvas.size);
        loadElements(layout->canvas.backgroundElements);
    }
    updateActions();
    emit elementsChanged();
    connectArchive();
    retranslateActions();
}

ProjectBackgroundElementModel::~ProjectBackgroundElementModel()
{
    // Both callbacks capture this, so they are dropped while the lists they work on still exist.
    m_elementsTransponder.reset();
    m_layoutTransponder.reset();
}

void ProjectBackgroundElementModel::connectArchive()
{
    m_elementsTransponder = std::make_unique<Archive::ArrayTransponder>(BackgroundElement::ARRAY_ID, 0);
    m_elementsTransponder->callback = [this](const Archive::ArrayChangeSignal &) { onElementsArrayChanged(); };
    m_layoutTransponder = std::make_unique<Archive::ObjectTransponder>(Layout::ARRAY_ID, 0, 0);
    m_layoutTransponder->callback = [this](const Archive::ObjectChangeSignal &) { onLayoutChanged(); };
}

int ProjectBackgroundElementModel::count() const
{
    return int(m_elements.size());
}

int ProjectBackgroundElementModel::elementIdAt(int index) const
{
    // An index outside the list gives -1.
    return index >= 0 && index < m_listed.size() ? int(m_listed[index]) : -1;
}

const BackgroundElement *ProjectBackgroundElementModel::element(int id) const
{
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        // The id comes from the same index of the parallel list. The pointer handed out is
        // borrowed: it may dangle once the entry is replaced or the list is loaded again.
        if (int(m_listed[int(i)]) == id)
            return m_elements[i].get();
    }
    return nullptr;
}

QString ProjectBackgroundElementModel::storedImagePath(int id) const
{
    const BackgroundElement *stored = element(id);
    if (!stored || stored->imageId.isNull())
        return QString();
    const auto resources =
        Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, 0);
    return resources ? resources->filePath(stored->imageId) : QString();
}

void ProjectBackgroundElementModel::loadLayer(Tarnix::ImageLayer &layer, int id)
{
    // Reads the record from the archive, not from m_elements. Without a record the layer is left
    // as it came.
    const auto stored = Archive::getObject<BackgroundElement>(Archive::ObjectId(id), 0);
    if (!stored)
        return;
    layer.setImage(storedImagePath(id), stored->clipRect.toRect());
    placeLayer(layer, *stored);
}

void ProjectBackgroundElementModel::loadElements(const QList<quint32> &ids)
{
    // Taken before the list changes, so that the selection can be carried over: with 2 and 5
    // selected and a new list of 5 and 7, only 5 stays selected.
    const IdSet previous = selection();
    m_elements.clear();
    m_listed.clear();
    IdSet kept = emptyIds();
    for (const quint32 id : ids) {
        auto stored = Archive::getObject<BackgroundElement>(id, 0);
        // A listed id without its record is left out, so that every entry
        // has an element and a layer.
        if (!stored)
            continue;
        m_elements.push_back(stored);
        m_listed.append(id);
        // The range is checked first, so an id of Capacity or more is never looked up in the set.
        if (id < quint32(Capacity) && previous.test(id))
            kept.set(id);
    }
    selectElements(kept, ClearAll | Set);
    rebuildLayers();
}

void ProjectBackgroundElementModel::onElementsArrayChanged()
{
    bool replaced = false;
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        auto now = Archive::getObject<BackgroundElement>(m_listed[int(i)], 0);
        // A record counts as replaced when the archive returns a different object from the one
        // held here. A record that is gone keeps its entry; the list itself is compared in
        // onLayoutChanged().
        if (now && now.get() != m_elements[i].get()) {
            m_elements[i] = now;
            replaced = true;
        }
    }
    if (replaced) {
        rebuildLayers();
        emit elementsChanged();
    }
}

void ProjectBackgroundElementModel::onLayoutChanged()
{
    const auto layout = Archive::getObject<Layout>(0, 0);
    if (layout) {
        setCanvasSize(layout->canvas.size);
        // Ids without a record are dropped here just as loadElements() drops them, so like is
        // compared with like. If the layout lists 3, 9 and 4 and 9 has no record, both sides read
        // 3, 4 and nothing is reloaded.
        QList<quint32> listed;
        for (const quint32 id : layout->canvas.backgroundElements) {
            if (Archive::getObject<BackgroundElement>(id, 0))
                listed.append(id);
        }
        if (listed != m_listed)
            loadElements(layout->canvas.backgroundElements);
    } else if (!m_listed.isEmpty()) {
        loadElements({});
    }
    // Reached even when the list is the same, because the canvas size may be what changed.
    updateActions();
    emit elementsChanged();
}

bool ProjectBackgroundElementModel::push(std::unique_ptr<ArchiveCommand> command)
{
    // Without an engine or an undo manager the command is destroyed unused and the result is
    // false.
    LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr;
    return undo && undo->push(std::move(command));
}

void ProjectBackgroundElementModel::createElement(const BackgroundElement &element)
{
    push(std::make_unique<CreateBackgroundElementCommand>(element, Layout::ARRAY_ID, 0));
}

void ProjectBackgroundElementModel::deleteElements(const IdSet &ids)
{
    if (ids.none())
        return;
    push(std::make_unique<DeleteBackgroundElementCommand>(ids));
}

void ProjectBackgroundElementModel::replaceElement(int id, const BackgroundElement &element)
{
    push(std::make_unique<ReplaceBackgroundElementCommand>(Archive::ObjectId(id), element));
}

void ProjectBackgroundElementModel::clearElements()
{
    if (m_listed.isEmpty())
        return;
    // Gathers the ids in one set, so that a single command removes them together.
    IdSet all = emptyIds();
    for (const quint32 id : m_listed) {
        if (id < quint32(Capacity))
            all.set(id);
    }
    deleteElements(all);
}

bool ProjectBackgroundElementModel::offsetElements(const IdSet &ids, const QPointF &offset)
{
    // A zero offset pushes nothing, which keeps an empty step off the undo stack.
    if (offset.isNull())
        return false;
    return push(std::make_unique<OffsetBackgroundElementPositionCommand>(ids, offset));
}

void ProjectBackgroundElementModel::pushZOrder(const IdSet &ids, int beforeId)
{
    if (ids.none())
        return;
    // A negative id stands for no element to go before: -1 from bringElementsToTop() becomes
    // INVALID_OBJECT, while 4 stays 4.
    const Archive::ObjectId key = beforeId < 0 ? Archive::INVALID_OBJECT : Archive::ObjectId(beforeId);
    push(std::make_unique<SetBackgroundElementZOrderCommand>(ids, key));
}

void ProjectBackgroundElementModel::raiseElements(const IdSet &ids)
{
    pushZOrder(ids, raiseBeforeId());
}

void ProjectBackgroundElementModel::lowerElements(const IdSet &ids)
{
    pushZOrder(ids, lowerBeforeId());
}

void ProjectBackgroundElementModel::bringElementsToTop(const IdSet &ids)
{
    pushZOrder(ids, -1);
}

void ProjectBackgroundElementModel::sendElementsToBottom(const IdSet &ids)
{
    pushZOrder(ids, sendToBottomBeforeId());
}
