#include "orbisk/widgets/station_library_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/station_painter.h"

#include "lx_engine/appengine/station_library.h"

#include <QVBoxLayout>

namespace {

constexpr int StationLibraryKeyRole = 257;

StationModelKey stationModelKeyOf(const QModelIndex &index) { return index.data(StationLibraryKeyRole).toUuid(); }

} // namespace

Qt::ItemFlags StationLibraryProxyModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QSortFilterProxyModel::flags(index);
    return index.isValid() ? base | Qt::ItemIsDragEnabled : base;
}

StationLibraryView::StationLibraryView(StationPainter *painter, QWidget *parent)
    : PainterLibraryView(parent), m_painter(painter)
{
    setObjectName(QStringLiteral("stationLibraryView"));
}

void StationLibraryView::activateIndex(const QModelIndex &index)
{
    if (!index.isValid() || !m_painter)
        return;
    const StationModelKey key = stationModelKeyOf(index);
    if (key == m_painter->stationModelKey())
        m_painter->setStationModelKey(StationModelKey());
    else
        m_painter->selectModel(key);
}

void StationLibraryView::startDragIndex(const QModelIndex &index)
{
    if (m_painter)
        m_painter->startDrag(stationModelKeyOf(index), this);
}

StationLibraryDelegate::StationLibraryDelegate(StationPainter *painter, QObject *parent)
    : LumekItemDelegate(parent), m_painter(painter)
{
}

void StationLibraryDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    LumekItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    if (m_painter && !m_painter->stationModelKey().isNull() && stationModelKeyOf(index) == m_painter->stationModelKey())
        option->state |= QStyle::State_Selected;
}

namespace {

QAbstractItemModel *stationModelsOf(LumekAppEngine *engine)
{
    StationLibrary *library = engine ? engine->stationLibrary() : nullptr;
    return library ? library->model() : nullptr;
}

} // namespace

StationLibraryWidget::StationLibraryWidget(LumekAppEngine *engine, QWidget *parent)
    : StationLibraryWidget(stationModelsOf(engine), engine ? engine->stationPainter() : nullptr, parent)
{
}

StationLibraryWidget::StationLibraryWidget(QAbstractItemModel *stationModels, StationPainter *painter, QWidget *parent)
    : QWidget(parent), m_proxy(new StationLibraryProxyModel(this))
{
    setObjectName(QStringLiteral("StationLibraryWidget"));
    m_proxy->setSourceModel(stationModels);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->sort(0, Qt::AscendingOrder);

    m_view = new StationLibraryView(painter, this);
    if (painter)
        connect(painter, &StationPainter::stationModelKeyChanged, m_view->viewport(),
                [this] { m_view->viewport()->update(); });
    m_view->setItemDelegate(new StationLibraryDelegate(painter, m_view));
    m_view->setModel(m_proxy);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void StationLibraryWidget::scrollToTop() { m_view->scrollToTop(); }
