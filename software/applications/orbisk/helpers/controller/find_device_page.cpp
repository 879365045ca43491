#include "orbisk/helpers/controller/find_device_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/project_settings_commands.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/discovered_device_models.h"
#include "orbisk/widgets/account_edit_widgets.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_objects/direct_connect_addresses.h"

#include "tarnix_core/util/product_constants.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace {

QString dialogText(const char *text) { return QCoreApplication::translate("AddressInputDialog", text); }

class AddressItemDelegate : public AbstractLumekItemDelegate
{
public:
    using AbstractLumekItemDelegate::AbstractLumekItemDelegate;
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override
    {
        card.title = index.data(DirectConnectAddressesModel::AddressRole).toString();
    }
};

} // namespace

FindDevicePage::AddressInputDialog::AddressInputDialog(QWidget *host)
    : TranslatableWidget(host), m_header(new LumekHeaderLabel), m_address(new QLineEdit), m_label(new QLabel),
      m_error(new QLabel)
{
    m_address->setObjectName(QStringLiteral("addressField"));
    m_error->setObjectName(QStringLiteral("addressError"));
    m_error->hide();
    setNegativeText(*m_error);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    connect(m_address, &QLineEdit::textChanged, this, [this] { revalidate(); });
    auto *row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addStretch(1);
    row->addWidget(m_error);
    auto *layout = new QVBoxLayout(frame());
    layout->addWidget(m_header);
    layout->addLayout(row);
    layout->addWidget(m_address);
    layout->addWidget(buttons);
    layout->addStretch(1);
    setFocusProxy(m_address);
    retranslateUi();
    hide();
}

void FindDevicePage::AddressInputDialog::accept()
{
    const QString text = m_address->text();
    if (!DirectConnectAddresses::isValidAddress(text)) {
        m_error->show();
        m_errorShown = true;
        m_address->setFocus();
        m_address->selectAll();
        return;
    }
    m_error->hide();
    m_errorShown = false;
    m_address->clear();
    finish(text);
}

void FindDevicePage::AddressInputDialog::reject()
{
    m_error->hide();
    m_errorShown = false;
    m_address->clear();
    finish(QVariant());
}

void FindDevicePage::AddressInputDialog::revalidate()
{
    if (m_errorShown)
        m_error->setVisible(!DirectConnectAddresses::isValidAddress(m_address->text()));
}

void FindDevicePage::AddressInputDialog::retranslateUi()
{
    m_header->setTitle(dialogText("Enter the address of your device"));
    m_header->setSubtitle(dialogText("The address can be an IP address or hostname, with an optional port."));
    m_label->setText(dialogText("Address"));
    m_error->setText(dialogText("The IP address or hostname is not valid."));
    m_address->setPlaceholderText(dialogText("IP/Hostname(:Port)"));
}

FindDevicePage::FindDevicePage(QWidget *wizard, LumekAppEngine *engine)
    : HelperHeaderedPage(std::make_unique<HelperUndoManager>(engine), wizard, true), m_engine(engine),
      m_list(createObjectViewWidget()), m_sorted(new QSortFilterProxyModel(this)),
      m_dialog(new AddressInputDialog(overlayHostWindow(wizard)))
{
    m_sorted->setSourceModel(engine->directConnectAddressesModel());
    m_sorted->setSortRole(DirectConnectAddressesModel::AddressRole);
    m_sorted->sort(0);
    m_list->setModel(m_sorted);
    m_list->setItemDelegate(new AddressItemDelegate(this));
    m_list->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->action(ObjectViewWidget::DeleteAction)->setVisible(true);
    pageLayout()->setContentsMargins(0, 0, 0, 0);
    pageLayout()->addWidget(m_list, 1);

    QAbstractItemModel *source = engine->directConnectAddressesModel();
    connect(source, &QAbstractItemModel::rowsInserted, this, &FindDevicePage::updateSubtitle);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &FindDevicePage::updateSubtitle);
    connect(source, &QAbstractItemModel::modelReset, this, &FindDevicePage::updateSubtitle);
    connect(m_list, &ObjectViewWidget::addNewItem, this, &FindDevicePage::openAddressDialog);
    connect(m_dialog, &LumekOverlayDialog::finished, this, &FindDevicePage::onDialogFinished);
    connect(m_list->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FindDevicePage::updateRemoveAction);
    connect(m_sorted, &QAbstractItemModel::modelReset, this, &FindDevicePage::updateRemoveAction);
    connect(m_list, &ObjectViewWidget::deleteItems, this, &FindDevicePage::removeSelectedAddress);
    updateRemoveAction();
    retranslateUi();
}

FindDevicePage::~FindDevicePage()
{
    // The engine's address list outlives the page and can change while the
    // page's children go, after this part of the page is gone.
    if (QAbstractItemModel *source = m_sorted->sourceModel())
        disconnect(source, nullptr, this, nullptr);
    disconnect(m_sorted, nullptr, this, nullptr);
}

bool FindDevicePage::hasChanges() const { return undoManager() && undoManager()->hasUndoableChanges(); }

bool FindDevicePage::addAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    return m_engine->undoManager()->push(std::make_unique<AddDirectConnectAddressCommand>(address));
}

void FindDevicePage::openAddressDialog()
{
    // The result comes through finished, so the page never waits here.
    m_dialog->show();
    m_dialog->raise();
    m_dialog->setFocus();
}

void FindDevicePage::onDialogFinished(const QVariant &result)
{
    if (result.isValid())
        addAddress(result.toString());
}

void FindDevicePage::removeSelectedAddress()
{
    const QModelIndexList selected = m_list->selectedIndexes();
    if (selected.isEmpty() || !selected.first().isValid())
        return;
    const QString address = selected.first().data(DirectConnectAddressesModel::AddressRole).toString();
    m_engine->undoManager()->push(std::make_unique<RemoveDirectConnectAddressCommand>(address));
}

void FindDevicePage::updateRemoveAction()
{
    m_list->action(ObjectViewWidget::DeleteAction)->setEnabled(!m_list->selectedIndexes().isEmpty());
}

void FindDevicePage::updateSubtitle()
{
    const bool listed = m_engine->directConnectAddressesModel()->rowCount() > 0;
    setSubtitle(listed ? tr("%1 will continue to look for devices at these addresses while the project is open.")
                             .arg(ProductName)
                       : tr("Add an address at which %1 should look for devices.").arg(ProductName));
}

void FindDevicePage::retranslateUi()
{
    setTitle(tr("Find a device"));
    updateSubtitle();
    if (undoManager())
        undoManager()->undoText = tr("Edit direct connection addresses");
}
