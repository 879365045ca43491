#pragma once

// The pages that list a controller's user accounts, create or edit one, and
// set what unauthenticated users of its web interface may do.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/util/helper/helper_page.h"

#include <QStringList>

#include <memory>

class CardButton;
class ConfigureControllerHelperModel;
class HelperWidget;
class LumekHeaderLabel;
class LumekTitleLabel;
class NodeUserDatabaseModel;
class NodeUserEditor;
class PasswordEditValidator;
class PasswordEditWidget;
class QCheckBox;
class QLabel;
class UsernameEditValidator;
class UsernameEditWidget;

// The names of the set bits, "Admin", "Status", "Control" in that order, or
// "No permissions".
QString securityGroupsText(uint32_t groups);

class NodeUserItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT

public:
    using AbstractLumekItemDelegate::AbstractLumekItemDelegate;
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

class UserDatabasePage : public HelperPage, public ObjectViewActionInterface
{
    Q_OBJECT

public:
    UserDatabasePage(HelperWidget *wizard, ConfigureControllerHelperModel *model);
    ~UserDatabasePage() override;

    void retranslateUi() override;
    void retranslateAddAction(QAction *action) override;
    void retranslateEditAction(QAction *action) override;
    void retranslateDeleteAction(QAction *action) override;
    void retranslateSettingsAction(QAction *action) override;

    ObjectViewWidget *objectView() const { return m_view; }
    CardButton *guestCard() const { return m_guest; }
    NodeUserDatabaseModel *userModel() const { return m_users.get(); }
    const QStringList &selectedNames() const { return m_selected; }

private:
    void addUser();
    void editSelected();
    void deleteSelected();
    void rebuildSelection();
    void updateActions();
    void updateGuestDescription();

    ConfigureControllerHelperModel *m_model;
    std::unique_ptr<NodeUserDatabaseModel> m_users;
    QStringList m_selected;
    LumekTitleLabel *m_title;
    ObjectViewWidget *m_view;
    NodeUserItemDelegate *m_delegate;
    CardButton *m_guest;
};

class EditUserPage : public HelperPage
{
    Q_OBJECT

public:
    EditUserPage(HelperWidget *wizard, NodeUserEditor *editor);

    void retranslateUi() override;
    void entered() override;
    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;

    UsernameEditWidget *usernameEdit() const { return m_username; }
    PasswordEditWidget *passwordEdit() const { return m_password; }
    QCheckBox *box(uint32_t bit) const;

private:
    bool passwordAcceptable() const;
    void updateTitle();

    NodeUserEditor *m_editor;
    std::shared_ptr<UsernameEditValidator> m_usernameValidator;
    std::shared_ptr<PasswordEditValidator> m_passwordValidator;
    LumekTitleLabel *m_title;
    UsernameEditWidget *m_username;
    PasswordEditWidget *m_password;
    QLabel *m_assign;
    QCheckBox *m_status;
    QCheckBox *m_control;
    QCheckBox *m_admin;
};

class EditGuestUserPage : public HelperPage
{
    Q_OBJECT

public:
    EditGuestUserPage(HelperWidget *wizard, NodeUserEditor *editor);

    void retranslateUi() override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

    QCheckBox *statusBox() const { return m_status; }
    QCheckBox *controlBox() const { return m_control; }

private:
    NodeUserEditor *m_editor;
    LumekHeaderLabel *m_header;
    QCheckBox *m_status;
    QCheckBox *m_control;
};
