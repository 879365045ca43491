/*
 * Builds the pages that list, edit, delete and add KiNET power supplies. The list page shows the
 * engine's supply model as cards; its delegate draws them and writes an edited address straight to
 * the model. Selecting cards fills a set of object ids, and deletion asks the user before it
 * pushes an undoable command with that set. New supplies start at a menu that offers network or
 * library, and the library page turns the chosen type and quantity into one create command on the
 * same undo manager. The list's title and Delete entry follow the model's row count.
 */
#include "orbisk/helpers/configure_outputs/kinet_outputs_pages.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/models/lumek_kinet_power_supply_model.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/object_view_widget.h"

#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "lx_gui/models/kinet_power_supply_model.h"

#include "lx_objects/display_names.h"
#include "lx_objects/universe.h"

#include "tarnix_core/models/archive_object_model.h"

#include "tarnix_widgets/input/ip_address_edit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Goes from a cell to the address cell of the same row, so the delegate works whichever column the
// view hands it.
QModelIndex kinetOutputsAddressOf(const QModelIndex &index)
{
    return index.sibling(index.row(), KinetPowerSupplyModel::AddressColumn);
}

} // namespace

// --- Supply cards

KinetOutputsDelegate::KinetOutputsDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    cardTemplate().flags |= CardStyle::ShowSubtitle;
}

// The card joins two columns of one row: the address as text on top, the supply type below.
void KinetOutputsDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.title = kinetOutputsAddressOf(index).data(Qt::DisplayRole).toString();
    card.subtitle =
        index.sibling(index.row(), KinetPowerSupplyModel::TypeColumn).data(Qt::DisplayRole).toString();
}

// Runs when the view opens a card for editing. The view's parent widget owns the editor, and
// setEditorData() fills it afterwards.
QWidget *KinetOutputsDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    // The laid-out card supplies the title font, so the address keeps its look while it is being
    // edited.
    const CardStyle card = cardLayout(option, index);
    auto *edit = new Tarnix::IPAddressEdit(parent);
    edit->setFrame(false);
    edit->setFont(card.titleFont);
    return edit;
}

void KinetOutputsDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // EditRole carries the address as an unsigned number, whereas the card title uses the
    // DisplayRole text. An editor of another type is left alone.
    if (auto *edit = qobject_cast<Tarnix::IPAddressEdit *>(editor))
        edit->setAddress(kinetOutputsAddressOf(index).data(Qt::EditRole).toUInt());
}

void KinetOutputsDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                        const QModelIndex &index) const
{
    // The number goes to the address cell, not to the cell the view was editing, which may lie in
    // another column.
    if (auto *edit = qobject_cast<Tarnix::IPAddressEdit *>(editor))
        model->setData(kinetOutputsAddressOf(index), uint(edit->address()), Qt::EditRole);
}

// --- The project's supplies

KinetOutputsPage::KinetOutputsPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(wizard), m_engine(engine), m_title(new LumekTitleLabel(this)),
      m_view(createObjectViewWidget()), m_selected(64)
{
    m_view->setParent(this);
    // Adding is passed on as a signal for the owner of the page to act on, while deletion is
    // handled here.
    connect(m_view, &ObjectViewWidget::addNewItem, this, &KinetOutputsPage::addPowerSupply);
    connect(m_view, &ObjectViewWidget::deleteItems, this, &KinetOutputsPage::deleteSelected);
    m_view->action(ObjectViewWidget::AddAction)->setVisible(true);
    m_view->action(ObjectViewWidget::SettingsAction)->setVisible(true);
    // A click on the selected card opens its address.
    m_view->view()->setEditTriggers(QAbstractItemView::SelectedClicked);
    m_view->setItemDelegate(new KinetOutputsDelegate(m_view));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_view, 1);

    // The supply model comes from the engine and can outlive the page. Passing this as the
    // connection's context ends the calls when the page is destroyed.
    QAbstractItemModel *supplies = engine->kinetPowerSupplyModel();
    const auto changed = [this] {
        updateDeleteAction();
        updateTitle();
    };
    connect(supplies, &QAbstractItemModel::rowsInserted, this, changed);
    connect(supplies, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(supplies, &QAbstractItemModel::modelReset, this, changed);
    m_view->setModel(supplies);
    // Has to follow setModel(), because an item view gets a new selection model along with a new
    // model. A connection made earlier would listen to the old one.
    connect(m_view->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KinetOutputsPage::onSelectionChanged);
    // No signal has arrived yet for rows already in the model, so the Delete entry is brought up
    // to date by hand. The title waits for retranslateUi() or the next row change.
    updateDeleteAction();
    onSelectionChanged();
    setFocusProxy(m_view);
}

KinetOutputsPage::~KinetOutputsPage() = default;

QAction *KinetOutputsPage::settingsAction() const
{
    return m_view->action(ObjectViewWidget::SettingsAction);
}

void KinetOutputsPage::retranslateUi()
{
    updateTitle();
}

// Each visit starts without a selection. Clearing it also runs onSelectionChanged() if something
// was selected, which empties m_selected and disables Delete.
void KinetOutputsPage::entered()
{
    m_view->view()->clearSelection();
}

void KinetOutputsPage::updateTitle()
{
    const QString name = DisplayNames::protocolName(UniverseKey::Kinet);
    const bool any = m_engine->kinetPowerSupplyModel()->rowCount() > 0;
    m_title->setText(any ? tr("%1 Outputs").arg(name) : tr("There are no %1 outputs").arg(name));
}

// Handles visibility alone: Delete disappears with an empty list. Whether it can be clicked is
// decided in onSelectionChanged().
void KinetOutputsPage::updateDeleteAction()
{
    m_view->action(ObjectViewWidget::DeleteAction)
        ->setVisible(m_engine->kinetPowerSupplyModel()->rowCount() > 0);
}

