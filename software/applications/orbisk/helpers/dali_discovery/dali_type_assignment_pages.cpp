/*
 * Builds the wizard pages that settle what happens to existing DALI patch and which types the
 * discovered ballasts get. The two menu pages create their items from data values alone, and
 * retranslateUi() later fills in the texts by passing the same values to setItem(). The assignment
 * page shows the engine's mapping model as a list and its type model as a tree. Each change of the
 * list selection is turned into two address sets and handed to the engine, whose answer then
 * enables or disables the tree. Leaving the page clears the selection, so the engine is told about
 * that as well.
 */
#include "orbisk/helpers/dali_discovery/dali_type_assignment_pages.h"

#include "orbisk/helpers/dali_discovery/dali_discovery_helper_engine.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/card_painting.h"
#include "orbisk/models/checked_item_delegate.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "hardware/controller_network/dali_ballast_model.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Packs the ballast addresses of the rows into one bit set, bit n standing for address n.
// Addresses 0, 3 and 5 give 1 + 8 + 32 = 41, and an empty list gives 0. A duplicate address
// changes nothing, because its bit is simply set again.
uint64_t addressesOf(const QModelIndexList &indexes)
{
    uint64_t set = 0;
    for (const QModelIndex &index : indexes) {
        const int address = index.data(DaliBallastModel::AddressRole).toInt();
        // The range test keeps the shift inside the 64 bits, and the 1 is widened first because
        // shifting a plain int would fail for the higher addresses.
        if (address >= 0 && address < DaliBallastModel::ADDRESS_COUNT)
            set |= uint64_t(1) << address;
    }
    return set;
}

// The item gets no text here; its data is the key by which retranslateUi() addresses it.
HelperMenuItem emphasised(const QVariant &data)
{
    HelperMenuItem item;
    item.kind = 1;
    item.data = data;
    return item;
}

} // namespace

// --- Existing patch ------------------------------------------------------

ConfirmDaliPatchOverwritePage::ConfirmDaliPatchOverwritePage(QWidget *wizard) : HelperMenuPage(wizard)
{
    setItems({emphasised(QVariant::fromValue(DiscardAllPatch)), emphasised(QVariant::fromValue(KeepNonClashingPatch))});
}

void ConfirmDaliPatchOverwritePage::retranslateUi()
{
    setTitle(tr("There is existing DALI patch."));
    setSubtitle(tr("Which of the patch do you want to keep?"));
    setItem(QVariant::fromValue(DiscardAllPatch), tr("Discard all patch"), QString());
    setItem(QVariant::fromValue(KeepNonClashingPatch), tr("Keep non-clashing patch"), QString());
}

// --- One type ------------------------------------------------------------

AutoAssignDaliBallastTypesPage::AutoAssignDaliBallastTypesPage(QWidget *wizard, DaliDiscoveryHelperEngine *engine)
    : HelperMenuPage(wizard), m_engine(engine)
{
    // The data is a plain bool: true stands for giving the one type to all, false for customising.
    setItems({emphasised(true), emphasised(false)});
}

void AutoAssignDaliBallastTypesPage::retranslateUi()
{
    // Read anew on each call, so the texts carry the type name the engine reports at that moment.
    const QString name = m_engine->singleTypeName();
    setTitle(tr("There is only one available DALI ballast type."));
    setSubtitle(tr("Do you want to assign %1 to all of the discovered ballasts?").arg(name));
    setItem(true, tr("Assign %1 to all discovered ballasts").arg(name),
            tr("All non-clashing discovered ballasts will be added to the patch."));
    setItem(false, tr("Customise the type assignment"),
            tr("You can also optionally leave some discovered ballasts unpatched."));
}

// --- Types ---------------------------------------------------------------

AssignDaliBallastTypesPage::AssignDaliBallastTypesPage(QWidget *wizard, DaliDiscoveryHelperEngine *engine)
    : HelperPage(wizard), m_engine(engine), m_selectAllAction(new QAction(this)), m_header(new LumekHeaderLabel(this)),
      m_ballastList(new QListView(this)), m_typeTree(new QTreeView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    auto *tools = new QToolBar(this);
    tools->addAction(m_selectAllAction);
    layout->addWidget(tools);
    auto *row = new QHBoxLayout;
    row->addWidget(m_ballastList);
    row->addWidget(m_typeTree);
    layout->addLayout(row, 1);
    connect(m_selectAllAction, &QAction::triggered, m_ballastList, &QListView::selectAll);

    m_ballastList->setFrameShape(QFrame::NoFrame);
    m_ballastList->setMouseTracking(true);
    m_ballastList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Must come before the connection to selectionModel() further down, since setModel() gives the
    // view a new selection model and a connection to the earlier one would hear nothing.
    m_ballastList->setModel(engine->mappingModel());
    auto *ballastDelegate = new LumekItemDelegate(this);
    ballastDelegate->cardTemplate().flags |= CardStyle::ShowIcon;
    m_ballastList->setItemDelegate(ballastDelegate);
    setFocusProxy(m_ballastList);
    setTabOrder(m_ballastList, m_typeTree);

    m_typeTree->setFrameShape(QFrame::NoFrame);
    m_typeTree->setMouseTracking(true);
    m_typeTree->setHeaderHidden(true);
    m_typeTree->setSelectionMode(QAbstractItemView::NoSelection);
    m_typeTree->setModel(engine->typeModel());
    m_typeTree->setItemDelegate(new CheckedItemDelegate(this));
    const int icon = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
    m_typeTree->setIconSize(QSize(icon, icon));
    // Works on the rows of the model set above, so it has to follow setModel().
    m_typeTree->expandAll();
    // Nothing is selected at first, so there is no ballast a type could be given to.
    m_typeTree->setEnabled(false);

    connect(m_ballastList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                // Only the difference is passed on, not the whole selection. If 2 and 3 were
                // selected and the user clicks 5 alone, the engine gets 32 as added and 12 as
                // removed. It has to be updated before hasSelection() is asked on the next line,
                // or the tree would follow the previous selection.
                m_engine->updateSelection(addressesOf(selected.indexes()), addressesOf(deselected.indexes()));
                m_typeTree->setEnabled(m_engine->hasSelection());
            });
}

void AssignDaliBallastTypesPage::retranslateUi()
{
    m_header->setTitle(tr("Assign types to the DALI ballasts"));
    m_header->setSubtitle(tr("Unassigned and clashing ballasts will not be patched."));
    m_selectAllAction->setText(tr("Select All"));
    setFinishButtonText(tr("Commit"));
}

// Never refuses to leave, whatever the reason. Clearing the selection fires selectionChanged,
// which reports the remaining addresses to the engine as deselected and disables the tree.
bool AssignDaliBallastTypesPage::canLeave(HelperLeaveReason)
{
    m_ballastList->clearSelection();
    return true;
}
