/*
 * Holds the elements in a vector whose order is also the stacking order, bottom first. An edit
 * changes the vector, drops the cached bounds if the covered area may differ, then rebuilds the
 * layers, refreshes the actions and emits elementsChanged. Since ids are positions, deleting or
 * reordering gives other elements new ids, and the selection has to be adjusted along with the
 * list. bounds() is worked out on demand from the image files.
 */
#include "orbisk/helpers/new_project/new_project_background_element_model.h"

#include "tarnix_core/util/warning_sink.h"
#include "tarnix_widgets/background_layers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

NewProjectBackgroundElementModel::NewProjectBackgroundElementModel(BackgroundElementPropertyModel *propertyModel,
                                                                   QObject *parent)
    : BackgroundElementModel(propertyModel, parent)
{
    updateActions();
    retranslateActions();
}

NewProjectBackgroundElementModel::~NewProjectBackgroundElementModel() = default;

int NewProjectBackgroundElementModel::count() const { return int(m_elements.size()); }

const BackgroundElement *NewProjectBackgroundElementModel::element(int id) const
{
    // An id outside 0 to count() - 1 gives null, which storedImagePath() turns into an empty path
    // and loadLayer() into an untouched layer.
    return id >= 0 && id < count() ? m_elements[size_t(id)].get() : nullptr;
}

QString NewProjectBackgroundElementModel::storedImagePath(int id) const
{
    const BackgroundElement *stored = element(id);
    return stored ? stored->name : QString();
}

void NewProjectBackgroundElementModel::loadLayer(Tarnix::ImageLayer &layer, int id)
{
    const BackgroundElement *stored = element(id);
    if (!stored)
        return;
    layer.setImage(stored->name, stored->clipRect.toRect());
    placeLayer(layer, *stored);
}

// Elements showing the same file share one image id. Entries are not removed from the map, so an
// image that is deleted and added again gets its former id back.
void NewProjectBackgroundElementModel::assignResourceId(BackgroundElement &element)
{
    auto found = m_resourceIds.find(element.name);
    if (found == m_resourceIds.end())
        found = m_resourceIds.emplace(element.name, QUuid::createUuid()).first;
    element.imageId = found->second;
}

void NewProjectBackgroundElementModel::changed()
{
    // The layers are rebuilt before the signal goes out, so that listeners find them matching the
    // list.
    rebuildLayers();
    updateActions();
    emit elementsChanged();
}

void NewProjectBackgroundElementModel::createElement(const BackgroundElement &element)
{
    // Ids index a set of the project array's capacity: a list past it could
    // not be selected, nor stored in the project.
    if (count() >= Capacity) {
        showWarning({QString(),
                     QCoreApplication::translate("VastelOperations",
                                                 "There is insufficient capacity to create these background elements."),
                     QCoreApplication::translate("VastelOperations",
                                                 "You can only create %1 more background elements in this project.")
                         .arg(0)});
        return;
    }
    // The list keeps its own clone at the end, on top of the others, with the id count() - 1 that
    // is selected below.
    m_elements.push_back(std::unique_ptr<BackgroundElement>(element.clone()));
    assignResourceId(*m_elements.back());
    m_bounds = QRectF();
    rebuildLayers();
    select(count() - 1, Set | ClearAll);
    updateActions();
    emit elementsChanged();
}

// The remaining elements close the gap: deleting id 1 of four turns ids 2 and 3 into 1 and 2.
void NewProjectBackgroundElementModel::deleteElements(const IdSet &ids)
{
    if (ids.none())
        return;
    std::vector<std::unique_ptr<BackgroundElement>> kept;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        // The size check comes first so that test() is not asked for a position the set does not
        // have; such elements are kept.
        if (i >= ids.size() || !ids.test(i))
            kept.push_back(std::move(m_elements[i]));
    }
    m_elements.swap(kept);
    selectElements(ids, Clear);
    m_bounds = QRectF();
    changed();
}

void NewProjectBackgroundElementModel::replaceElement(int id, const BackgroundElement &element)
{
    if (id < 0 || id >= count())
        return;
    // The fields are copied into the existing object, so a pointer obtained from element() stays
    // valid. The image id follows the name, whatever id the given element carried.
    BackgroundElement &stored = *m_elements[size_t(id)];
    stored.imageId = element.imageId;
    stored.name = element.name;
    stored.scale = element.scale;
    stored.position = element.position;
    stored.clipRect = element.clipRect;
    stored.flag = element.flag;
    assignResourceId(stored);
    m_bounds = QRectF();
    changed();
}

