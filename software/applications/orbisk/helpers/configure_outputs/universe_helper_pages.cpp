/*
 * Builds the first page of the outputs wizard and the universe list of a single protocol. The
 * first page recounts the project's universes when the universe model changes and shows a number
 * beside each protocol. A list page puts a sorted filter between the universe model and its cards,
 * so its title and Delete entry depend on that protocol's rows alone. Selected rows become a set
 * of object ids, which is confirmed by the user and handed to an undoable delete command.
 */
#include "orbisk/helpers/configure_outputs/universe_helper_pages.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/models/simulation_proxy_models.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_objects/display_names.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include <array>

namespace {

// Gives the order of the menu. updateDescriptions() uses an entry's bit number as an array index
// without checking it, so an entry has to be a value with exactly one bit set.
constexpr OutputDriverType universePagesMenuProtocols[] = {UniverseKey::Dmx, UniverseKey::ArtNet,
                                                           UniverseKey::Sacn, UniverseKey::Kinet};

// Accepts a driver type stored as the enum or as a plain number. A value that is neither, such as
// an invalid QVariant, gives 0.
quint16 universePagesDriverType(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<OutputDriverType>())
        return quint16(value.value<OutputDriverType>());
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? quint16(number) : 0;
}

// Finds the position of the single set bit: kind 4 gives 2. Values with no bit or several bits,
// such as 0 or 6, match no power of two and give -1.
int universePagesBitNumber(quint16 kind)
{
    for (int bit = 0; bit < 16; ++bit) {
        if (kind == (1u << bit))
            return bit;
    }
    return -1;
}

} // namespace

// --- Protocol choice

SelectProtocolHelperPage::SelectProtocolHelperPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperMenuPage(wizard), m_engine(engine)
{
    QList<HelperMenuItem> items;
    // The protocol is stored as the item's value, and updateDescriptions() finds the item again by
    // that value.
    for (const OutputDriverType protocol : universePagesMenuProtocols)
        items.append({DisplayNames::protocolName(protocol), QString(), 1, QVariant::fromValue(protocol)});
    setItems(items);
    UniverseModel *universes = engine->universeModel();
    connect(universes, &QAbstractItemModel::rowsInserted, this,
            &SelectProtocolHelperPage::updateDescriptions);
    connect(universes, &QAbstractItemModel::rowsRemoved, this, &SelectProtocolHelperPage::updateDescriptions);
    connect(universes, &QAbstractItemModel::modelReset, this, &SelectProtocolHelperPage::updateDescriptions);
}

void SelectProtocolHelperPage::retranslateUi()
{
    setTitle(tr("Select a protocol"));
    // The counts are translated plural texts, so a language change has to rebuild them as well.
    updateDescriptions();
}

// Counts from zero on each call, in one pass over the project's universes, so nothing has to be
// kept in step between calls.
void SelectProtocolHelperPage::updateDescriptions()
{
    // A kind has 16 bits, so there is one counter per possible bit number.
    std::array<int, 16> counts{};
    for (auto it = Archive::objects<Universe>(0); it.next();) {
        // Universes whose kind isn't a single bit are left out of the counts.
        const int bit = universePagesBitNumber(it.current()->key().kind);
        if (bit >= 0)
            ++counts[size_t(bit)];
    }
    for (const OutputDriverType protocol : universePagesMenuProtocols)
        setItemDescription(QVariant::fromValue(protocol),
                           tr("%n universe(s)", nullptr, counts[size_t(universePagesBitNumber(protocol))]));
}

// --- Universe cards

UniverseItemDelegate::UniverseItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    cardTemplate().flags |= CardStyle::ShowSubtitle;
}

void UniverseItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.title = universeText(index);
    card.subtitle = tr("%n channel(s) used", nullptr, index.data(UniverseModel::UsedChannelsRole).toInt());
}

// Gives the card title. An Art-Net address packs three numbers, with the net in bits 8 to 14, the
// sub-net in bits 4 to 7 and the universe in bits 0 to 3. Address 4660 (0x1234) reads as Net 18,
// Sub-Net 3, Universe 4, Port 4660. Universes of other protocols show their display address.
QString UniverseItemDelegate::universeText(const QModelIndex &index)
{
    if (universePagesDriverType(index.data(UniverseModel::KindRole)) == UniverseKey::ArtNet) {
        const uint p = index.data(UniverseModel::AddressKeyRole).toUInt();
        return QCoreApplication::translate("UniverseItemDelegate", "Net %1 Sub-Net %2 Universe %3 (Port %4)")
            .arg((p >> 8) & 0x7F)
            .arg((p >> 4) & 0xF)
            .arg(p & 0xF)
            .arg(p);
    }
    return QString::number(index.data(UniverseModel::DisplayAddressRole).toUInt());
}

// --- Universe list of one protocol

