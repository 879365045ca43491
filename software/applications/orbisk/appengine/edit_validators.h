#pragma once

#include <QObject>
#include <QString>

class NodeWatcher;

// 0 when the name is valid, 1 when its UTF-8 form is longer than 28 bytes, 2 when empty.
int checkUserName(const QString &name);

// The state of a password field and its confirmation in the dialogs that
// create or change a controller's users.
class PasswordEditValidator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Flags flags READ flags NOTIFY flagsChanged)
public:
    enum Flag : quint32 {
        NotEmpty = 0x1,
        Validated = 0x2,
        LongEnough = 0x4,
        Confirmed = 0x8,
    };
    using Flags = quint32;

    explicit PasswordEditValidator(QObject *parent = nullptr) : QObject(parent) {}

    static constexpr int MinLength = 6;
    // The rule as the password pages show it.
    static QString ruleText();

    void reset();
    void setPassword(const QString &password);
    void setConfirmation(const QString &confirmation);
    // Once: from then on every edit recomputes, until reset.
    void validate();
    Flags flags() const { return m_flags; }
    const QString &password() const { return m_password; }

signals:
    void flagsChanged(Flags flags);

private:
    void recompute();

    QString m_password;
    QString m_confirmation;
    Flags m_flags = 0;
};

// The state of a user-name field: not empty, at most 28 bytes in UTF-8, and
// free on the watched controller (or the name it started with).
class UsernameEditValidator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Flags flags READ flags NOTIFY flagsChanged)
public:
    enum Flag : quint32 {
        NotEmpty = 0x1,
        Validated = 0x2,
        Valid = 0x4,
        Free = 0x8,
    };
    using Flags = quint32;
    static constexpr int MaxUtf8Bytes = 28;

    explicit UsernameEditValidator(const NodeWatcher *watcher, QObject *parent = nullptr)
        : QObject(parent), m_watcher(watcher)
    {
    }

    void reset(const QString &name);
    void setUserName(const QString &name);
    void validate();
    bool isAcceptable() const;
    Flags flags() const { return m_flags; }
    const QString &userName() const { return m_userName; }

signals:
    void flagsChanged(Flags flags);

private:
    void recompute();

    const NodeWatcher *m_watcher;
    QString m_userName;
    QString m_initialName;
    Flags m_flags = 0;
};