void NewProjectBackgroundElementModel::clearElements()
{
    m_elements.clear();
    m_bounds = QRectF();
    clearSelection();
    changed();
}

bool NewProjectBackgroundElementModel::offsetElements(const IdSet &ids, const QPointF &offset)
{
    // The layers stand where the drag left them already.
    for (size_t i = 0; i < m_elements.size() && i < ids.size(); ++i) {
        if (ids.test(i))
            m_elements[i]->position += offset;
    }
    // No layer is rebuilt and no signal sent, but the cached union is stale once a position has
    // changed.
    m_bounds = QRectF();
    return true;
}

int NewProjectBackgroundElementModel::lowestIndex(const IdSet &ids) const
{
    for (size_t i = 0; i < m_elements.size() && i < ids.size(); ++i) {
        if (ids.test(i))
            return int(i);
    }
    return -1;
}

// The target is a gap in the old order. Raising id 1 of A B C D gives target 3: A and C go before,
// D after, and the result is A C B D. The minimum keeps the topmost element where it is.
void NewProjectBackgroundElementModel::raiseElements(const IdSet &ids)
{
    const int p = lowestIndex(ids);
    if (p >= 0)
        moveElements(ids, std::min(p + 2, count()));
}

// Lowering id 2 of A B C D gives target 1, hence A C B D; the bottom element stays at 0.
void NewProjectBackgroundElementModel::lowerElements(const IdSet &ids)
{
    const int p = lowestIndex(ids);
    if (p >= 0)
        moveElements(ids, p == 0 ? 0 : p - 1);
}

void NewProjectBackgroundElementModel::bringElementsToTop(const IdSet &ids)
{
    if (lowestIndex(ids) >= 0)
        moveElements(ids, count());
}

void NewProjectBackgroundElementModel::sendElementsToBottom(const IdSet &ids)
{
    if (lowestIndex(ids) >= 0)
        moveElements(ids, 0);
}

// Splits the list into the chosen elements and those before and after the target, then joins them
// again. The chosen ones keep their relative order but become one block, even if they were apart.
void NewProjectBackgroundElementModel::moveElements(const IdSet &ids, int target)
{
    std::vector<std::unique_ptr<BackgroundElement>> taken, before, after;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        if (i < ids.size() && ids.test(i))
            taken.push_back(std::move(m_elements[i]));
        else if (int(i) < target)
            before.push_back(std::move(m_elements[i]));
        else
            after.push_back(std::move(m_elements[i]));
    }
    // Only moved-from null pointers are left here, so they go before the list is filled again.
    m_elements.clear();
    IdSet moved = emptyIds();
    for (auto &entry : before)
        m_elements.push_back(std::move(entry));
    for (auto &entry : taken) {
        // The size before the append is the new id of the element.
        moved.set(m_elements.size());
        m_elements.push_back(std::move(entry));
    }
    for (auto &entry : after)
        m_elements.push_back(std::move(entry));
    // The order leaves the union as it was: the bounds stay valid.
    selectElements(moved, Set | ClearAll);
    changed();
}

// The model keeps its elements, so this can be called repeatedly.
std::vector<BackgroundElement> NewProjectBackgroundElementModel::takeElements() const
{
    std::vector<BackgroundElement> copies;
    copies.reserve(m_elements.size());
    for (const auto &element : m_elements)
        copies.push_back(*element);
    return copies;
}

QRectF NewProjectBackgroundElementModel::bounds() const
{
    // A null rectangle means "not worked out yet". If no image can be read it stays null, and the
    // next call looks at the files again.
    if (!m_bounds.isNull())
        return m_bounds;
    QRectF united;
    for (const auto &element : m_elements) {
        if (!QFileInfo::exists(element->name))
            continue;
        QImageReader reader(element->name);
        QSize size = reader.size();
        if (!size.isValid())
            continue;
        // The header's size cut by the clip: the image is never decoded.
        const QRect clip = element->clipRect.toRect();
        // An invalid clip stands for the whole image. For an 800x600 image, a clip of 1000x200 at
        // (100, 100) is cut to 700x200; at scale 0.5 it covers 350x100.
        if (clip.isValid())
            size = clip.intersected(QRect(QPoint(0, 0), size)).size();
        if (size.isEmpty())
            continue;
        const QRectF placed(element->position,
                            QSizeF(qRound(size.width() * element->scale), qRound(size.height() * element->scale)));
        united = united.isNull() ? placed : united.united(placed);
    }
    m_bounds = united;
    return m_bounds;
}