// Rebuilds the set from the whole selection instead of applying the difference. Bits stand for
// object ids, not rows, so sorting or row changes don't alter their meaning, and two selected
// cells of one row count once.
void KinetOutputsPage::onSelectionChanged()
{
    m_selected.reset();
    for (const QModelIndex &index : m_view->selectedIndexes()) {
        const int id = index.data(ArchiveObjectModel::ObjectIdRole).toInt();
        // A negative id must not reach the cast: -1 would turn into bit 4294967295.
        if (id >= 0)
            m_selected.setBit(uint32_t(id), true);
    }
    m_view->action(ObjectViewWidget::DeleteAction)->setEnabled(m_selected.any());
}

// Asks first, then deletes through the undo manager. One supply is named in the question, several
// are counted: ids 3 and 7 give n = 2 and the plural text.
void KinetOutputsPage::deleteSelected()
{
    const auto n = m_selected.count();
    if (n == 0)
        return;
    const QString title = n == 1 ? tr("Delete an output") : tr("Delete outputs");
    // With exactly one bit set, find_first() is the id of the selected supply.
    const QString text =
        n == 1 ? tr("Do you want to delete %1?")
                     .arg(DisplayNames::kinetPowerSupplyName(qint32(m_selected.find_first()), false, true))
               : tr("Do you want to delete %1 power supplies?").arg(n);
    const QVariant answer = askQuestion(
        title, text, {OverlayButton{tr("Cancel"), 3, false}, OverlayButton{tr("Delete"), 4, true}});
    // An invalid answer converts to false, so a question closed without a choice counts as Cancel.
    if (!answer.toBool())
        return;
    m_engine->undoManager()->push(std::make_unique<DeleteKinetPowerSuppliesCommand>(m_engine, m_selected));
}

// --- Where new supplies come from

CreateKinetOutputsPage::CreateKinetOutputsPage(QWidget *wizard) : HelperMenuPage(wizard)
{
    // The texts stay empty here and are filled in by retranslateUi(). The option stored with an
    // item identifies it later, so the network entry can come first although its enum value is 1.
    setItems({{QString(), QString(), 1, QVariant::fromValue(FromNetwork)},
              {QString(), QString(), 1, QVariant::fromValue(FromLibrary)}});
}

void CreateKinetOutputsPage::retranslateUi()
{
    // The class has no Q_OBJECT and hence no translation context of its own, so the context is
    // named explicitly.
    const auto text = [](const char *source) {
        return QCoreApplication::translate("HelperMenuPage", source);
    };
    setTitle(text("Add KiNET Outputs"));
    setItemText(QVariant::fromValue(FromNetwork), text("From network"));
    setItemText(QVariant::fromValue(FromLibrary), text("From library"));
}

// --- Supplies of a library type

AddKinetOutputsFromLibraryPage::AddKinetOutputsFromLibraryPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(wizard), m_title(new LumekTitleLabel(this)), m_typeLabel(new QLabel(this)),
      m_quantityLabel(new QLabel(this)), m_type(new QComboBox(this)), m_quantity(new QSpinBox(this)),
      m_engine(engine)
{
    m_typeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_quantityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // At least one supply is created, and at most 100 in one go.
    m_quantity->setRange(1, 100);
    // The combo box doesn't take ownership of a model passed to setModel(), so the proxy is made
    // its child and goes away with it.
    auto *sorted = new KinetPowerSupplyLibrarySortProxy(m_type);
    sorted->setSourceModel(engine->kinetPowerSupplyLibrary());
    m_type->setModel(sorted);
    // With an empty library there is no row 0, the index stays at -1 and addPowerSupplies()
    // returns false.
    m_type->setCurrentIndex(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    grid->addWidget(m_typeLabel, 0, 0);
    grid->addWidget(m_type, 0, 1);
    grid->addWidget(m_quantityLabel, 1, 0);
    grid->addWidget(m_quantity, 1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    setFocusProxy(m_type);
}

void AddKinetOutputsFromLibraryPage::retranslateUi()
{
    const auto text = [](const char *source) { return QCoreApplication::translate("HelperPage", source); };
    m_title->setText(text("Add KiNET power supplies from the library"));
    setFinishButtonText(text("Add"));
    m_typeLabel->setText(text("Type"));
    m_quantityLabel->setText(text("Quantity"));
}

void AddKinetOutputsFromLibraryPage::entered()
{
    // Sets the quantity back to 1 without emitting valueChanged. The type keeps its last choice.
    const QSignalBlocker blocker(m_quantity);
    m_quantity->setValue(m_quantity->minimum());
}

// Copies the chosen type out of the library and pushes one command for the whole quantity, so 12
// supplies are one entry for the undo manager. Returns what push() reports, or false if no type is
// chosen.
bool AddKinetOutputsFromLibraryPage::addPowerSupplies()
{
    // The combo's own model is the sorted proxy, so its current row has to be looked up there. The
    // same row number in the library itself could be another type.
    const QModelIndex current = m_type->model()->index(m_type->currentIndex(), 0);
    if (!current.isValid())
        return false;
    KinetPowerSupplyType type;
    type.name = current.data(KinetPowerSupplyLibrary::NameRole).toString();
    type.portCount = current.data(KinetPowerSupplyLibrary::PortCountRole).toUInt();
    type.protocolVersion = quint8(current.data(KinetPowerSupplyLibrary::ProtocolVersionRole).toUInt());
    type.chromasic = current.data(KinetPowerSupplyLibrary::ChromasicRole).toBool();
    return m_engine->undoManager()->push(
        std::make_unique<CreateKinetPowerSuppliesCommand>(m_engine, type, quint32(m_quantity->value())));
}
