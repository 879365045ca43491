#include "orbisk/helpers/configure_canvas/background_element_model.h"

#include "orbisk/helpers/configure_canvas/arrange_background_element_scene.h"
#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/plan/background_layer_geometry.h"

#include "tarnix_widgets/background_layers.h"

#include <QAction>
#include <QApplication>
#include <QPalette>

BackgroundElementModel::BackgroundElementModel(BackgroundElementPropertyModel *propertyModel, QObject *parent)
    : QObject(parent), m_propertyModel(propertyModel), m_selection(Capacity)
{
    createActions();
    m_scene = new ArrangeBackgroundElementScene(this, this);
    m_compositor = std::make_shared<LayerCompositor>();
    m_scene->setLayerCompositor(m_compositor);
}

BackgroundElementModel::~BackgroundElementModel() = default;

void BackgroundElementModel::createActions()
{
    for (auto &action : m_actions)
        action = new QAction(this);
    connect(m_actions[AddAction], &QAction::triggered, this, &BackgroundElementModel::startNewEdit);
    connect(m_actions[EditAction], &QAction::triggered, this, &BackgroundElementModel::startEditSelected);
    connect(m_actions[DeleteAction], &QAction::triggered, this, [this] { deleteElements(m_selection); });
    connect(m_actions[ClearAction], &QAction::triggered, this, &BackgroundElementModel::clearElements);
    connect(m_actions[RaiseAction], &QAction::triggered, this, [this] { raiseElements(m_selection); });
    connect(m_actions[LowerAction], &QAction::triggered, this, [this] { lowerElements(m_selection); });
    connect(m_actions[BringToTopAction], &QAction::triggered, this, [this] { bringElementsToTop(m_selection); });
    connect(m_actions[SendToBottomAction], &QAction::triggered, this, [this] { sendElementsToBottom(m_selection); });
    for (const ActionId id : {DeleteAction, RaiseAction, LowerAction, BringToTopAction, SendToBottomAction})
        m_actions[id]->setEnabled(false);
}

void BackgroundElementModel::retranslateActions()
{
    setActionTexts(m_actions[AddAction], tr("Add a background..."), tr("Import background images for the canvas"));
    setActionTexts(m_actions[EditBackgroundAction], tr("Edit background..."), tr("Configure background images"));
    setActionTexts(m_actions[EditAction], tr("Edit"), tr("Replace the selected image"));
    setActionTexts(m_actions[DeleteAction], tr("Delete"), tr("Remove the selected image from background"));
    setActionTexts(m_actions[ClearAction], tr("Clear background"), tr("Remove background from canvas"));
    setActionTexts(m_actions[RaiseAction], tr("Raise"), tr("Raise the selected image"));
    setActionTexts(m_actions[LowerAction], tr("Lower"), tr("Lower the selected image"));
    setActionTexts(m_actions[BringToTopAction], tr("Bring to top"), tr("Bring the selected images to the top"));
    setActionTexts(m_actions[SendToBottomAction], tr("Send to bottom"), tr("Send the selected images to the bottom"));
}

void BackgroundElementModel::updatePalette()
{
    m_actions[AddAction]->setIcon(themeIcon(QStringLiteral("add")));
    m_actions[EditAction]->setIcon(themeIcon(QStringLiteral("edit")));
    m_actions[DeleteAction]->setIcon(themeIcon(QStringLiteral("delete")));
    m_actions[RaiseAction]->setIcon(themeIcon(QStringLiteral("raise")));
    m_actions[LowerAction]->setIcon(themeIcon(QStringLiteral("lower")));
    m_actions[BringToTopAction]->setIcon(themeIcon(QStringLiteral("send_to_front")));
    m_actions[SendToBottomAction]->setIcon(themeIcon(QStringLiteral("send_to_back")));
    m_scene->setCanvasBrush(QApplication::palette().brush(QPalette::Base));
}

void BackgroundElementModel::setCanvasSize(const QSize &size)
{
    m_scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
}

void BackgroundElementModel::updateActions()
{
    const int elements = count();
    const auto selected = m_selection.count();
    m_actions[EditBackgroundAction]->setVisible(elements > 0);
    m_actions[EditBackgroundAction]->setEnabled(elements > 0);
    m_actions[ClearAction]->setVisible(elements > 0);
    m_actions[ClearAction]->setEnabled(elements > 0);
    m_actions[EditAction]->setEnabled(selected == 1);
    m_actions[DeleteAction]->setEnabled(selected >= 1);
    m_actions[RaiseAction]->setEnabled(selected == 1);
    m_actions[LowerAction]->setEnabled(selected == 1);
    m_actions[BringToTopAction]->setEnabled(selected >= 1);
    m_actions[SendToBottomAction]->setEnabled(selected >= 1);
}

// --- selection ---------------------------------------------------------------

void BackgroundElementModel::select(int id, int flags)
{
    IdSet ids = emptyIds();
    if (id >= 0 && id < Capacity)
        ids.set(size_t(id));
    selectElements(ids, flags);
}

void BackgroundElementModel::selectElements(const IdSet &ids, int flags)
{
    if (flags & ClearAll)
        m_selection.reset();
    IdSet given = ids;
    given.resize(Capacity);
    if (flags & Set)
        m_selection |= given;
    else if (flags & Clear)
        m_selection -= given;
    invalidateScene();
    updateActions();
}

