#include "orbisk/helpers/controller_configuration/controller_user_pages.h"

#include "orbisk/appengine/edit_validators.h"
#include "orbisk/appengine/node_user_editor.h"
#include "orbisk/helpers/controller_configuration/configure_controller_helper_model.h"
#include "orbisk/widgets/account_edit_widgets.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

QString securityGroupsText(uint32_t groups)
{
    QStringList names;
    if (groups & SecurityGroups::ADMIN)
        names << QCoreApplication::translate("QObject", "Admin");
    if (groups & SecurityGroups::STATUS)
        names << QCoreApplication::translate("QObject", "Status");
    if (groups & SecurityGroups::CONTROL)
        names << QCoreApplication::translate("QObject", "Control");
    if (names.isEmpty())
        return QCoreApplication::translate("QObject", "No permissions");
    return names.join(QStringLiteral(", "));
}

void NodeUserItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    const QVariant value = index.data(NodeUserDatabaseModel::GroupsRole);
    card.flags |= CardStyle::ShowSubtitle;
    card.subtitle = securityGroupsText(value.canConvert<uint>() ? value.toUInt() : 0);
}

// --- User list ---------------------------------------------------------------

UserDatabasePage::UserDatabasePage(HelperWidget *wizard, ConfigureControllerHelperModel *model)
    : HelperPage(wizard), m_model(model), m_users(std::make_unique<NodeUserDatabaseModel>(model->editor())),
      m_title(new LumekTitleLabel(this)), m_view(createObjectViewWidget(this)),
      m_delegate(new NodeUserItemDelegate(this)), m_guest(new CardButton(this))
{
    m_view->setParent(this);
    m_view->setModel(m_users.get());
    m_view->setItemDelegate(m_delegate);
    m_guest->cardStyle.flags |= CardStyle::ShowSubtitle;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_guest);
    setFocusProxy(m_view);
    setTabOrder(m_view, m_guest);

    connect(m_view, &ObjectViewWidget::addNewItem, this, &UserDatabasePage::addUser);
    connect(m_view, &ObjectViewWidget::editItems, this, &UserDatabasePage::editSelected);
    connect(m_view, &ObjectViewWidget::deleteItems, this, &UserDatabasePage::deleteSelected);
    connect(m_view->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        m_view->view()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        rebuildSelection();
        editSelected();
    });
    connect(m_guest, &CardButton::clicked, this, [this] { m_model->userEditor()->beginEditGuest(); });
    connect(m_view->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        rebuildSelection();
        updateActions();
    });
    auto changed = [this] {
        rebuildSelection();
        updateActions();
        updateGuestDescription();
    };
    connect(m_users.get(), &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_users.get(), &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_users.get(), &QAbstractItemModel::modelReset, this, changed);
    changed();
}

UserDatabasePage::~UserDatabasePage()
{
    // The view goes before the model it shows.
    delete m_view;
}

void UserDatabasePage::rebuildSelection()
{
    m_selected.clear();
    for (const QModelIndex &index : m_view->selectedIndexes())
        m_selected << index.data(Qt::DisplayRole).toString();
}

void UserDatabasePage::updateActions()
{
    const bool any = m_model->editor()->userCount() > 0;
    const bool one = m_selected.size() == 1;
    for (const int which : {int(ObjectViewWidget::EditAction), int(ObjectViewWidget::DeleteAction)}) {
        QAction *action = m_view->action(which);
        action->setVisible(any);
        action->setEnabled(one);
    }
    m_guest->setVisible(any);
}

void UserDatabasePage::updateGuestDescription()
{
    m_guest->cardStyle.subtitle = securityGroupsText(m_model->editor()->guestGroups());
    m_guest->updateGeometry();
    m_guest->update();
}

void UserDatabasePage::addUser()
{
    if (m_model->userEditor()->beginAddUser() == 1)
        showMessage(tr("The user couldn't be created."),
                    tr("%1 already has the maximum number of %n user account(s).", nullptr, NodeUserEditor::MaxUsers)
                        .arg(m_model->editor()->key().serial),
                    tr("Ok"));
}

