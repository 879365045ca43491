#include "orbisk/helpers/assign_controller/validate_patch_helper_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/assign_controller/assign_controller_helper_model.h"
#include "orbisk/models/card_painting.h"
#include "orbisk/models/patch_universe_proxy_model.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_gui/models/universe_model.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

CheckableUniverseModel::CheckableUniverseModel(AssignControllerHelperModel *model, QObject *parent)
    : QIdentityProxyModel(parent), m_model(model)
{
}

QVariant CheckableUniverseModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::data(index, role);
    if (!index.isValid())
        return QVariant();
    const quint32 universe = index.data(UniverseIdRole).toUInt();
    return int(m_model->isUniverseUnpatched(universe) ? Qt::Checked : Qt::Unchecked);
}

Qt::ItemFlags CheckableUniverseModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QIdentityProxyModel::flags(index);
    return index.isValid() ? base | Qt::ItemIsUserCheckable : base;
}

bool CheckableUniverseModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::setData(index, value, role);
    if (!index.isValid())
        return false;
    static const int checkStateType = qRegisterMetaType<Qt::CheckState>(
        (QByteArray(qt_getQtMetaObject()->className()) + "::CheckState").constData());
    QVariant state = value;
    const bool checked = state.convert(checkStateType) && state.value<Qt::CheckState>() == Qt::Checked;
    m_model->setUniverseUnpatched(index.data(UniverseIdRole).toUInt(), checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

void ValidatePatchUniverseItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    CheckedItemDelegate::initCardStyle(card, index);
    card.flags |= CardStyle::ShowSubtitle;
    card.subtitle = tr("%n channel(s) used", nullptr, index.data(UsedChannelsRole).toInt());
}

ValidatePatchHelperPage::ValidatePatchHelperPage(QWidget *wizard, LumekAppEngine *engine,
                                                 AssignControllerHelperModel *model)
    : HelperPage(wizard), m_model(model), m_header(new LumekHeaderLabel), m_view(new QListView),
      m_shortfall(new QLabel), m_checkable(new CheckableUniverseModel(model, this)),
      m_sorted(new PatchUniverseProxyModel(this))
{
    m_checkable->setSourceModel(engine->universeModel());
    m_sorted->setSourceModel(m_checkable);
    m_sorted->setDynamicSortFilter(true);
    m_sorted->sort(0, Qt::AscendingOrder);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setModel(m_sorted);
    m_view->setItemDelegate(new ValidatePatchUniverseItemDelegate(this));
    m_shortfall->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_shortfall);
    setFocusProxy(m_view);
    connect(model, &AssignControllerHelperModel::excessChannelCountChanged, this, [this] {
        updateShortfall();
        emit validityChanged();
    });
    updateShortfall();
}

void ValidatePatchHelperPage::updateSubtitle()
{
    m_header->setSubtitle(tr("%1 cannot support the current number of patched channels. Select the universes to "
                             "unpatch.")
                              .arg(m_model->watcher()->displayName()));
}

void ValidatePatchHelperPage::updateShortfall()
{
    m_shortfall->setText(tr("You need to unpatch %n more channel(s)", nullptr, m_model->excessChannelCount()));
    m_shortfall->setVisible(m_model->hasExcessChannels());
}

void ValidatePatchHelperPage::retranslateUi()
{
    m_header->setTitle(tr("Unpatch some outputs"));
    updateSubtitle();
    updateShortfall();
}

void ValidatePatchHelperPage::entered()
{
    updateSubtitle();
    m_shortfall->setVisible(m_model->hasExcessChannels());
}

bool ValidatePatchHelperPage::isComplete() const { return !m_model->hasExcessChannels(); }