void BackgroundElementModel::clearSelection()
{
    if (m_selection.none())
        return;
    m_selection.reset();
    invalidateScene();
    updateActions();
}

bool BackgroundElementModel::isSelected(int id) const
{
    return id >= 0 && id < Capacity && m_selection.test(size_t(id));
}

void BackgroundElementModel::invalidateScene()
{
    m_scene->invalidate(m_scene->sceneRect().united(m_compositor->boundingRect()));
}

int BackgroundElementModel::elementAt(const QPointF &point) const
{
    for (int i = count() - 1; i >= 0; --i) {
        const int id = elementIdAt(i);
        const auto found = m_layers.find(id);
        if (found != m_layers.end() && found->second->geometry().contains(point))
            return id;
    }
    return -1;
}

Tarnix::ImageLayer &BackgroundElementModel::layer(int id) const
{
    return *m_layers.at(id);
}

QRectF BackgroundElementModel::selectionBounds() const
{
    QRectF bounds;
    for (const auto &entry : m_layers) {
        if (isSelected(entry.first))
            bounds = bounds.united(entry.second->geometry());
    }
    return bounds;
}

// --- moving ------------------------------------------------------------------

void BackgroundElementModel::placeLayer(Tarnix::ImageLayer &layer, const BackgroundElement &element)
{
    layer.setGeometry(backgroundLayerGeometry(element.position, layer.imageSize(), element.scale));
}

bool BackgroundElementModel::moveSelection(const QPointF &offset, bool commit)
{
    if (commit)
        return offsetElements(m_selection, offset);
    for (const auto &entry : m_layers) {
        if (!isSelected(entry.first))
            continue;
        if (const BackgroundElement *stored = element(entry.first)) {
            const QPointF origin =
                backgroundLayerGeometry(stored->position, entry.second->imageSize(), stored->scale).topLeft();
            entry.second->setPosition(origin + offset);
        }
    }
    return true;
}

void BackgroundElementModel::resetLayerPositions()
{
    for (const auto &entry : m_layers) {
        if (!isSelected(entry.first))
            continue;
        if (const BackgroundElement *stored = element(entry.first))
            placeLayer(*entry.second, *stored);
    }
}

// --- the image edit ------------------------------------------------------------

void BackgroundElementModel::startNewEdit()
{
    if (m_editing)
        return;
    m_editTarget = -1;
    m_editing = true;
    m_propertyModel->reset();
    emit editStarted();
}

void BackgroundElementModel::startEditSelected()
{
    if (m_editing || m_selection.count() != 1)
        return;
    const int target = int(m_selection.find_first());
    const BackgroundElement *stored = element(target);
    if (!stored)
        return;
    m_editTarget = target;
    m_editing = true;
    m_propertyModel->loadElement(*stored, storedImagePath(target));
    emit editStarted();
}

void BackgroundElementModel::commitEdit()
{
    if (!m_editing)
        return;
    const BackgroundElement made = m_propertyModel->toElement();
    // The edit ends before the command runs: a refusal shows a message, and
    // the wizard goes on from the list as it stands.
    const int target = m_editTarget;
    m_editing = false;
    if (target == -1)
        createElement(made);
    else
        replaceElement(target, made);
    m_propertyModel->setValue(0, QString());
}

void BackgroundElementModel::cancelEdit()
{
    m_editing = false;
}

// --- layers ------------------------------------------------------------------

void BackgroundElementModel::rebuildLayers()
{
    std::map<int, std::shared_ptr<ImageLayer>> old;
    old.swap(m_layers);
    std::shared_ptr<ImageLayer> previous;
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const int id = elementIdAt(n - 1 - i);
        std::shared_ptr<ImageLayer> layer;
        const auto found = old.find(id);
        if (found != old.end()) {
            layer = found->second;
            old.erase(found);
        } else {
            layer = m_compositor->addLayer<ImageLayer>();
            layer->setFitMode(ImageLayer::FitStretch);
        }
        loadLayer(*layer, id);
        // Walking down from the top, each layer goes below the one before.
        if (!previous)
            m_compositor->moveLayer(layer, nullptr);
        else
            m_compositor->moveLayer(layer, previous);
        previous = layer;
        m_layers[id] = layer;
    }
    for (const auto &entry : old)
        m_compositor->removeLayer(entry.second);
}

// --- z order -----------------------------------------------------------------

int BackgroundElementModel::indexOf(int id) const
{
    for (int i = 0; i < count(); ++i) {
        if (elementIdAt(i) == id)
            return i;
    }
    return -1;
}

int BackgroundElementModel::lowestSelectedIndex() const
{
    const auto lowest = m_selection.find_first();
    return lowest == IdSet::npos ? -1 : indexOf(int(lowest));
}

int BackgroundElementModel::raiseBeforeId() const
{
    const int p = lowestSelectedIndex();
    if (p < 0 || p + 2 >= count())
        return -1;
    return elementIdAt(p + 2);
}

int BackgroundElementModel::lowerBeforeId() const
{
    const int p = lowestSelectedIndex();
    if (p < 0)
        return -1;
    return elementIdAt(p == 0 ? 0 : p - 1);
}

int BackgroundElementModel::sendToBottomBeforeId() const
{
    return count() > 0 ? elementIdAt(0) : -1;
}