void UserDatabasePage::editSelected()
{
    if (!m_selected.isEmpty())
        m_model->userEditor()->beginEditUser(m_selected.front());
}

void UserDatabasePage::deleteSelected()
{
    if (m_selected.isEmpty())
        return;
    const QString name = m_selected.front();
    const QVariant answer = askQuestion(tr("Delete user %1 from %2?").arg(name, m_model->editor()->displayName()),
                                        tr("This action cannot be undone."),
                                        {OverlayButton{tr("Cancel"), 3, false}, OverlayButton{tr("Delete user"), 4, true}});
    if (!answer.toBool())
        return;
    const int result = m_model->userEditor()->deleteUser(name);
    if (result == NodeUserEditor::LastAdministrator)
        showMessage(tr("The user couldn't be deleted."),
                    tr("The last admin account can only be deleted if it is the last remaining account."), tr("Ok"));
    else if (result == NodeUserEditor::LoggedInAccount)
        showMessage(tr("The user couldn't be deleted."),
                    tr("The logged-in account can only be deleted if it is the last remaining account."), tr("Ok"));
}

void UserDatabasePage::retranslateUi()
{
    m_title->setText(tr("User database"));
    m_view->setPlaceholderText(tr("Security is disabled. Add a user to enable security."));
    m_guest->setText(tr("Edit guest user permissions"));
    updateGuestDescription();
}

void UserDatabasePage::retranslateAddAction(QAction *action)
{
    action->setText(tr("Add"));
    action->setToolTip(tr("Create a new user"));
}

void UserDatabasePage::retranslateEditAction(QAction *action)
{
    action->setText(tr("Edit"));
    action->setToolTip(tr("Edit the selected user"));
}

void UserDatabasePage::retranslateDeleteAction(QAction *action)
{
    action->setText(tr("Delete"));
    action->setToolTip(tr("Remove the selected user"));
}

void UserDatabasePage::retranslateSettingsAction(QAction *) {}

// --- Edit user ---------------------------------------------------------------

EditUserPage::EditUserPage(HelperWidget *wizard, NodeUserEditor *editor)
    : HelperPage(wizard), m_editor(editor), m_usernameValidator(editor->usernameValidator()),
      m_passwordValidator(editor->passwordValidator()), m_title(new LumekTitleLabel(this)),
      m_username(new UsernameEditWidget(m_usernameValidator, this)),
      m_password(new PasswordEditWidget(m_passwordValidator, this)), m_assign(new QLabel(this)),
      m_status(new QCheckBox(this)), m_control(new QCheckBox(this)), m_admin(new QCheckBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_username);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_password);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_assign);
    layout->addWidget(m_status);
    layout->addWidget(m_control);
    layout->addWidget(m_admin);
    layout->addStretch(1);
    setFocusProxy(m_username);
    setTabOrder(m_username, m_password);
    setTabOrder(m_password, m_status);
    setTabOrder(m_status, m_control);
    setTabOrder(m_control, m_admin);
    for (const auto &[box, bit] : {std::pair<QCheckBox *, uint32_t>{m_status, SecurityGroups::STATUS},
                                   {m_control, SecurityGroups::CONTROL},
                                   {m_admin, SecurityGroups::ADMIN}}) {
        const uint32_t group = bit;
        connect(box, &QCheckBox::toggled, this, [this, group](bool on) { m_editor->setGroup(group, on); });
    }
    connect(m_usernameValidator.get(), &UsernameEditValidator::flagsChanged, this, &HelperPage::validityChanged);
    connect(m_passwordValidator.get(), &PasswordEditValidator::flagsChanged, this, &HelperPage::validityChanged);
}

QCheckBox *EditUserPage::box(uint32_t bit) const
{
    switch (bit) {
    case SecurityGroups::STATUS: return m_status;
    case SecurityGroups::CONTROL: return m_control;
    case SecurityGroups::ADMIN: return m_admin;
    default: return nullptr;
    }
}