UniverseHelperPage::UniverseHelperPage(QWidget *wizard, LumekAppEngine *engine, OutputDriverType protocol)
    : HelperPage(wizard), m_engine(engine), m_filter(new UniverseFilterModel(this)),
      m_title(new LumekTitleLabel(this)), m_view(createObjectViewWidget(this)), m_protocol(protocol),
      m_selected(64)
{
    m_view->setParent(this);
    connect(m_view, &ObjectViewWidget::addNewItem, this, &UniverseHelperPage::addUniverses);
    connect(m_view, &ObjectViewWidget::deleteItems, this, &UniverseHelperPage::deleteSelected);
    // Art-Net and sACN lists let the user add universes. For other protocols the Add entry is
    // hidden, and onSelectionChanged() keeps Delete disabled.
    const bool typed = protocol == UniverseKey::ArtNet || protocol == UniverseKey::Sacn;
    m_view->action(ObjectViewWidget::AddAction)->setVisible(typed);
    m_view->action(ObjectViewWidget::SettingsAction)->setVisible(true);
    m_view->setItemDelegate(new UniverseItemDelegate(m_view));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_view);

    // The filter is set up before it gets its source, so the rows are filtered and sorted from the
    // start.
    m_filter->setProtocolKind(qint16(protocol));
    // Sorts by the address key rather than by the card text, which for Art-Net is a translated
    // sentence.
    m_filter->setSortRole(UniverseModel::AddressKeyRole);
    m_filter->setDynamicSortFilter(true);
    m_filter->sort(0, Qt::AscendingOrder);
    m_filter->setSourceModel(engine->universeModel());
    // Listens to the filter, not to the universe model, so changes to other protocols' universes
    // don't matter here.
    const auto changed = [this] {
        updateDeleteAction();
        updateTitle();
    };
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_filter, &QAbstractItemModel::modelReset, this, changed);

    m_view->setModel(m_filter);
    // The selection model belongs to the model just set, so this connection has to come after
    // setModel().
    connect(m_view->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UniverseHelperPage::onSelectionChanged);
    updateDeleteAction();
    onSelectionChanged();
    setFocusProxy(m_view);
}

// Both are children of the page, and QObject deletes children in the order they were added. The
// filter was created first and would be destroyed while the view still used it.
UniverseHelperPage::~UniverseHelperPage()
{
    // The view goes before the filter it shows.
    delete m_view;
}

QAction *UniverseHelperPage::settingsAction() const
{
    return m_view->action(ObjectViewWidget::SettingsAction);
}

void UniverseHelperPage::retranslateUi()
{
    updateTitle();
}

// Drops the selection of the last visit; the resulting signal also empties m_selected.
void UniverseHelperPage::entered()
{
    m_view->view()->clearSelection();
}

void UniverseHelperPage::retranslateAddAction(QAction *action)
{
    action->setText(tr("Add"));
    action->setToolTip(tr("Add output"));
}

// Leaves the Edit action's text as it is.
void UniverseHelperPage::retranslateEditAction(QAction *) {}

void UniverseHelperPage::retranslateDeleteAction(QAction *action)
{
    action->setText(tr("Delete"));
    action->setToolTip(tr("Remove output"));
}

void UniverseHelperPage::retranslateSettingsAction(QAction *action)
{
    action->setText(tr("Settings"));
    action->setToolTip(tr("Configure protocol"));
}

// Tests the filtered row count, so the page reports no outputs even when other protocols have
// some.
void UniverseHelperPage::updateTitle()
{
    const QString name = DisplayNames::protocolName(m_protocol);
    m_title->setText(m_filter->rowCount() > 0 ? tr("%1 Outputs").arg(name)
                                              : tr("There are no %1 outputs").arg(name));
}

void UniverseHelperPage::updateDeleteAction()
{
    m_view->action(ObjectViewWidget::DeleteAction)->setVisible(m_filter->rowCount() > 0);
}

// Collects the object ids of the selected rows; a negative id is skipped, since the cast would
// make a huge bit number of it. Delete then needs both a selection and a protocol whose universes
// are added by hand.
void UniverseHelperPage::onSelectionChanged()
{
    m_selected.reset();
    for (const QModelIndex &index : m_view->selectedIndexes()) {
        const int id = index.data(ArchiveObjectModel::ObjectIdRole).toInt();
        if (id >= 0)
            m_selected.setBit(uint32_t(id), true);
    }
    const bool typed = m_protocol == UniverseKey::ArtNet || m_protocol == UniverseKey::Sacn;
    m_view->action(ObjectViewWidget::DeleteAction)->setEnabled(typed && m_selected.any());
}

// Leaves without a question if nothing is selected. A single universe is named in the text,
// several are given as a number.
void UniverseHelperPage::deleteSelected()
{
    const auto n = m_selected.count();
    if (n == 0)
        return;
    const QString title = n == 1 ? tr("Delete an output") : tr("Delete outputs");
    const QString text = n == 1 ? tr("Do you want to delete %1?")
                                      .arg(DisplayNames::universeName(qint32(m_selected.find_first()), false))
                                : tr("Do you want to delete %1 outputs?").arg(n);
    const QVariant answer = askQuestion(
        title, text, {OverlayButton{tr("Cancel"), 3, false}, OverlayButton{tr("Delete"), 4, true}});
    // A question that ends without an answer is treated like Cancel.
    if (!answer.isValid() || !answer.toBool())
        return;
    m_engine->undoManager()->push(std::make_unique<DeleteUniversesCommand>(m_engine, m_selected));
}
