#include "orbisk/appengine/node_user_editor.h"

#include "orbisk/appengine/edit_validators.h"

#include "hardware/controller_network/login_digest.h"
#include "hardware/controller_network/node_watcher.h"

#include <QMetaType>

#include <algorithm>

namespace {

constexpr SecurityGroupBits STATUS_AND_CONTROL = SecurityGroups::STATUS | SecurityGroups::CONTROL;
constexpr SecurityGroupBits ALL_GROUPS = STATUS_AND_CONTROL | SecurityGroups::ADMIN;

} // namespace

int registerSecurityGroupsMetaType()
{
    static const int id = qRegisterMetaType<SecurityGroupBits>("SecurityGroups");
    return id;
}

NodeUserEditor::NodeUserEditor(NodeWatcher *watcher)
    : m_watcher(watcher), m_usernameValidator(std::make_shared<UsernameEditValidator>(watcher)),
      m_passwordValidator(std::make_shared<PasswordEditValidator>())
{
    registerSecurityGroupsMetaType();
}

NodeUserEditor::~NodeUserEditor() = default;

void NodeUserEditor::clear()
{
    m_oldName.clear();
    m_groups = 0;
    m_mode = Idle;
}

int NodeUserEditor::beginAddUser()
{
    clear();
    if (m_watcher->userCount() >= MaxUsers)
        return 1;
    m_usernameValidator->reset(QString());
    m_passwordValidator->reset();
    m_groups = STATUS_AND_CONTROL;
    m_editableGroups = ALL_GROUPS;
    // Security starts with the first account, so it must be able to administer.
    if (m_watcher->userCount() == 0) {
        m_groups |= SecurityGroups::ADMIN;
        m_editableGroups &= ~SecurityGroups::ADMIN;
    }
    m_mode = AddingUser;
    emit editStarted();
    return 0;
}

void NodeUserEditor::beginEditUser(const QString &name)
{
    clear();
    m_oldName = name;
    m_usernameValidator->reset(name);
    m_passwordValidator->reset();
    m_groups = m_watcher->userGroups(name);
    m_editableGroups = ALL_GROUPS;
    // Nobody takes away their own administrator rights.
    if (m_watcher->isLoggedInAs(name))
        m_editableGroups &= ~SecurityGroups::ADMIN;
    m_mode = EditingUser;
    emit editStarted();
}

void NodeUserEditor::beginEditGuest()
{
    m_groups = m_watcher->guestGroups();
    m_editableGroups = STATUS_AND_CONTROL;
    m_mode = EditingGuest;
    emit editStarted();
}

void NodeUserEditor::setGroup(SecurityGroupBits group, bool on)
{
    if ((group & m_editableGroups) != group || group == 0)
        return;
    if (on)
        m_groups |= group;
    else
        m_groups &= ~group;
}

int NodeUserEditor::cancel()
{
    clear();
    return 0;
}

bool NodeUserEditor::commit()
{
    // Without an edit the validators still hold the last one's name and
    // password, which would go out again as a new account without rights.
    if (m_mode == Idle)
        return false;
    const QString name = m_usernameValidator->userName();
    const QString password = m_passwordValidator->password();
    const LoginDigest digest = passwordDigest(m_watcher->controller()->loginConstants(), password);
    int result;
    switch (m_mode) {
    case EditingUser:
        result = m_watcher->modifyUser(m_oldName, name != m_oldName ? std::optional<QString>(name) : std::nullopt,
                                       int(m_groups),
                                       password.isEmpty() ? std::nullopt : std::optional<LoginDigest>(digest));
        break;
    case EditingGuest:
        result = m_watcher->setGuestGroups(int(m_groups));
        break;
    default:
        result = m_watcher->addUser(name, int(m_groups), password);
        break;
    }
    clear();
    return result == 0;
}

int NodeUserEditor::deleteUser(const QString &name)
{
    const bool others = m_watcher->userCount() > 1;
    if (others && m_watcher->isAdmin(name) && m_watcher->adminCount() == 1)
        return LastAdministrator;
    if (others && m_watcher->isLoggedInAs(name))
        return LoggedInAccount;
    // The controller's answer is passed on, so that a refused removal is not shown as done.
    return m_watcher->removeUser(name);
}

NodeUserDatabaseModel::NodeUserDatabaseModel(NodeWatcher *watcher, QObject *parent)
    : QAbstractListModel(parent), m_watcher(watcher)
{
    registerSecurityGroupsMetaType();
    reload();
    connect(m_watcher, &NodeWatcher::nodeChanged, this, &NodeUserDatabaseModel::reload);
}

void NodeUserDatabaseModel::reload()
{
    beginResetModel();
    m_entries.clear();
    for (const NodeUser &user : m_watcher->config().users)
        m_entries.push_back(Entry{user.name, user.groups});
    // The device reports accounts in its own storage order; people look them up by name.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry &a, const Entry &b) { return a.name < b.name; });
    endResetModel();
}

int NodeUserDatabaseModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: its rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant NodeUserDatabaseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= int(m_entries.size()))
        return QVariant();
    const Entry &e = m_entries[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return e.name;
    if (role == GroupsRole)
        return QVariant(registerSecurityGroupsMetaType(), &e.groups);
    return QVariant();
}