void EditUserPage::entered()
{
    m_usernameValidator->reset(m_editor->oldName());
    m_username->refresh();
    m_password->clear();
    for (const uint32_t bit : {SecurityGroups::STATUS, SecurityGroups::CONTROL, SecurityGroups::ADMIN}) {
        QCheckBox *check = box(bit);
        const QSignalBlocker blocker(check);
        check->setChecked(m_editor->groups() & bit);
        check->setEnabled(m_editor->editableGroups() & bit);
    }
    updateTitle();
    emit validityChanged();
}

void EditUserPage::updateTitle()
{
    if (m_editor->mode() == NodeUserEditor::EditingUser) {
        m_title->setText(tr("Edit %1").arg(m_editor->oldName()));
        setFinishButtonText(tr("Save changes"));
    } else {
        m_title->setText(tr("Create a new user"));
        setFinishButtonText(tr("Create user"));
    }
}

bool EditUserPage::passwordAcceptable() const
{
    const quint32 flags = m_passwordValidator->flags();
    if (m_passwordValidator->password().isEmpty() && m_editor->mode() == NodeUserEditor::EditingUser)
        return true;
    const quint32 rules = PasswordEditValidator::LongEnough | PasswordEditValidator::Confirmed;
    return (flags & PasswordEditValidator::NotEmpty) && (flags & rules) == rules;
}

bool EditUserPage::isComplete() const
{
    if ((m_usernameValidator->flags() & UsernameEditValidator::Validated) && !m_usernameValidator->isAcceptable())
        return false;
    if (!(m_passwordValidator->flags() & PasswordEditValidator::Validated))
        return true;
    return passwordAcceptable();
}

bool EditUserPage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Back || reason == HelperLeave::Cancel) {
        m_editor->cancel();
        return true;
    }
    if (reason != HelperLeave::Finish)
        return false;
    m_usernameValidator->validate();
    if (!m_usernameValidator->isAcceptable()) {
        m_username->focusIfInvalid();
        return false;
    }
    m_passwordValidator->validate();
    if (!passwordAcceptable()) {
        m_password->focusFirstInvalid();
        return false;
    }
    const bool creating = m_editor->mode() != NodeUserEditor::EditingUser;
    if (m_editor->commit())
        return true;
    // An account that never reached the device must not look created.
    showMessage(creating ? tr("The user couldn't be created.") : tr("The user couldn't be saved."),
                tr("The controller did not accept the change."), tr("Ok"));
    return false;
}

void EditUserPage::retranslateUi()
{
    updateTitle();
    m_assign->setText(tr("Assign permissions"));
    m_status->setText(tr("Status"));
    m_control->setText(tr("Control"));
    m_admin->setText(tr("Admin"));
}

// --- Guest -------------------------------------------------------------------

EditGuestUserPage::EditGuestUserPage(HelperWidget *wizard, NodeUserEditor *editor)
    : HelperPage(wizard), m_editor(editor), m_header(new LumekHeaderLabel(this)), m_status(new QCheckBox(this)),
      m_control(new QCheckBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_status);
    layout->addWidget(m_control);
    layout->addStretch(1);
    setFocusProxy(m_status);
    connect(m_status, &QCheckBox::toggled, this, [this](bool on) { m_editor->setGroup(SecurityGroups::STATUS, on); });
    connect(m_control, &QCheckBox::toggled, this,
            [this](bool on) { m_editor->setGroup(SecurityGroups::CONTROL, on); });
}

void EditGuestUserPage::entered()
{
    for (const auto &[check, bit] : {std::pair<QCheckBox *, uint32_t>{m_status, SecurityGroups::STATUS},
                                     {m_control, SecurityGroups::CONTROL}}) {
        const QSignalBlocker blocker(check);
        check->setChecked(m_editor->groups() & bit);
        check->setEnabled(m_editor->editableGroups() & bit);
    }
}

bool EditGuestUserPage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Back || reason == HelperLeave::Cancel) {
        m_editor->cancel();
        return true;
    }
    return reason == HelperLeave::Finish && m_editor->commit();
}

void EditGuestUserPage::retranslateUi()
{
    m_header->setTitle(tr("Edit guest user permissions"));
    m_header->setSubtitle(tr("Guest permissions are granted to unauthenticated users of the web interface."));
    m_status->setText(tr("Status"));
    m_control->setText(tr("Control"));
    setFinishButtonText(tr("Commit"));
}
