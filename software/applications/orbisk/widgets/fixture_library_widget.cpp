/*
 * Lists fixture models through a sorting proxy and lets the user arm the painter from the list. A
 * click reaches activateIndex, which arms or cancels the painter; the painter's policyChanged
 * signal then repaints the view, and the delegate asks the painter which row to highlight. The
 * armed model is thus kept in the painter alone, not in the view. A stack switches between a text
 * page and the list when the source model gains or loses rows or is reset.
 */
#include "orbisk/widgets/fixture_library_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/widgets/plan/fixture_painter.h"

#include "tarnix_core/util/natural_compare.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

// Views start a drag only from items with this flag; the other flags stay as the base gives them.
Qt::ItemFlags FixtureLibraryProxyModel::flags(const QModelIndex &index) const
{
    return QSortFilterProxyModel::flags(index) | Qt::ItemIsDragEnabled;
}

bool FixtureLibraryProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Natural order compares runs of digits as numbers, so "Spot 2" comes before "Spot 10".
    return Tarnix::naturalCompare(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
}

// Takes a value stored as the key type directly, and otherwise one that converts to it. An invalid
// index yields an empty QVariant and so the default key.
FixtureModelKey fixtureModelKeyOf(const QModelIndex &index)
{
    const QVariant value = index.data(FixtureModelModel::KeyRole);
    if (value.userType() == qMetaTypeId<FixtureModelKey>())
        return value.value<FixtureModelKey>();
    if (value.canConvert<FixtureModelKey>())
        return value.value<FixtureModelKey>();
    return FixtureModelKey();
}

namespace {

// False without a painter or while it paints no model; keys are compared by value, not by address.
bool isArmedWith(const FixturePainter *painter, const FixtureModelKey &key)
{
    const FixtureModelKey *armed = painter ? painter->paintedModelKey() : nullptr;
    return armed && *armed == key;
}

} // namespace

FixtureLibraryView::FixtureLibraryView(FixturePainter *painter, QWidget *parent)
    : PainterLibraryView(parent), m_painter(painter)
{
}

// With model A armed, a click on B arms B in its place, and a second click on B cancels.
void FixtureLibraryView::activateIndex(const QModelIndex &index)
{
    if (!index.isValid() || !m_painter)
        return;
    const FixtureModelKey key = fixtureModelKeyOf(index);
    if (isArmedWith(m_painter, key))
        m_painter->cancel();
    else
        m_painter->paintFromLibrary(key, false);
}

void FixtureLibraryView::startDragIndex(const QModelIndex &index)
{
    if (m_painter)
        m_painter->startLibraryDrag(fixtureModelKeyOf(index), this);
}

FixtureLibraryDelegate::FixtureLibraryDelegate(FixturePainter *painter, QObject *parent)
    : LumekItemDelegate(parent), m_painter(painter)
{
}

void FixtureLibraryDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base goes first because it fills in the option, including the state bits adjusted below.
    LumekItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    if (isArmedWith(m_painter, fixtureModelKeyOf(index)))
        option->state |= QStyle::State_Selected;
}

// Reads both objects from the engine, which must not be null; the other constructor accepts null
// for either of them.
FixtureLibraryWidget::FixtureLibraryWidget(LumekAppEngine *engine, QWidget *parent)
    : FixtureLibraryWidget(engine->fixtureModelModel(), engine->fixturePainter(), parent)
{
}

FixtureLibraryWidget::FixtureLibraryWidget(QAbstractItemModel *fixtureModels, FixturePainter *painter,
                                           QWidget *parent)
    : TranslatableWidget(parent), m_source(fixtureModels)
{
    setObjectName(QStringLiteral("fixtureLibraryWidget"));
    auto *emptyPage = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(emptyPage);
    m_label = new QLabel(emptyPage);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_label->setEnabled(false);
    emptyLayout->addWidget(m_label);
    emptyLayout->addStretch(1);

    m_proxy = new FixtureLibraryProxyModel(this);
    m_proxy->setSourceModel(fixtureModels);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->sort(0, Qt::AscendingOrder);

    m_view = new FixtureLibraryView(painter, this);
    // Arming changes no model data, so the view would not repaint by itself. With the viewport as
    // context, the connection ends when the viewport is destroyed.
    if (painter)
        connect(painter, &FixturePainter::policyChanged, m_view->viewport(), [this] { m_view->viewport()->update(); });
    auto *delegate = new FixtureLibraryDelegate(painter, this);
    delegate->cardTemplate().layout = CardStyle::CompactRow;
    m_view->setItemDelegate(delegate);
    m_view->setModel(m_proxy);

    m_stack = new QStackedWidget(this);
    // The pages must be added in the order of the Page enum, whose values serve as stack indexes.
    m_stack->addWidget(emptyPage);
    m_stack->addWidget(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // updatePage uses the source without a null check, which holds because it is connected only
    // when there is one.
    if (fixtureModels) {
        connect(fixtureModels, &QAbstractItemModel::rowsInserted, this, &FixtureLibraryWidget::updatePage);
        connect(fixtureModels, &QAbstractItemModel::rowsRemoved, this, &FixtureLibraryWidget::updatePage);
        connect(fixtureModels, &QAbstractItemModel::modelReset, this, &FixtureLibraryWidget::updatePage);
    }
    retranslateUi();
}

void FixtureLibraryWidget::retranslateUi()
{
    m_label->setText(QCoreApplication::translate("QWidget", "The fixture library is empty."));
}

void FixtureLibraryWidget::scrollToTop() { m_view->scrollToTop(); }

int FixtureLibraryWidget::currentPage() const { return m_stack->currentIndex(); }

void FixtureLibraryWidget::updatePage()
{
    // Counts the source's rows, so the result does not depend on whether the proxy has already
    // handled the same signal.
    m_stack->setCurrentIndex(m_source->rowCount(QModelIndex()) < 1 ? EmptyPage : ListPage);
}
