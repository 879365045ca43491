#pragma once

// The editing model behind the pages that list, add, edit and delete a
// controller's user accounts and set its guest rights: one edit at a time,
// sent to the controller on commit. GUI thread only.

#include <QAbstractListModel>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class NodeWatcher;
class PasswordEditValidator;
class UsernameEditValidator;

// The rights of an account as a QVariant carries them ("SecurityGroups": bits
// 0x1 Status, 0x2 Control, 0x4 Admin).
using SecurityGroupBits = uint32_t;
int registerSecurityGroupsMetaType();

class NodeUserEditor : public QObject
{
    Q_OBJECT

public:
    enum Mode { Idle = 0, AddingUser = 1, EditingUser = 2, EditingGuest = 3 };
    static constexpr int MaxUsers = 16;
    enum DeleteRefusal { DeleteSent = 0, LastAdministrator = 1, LoggedInAccount = 2 };

    explicit NodeUserEditor(NodeWatcher *watcher);
    ~NodeUserEditor() override;

    // 1 without starting when the controller already holds the most accounts.
    int beginAddUser();
    void beginEditUser(const QString &name);
    void beginEditGuest();
    void setGroup(SecurityGroupBits group, bool on);
    int cancel();
    bool commit();
    // 0 once the removal was sent and the controller took it; the refusals 1 and 2
    // send nothing; any other value is the controller's answer (1 also on time-out).
    int deleteUser(const QString &name);

    int mode() const { return m_mode; }
    SecurityGroupBits groups() const { return m_groups; }
    SecurityGroupBits editableGroups() const { return m_editableGroups; }
    const QString &oldName() const { return m_oldName; }
    const std::shared_ptr<UsernameEditValidator> &usernameValidator() const { return m_usernameValidator; }
    const std::shared_ptr<PasswordEditValidator> &passwordValidator() const { return m_passwordValidator; }

signals:
    void editStarted();

private:
    void clear();

    NodeWatcher *m_watcher;
    int m_mode = Idle;
    std::shared_ptr<UsernameEditValidator> m_usernameValidator;
    std::shared_ptr<PasswordEditValidator> m_passwordValidator;
    QString m_oldName;
    SecurityGroupBits m_groups = 0;
    SecurityGroupBits m_editableGroups = 0;
};

// The controller's accounts, in the order of its user database.
class NodeUserDatabaseModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int GroupsRole = Qt::UserRole + 1;

    NodeUserDatabaseModel(NodeWatcher *watcher, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

public slots:
    void reload();

private:
    struct Entry
    {
        QString name;
        SecurityGroupBits groups = 0;
    };

    NodeWatcher *m_watcher;
    std::vector<Entry> m_entries;
};
