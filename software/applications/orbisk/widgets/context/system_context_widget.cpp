/*
 * Shows the network model as a sorted row of tiles and links it to the rest of the application.
 * Hovering a tile tells the engine's item-under-mouse object which station is meant, and a right
 * click asks the engine for the menu that fits the tile's kind. The surrounding widget puts a sort
 * model between the network model and the view and replaces the view's selection model with a
 * bridge to the selection manager. Selection changes passed to the widget go straight to that
 * bridge.
 */
#include "orbisk/widgets/context/system_context_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/device_item_delegate.h"
#include "orbisk/models/network_model.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/widgets/plan/item_under_mouse.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>

namespace {

constexpr int NetworkTileKindRole = 257;
constexpr int NetworkTileStationRole = 259;
constexpr int NetworkTileController = 19;
constexpr int NetworkTileStation = 20;

} // namespace

NetworkItemView::NetworkItemView(LumekAppEngine *engine, QWidget *parent) : QListView(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("networkItemView"));
    setFlow(QListView::LeftToRight);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MouseTracking);
    // Without tracking, Qt emits entered only while a mouse button is held down.
    setMouseTracking(true);
    // This policy makes Qt emit customContextMenuRequested instead of calling the context menu
    // handler.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QAbstractItemView::entered, this, &NetworkItemView::onEntered);
    // The pointer is over the viewport but not on a tile, so no station may stay marked.
    connect(this, &QAbstractItemView::viewportEntered, this, [this] {
        if (ItemUnderMouse *under = m_engine ? m_engine->itemUnderMouse() : nullptr)
            under->clear();
    });
    connect(this, &QWidget::customContextMenuRequested, this, &NetworkItemView::onContextMenu);
}

// The station number is read only from station tiles; moving on to a tile of another kind clears
// the mark left by the previous one.
void NetworkItemView::onEntered(const QModelIndex &index)
{
    ItemUnderMouse *under = m_engine ? m_engine->itemUnderMouse() : nullptr;
    if (!under)
        return;
    if (index.data(NetworkTileKindRole).toInt() == NetworkTileStation)
        under->setStation(index.data(NetworkTileStationRole).toUInt());
    else
        under->clear();
}

void NetworkItemView::onContextMenu(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !m_engine)
        return;
    // For a scroll area the position is relative to the viewport, as indexAt expects, so the
    // viewport has to do the mapping too.
    const QPoint global = viewport()->mapToGlobal(pos);
    switch (index.data(NetworkTileKindRole).toInt()) {
    case NetworkTileStation: m_engine->execStationContextMenu(global); break;
    case NetworkTileController: m_engine->execNetworkContextMenu(global); break;
    default: break;
    }
}

// A null engine is accepted: the network model and selection manager are then passed on as null.
SystemContextWidget::SystemContextWidget(LumekAppEngine *engine, QWidget *parent)
    : QWidget(parent), m_sortModel(new SpaceChildSortModel(this)), m_view(new NetworkItemView(engine, this))
{
    setObjectName(QStringLiteral("SystemContextWidget"));
    NetworkModel *network = engine ? engine->networkModel() : nullptr;
    m_sortModel->setRoles(NetworkModel::SpaceOrderRole, NetworkModel::KindRole, NetworkModel::NumberRole);
    // With dynamic sorting the order from the sort call below is kept up as rows are added or
    // change.
    m_sortModel->setDynamicSortFilter(true);
    m_sortModel->setSourceModel(network);
    m_sortModel->sort(0, Qt::AscendingOrder);

    // The model has to be set first: setModel gives the view a fresh selection model, which would
    // displace a bridge installed earlier.
    m_view->setModel(m_sortModel);
    // The view's own selection model gives way to the bridge.
    if (QItemSelectionModel *own = m_view->selectionModel())
        own->deleteLater();
    // The bridge is given the sort model because a view accepts only a selection model that works
    // on the view's own model.
    m_bridge = new NetworkSelectionModelBridge(engine ? engine->selectionManager() : nullptr, network, m_sortModel,
                                               m_view);
    m_view->setSelectionModel(m_bridge);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_delegate = new DeviceItemDelegate(m_view);
    m_view->setItemDelegate(m_delegate);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    m_delegate->reloadDeviceImages();
}

SystemContextWidget::~SystemContextWidget() = default;

void SystemContextWidget::selectionAboutToChange(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    m_bridge->onSelectionChanged(deselected, selected);
}

bool SystemContextWidget::event(QEvent *event)
{
    // The images are loaded once in the constructor, so a new style needs them loaded again.
    if (event->type() == QEvent::StyleChange)
        m_delegate->reloadDeviceImages();
    return QWidget::event(event);
}
