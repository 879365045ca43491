#include "orbisk/appengine/edit_validators.h"

#include "hardware/controller_network/node_watcher.h"

void PasswordEditValidator::reset()
{
    m_flags = 0;
    m_password.clear();
    m_confirmation.clear();
    emit flagsChanged(m_flags);
}

void PasswordEditValidator::recompute()
{
    m_flags &= ~(LongEnough | Confirmed);
    if (m_password.size() > 5)
        m_flags |= LongEnough;
    if (m_confirmation == m_password)
        m_flags |= Confirmed;
}

void PasswordEditValidator::setPassword(const QString &password)
{
    m_password = password;
    if (password.isEmpty())
        m_flags &= ~NotEmpty;
    else
        m_flags |= NotEmpty;
    if (m_flags & Validated)
        recompute();
    emit flagsChanged(m_flags);
}

void PasswordEditValidator::setConfirmation(const QString &confirmation)
{
    m_confirmation = confirmation;
    if (m_flags & Validated)
        recompute();
    emit flagsChanged(m_flags);
}

void PasswordEditValidator::validate()
{
    if (m_flags & Validated)
        return;
    recompute();
    m_flags |= Validated;
    emit flagsChanged(m_flags);
}

void UsernameEditValidator::reset(const QString &name)
{
    m_flags = name.isEmpty() ? 0 : int(NotEmpty);
    m_initialName = name;
    m_userName = name;
    emit flagsChanged(m_flags);
}

void UsernameEditValidator::recompute()
{
    m_flags &= ~(Validated | Valid | Free);
    if (!m_userName.isEmpty() && m_userName.toUtf8().size() <= MaxUtf8Bytes)
        m_flags |= Valid;
    if (m_userName == m_initialName || !m_watcher || !m_watcher->hasUser(m_userName))
        m_flags |= Free;
    m_flags |= Validated;
}

void UsernameEditValidator::setUserName(const QString &name)
{
    m_userName = name;
    if (name.isEmpty())
        m_flags &= ~NotEmpty;
    else
        m_flags |= NotEmpty;
    if (m_flags & Validated)
        recompute();
    emit flagsChanged(m_flags);
}

void UsernameEditValidator::validate()
{
    if (m_flags & Validated)
        return;
    recompute();
    emit flagsChanged(m_flags);
}

bool UsernameEditValidator::isAcceptable() const
{
    const Flags needed = Validated | Valid | Free;
    return (m_flags & needed) == needed;
}
