// Logging in to nodes, the credentials kept for their next sessions, their
// passwords and user accounts.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_entry.h"
#include "hardware/controller_network/node_log_name.h"
#include "hardware/controller_network/session_ports.h"
#include "hardware/controller_network/transfer_rules.h"

#include "tarnix_core/util/log.h"

namespace {

constexpr uint8_t SECURED_DEVICE_TYPE = 7;
// Bits 16-23 of a node's configuration flags: its accounts are set up
// otherwise than by this desktop, which then keeps no credentials.
constexpr uint32_t ACCOUNT_SETUP_FLAGS = 0x00FF0000;

bool usesOldLogin(const NodeEntry *entry)
{
    return TransferRules::usesOldLogin(entry->info.version);
}

} // namespace

void NodeController::storeCredentials(const NodeKey &key, NodeEntry *entry, const QString &user,
                                      const LoginDigest &password)
{
    Credentials &c = m_credentials[key];
    c.user = user;
    c.password = password;
    c.address = entry->info.address.ip();
    c.port = entry->info.port;
}

const NodeController::Credentials *NodeController::credentialsFor(const NodeKey &key, const NodeEntry *entry)
{
    const auto it = m_credentials.find(key);
    if (it == m_credentials.end())
        return nullptr;
    if (it->second.address != entry->info.address.ip() || it->second.port != entry->info.port) {
        m_credentials.erase(it);
        return nullptr;
    }
    return &it->second;
}

void NodeController::tryStoredCredentials(NodeEntry *entry)
{
    NodeKey key;
    if (!keyOf(entry, key))
        return;
    const NodeLogName name(key);
    const Credentials *stored = credentialsFor(key, entry);
    if (!stored) {
        if (entry->groups != 0) {
            engineLog(0, 2, "%s %s no previous password, now authenticated", name.model.constData(),
                      name.serial.constData());
            emit nodeAuthenticated(key);
        }
        return;
    }
    if (entry->groups == 0) {
        engineLog(0, 2, "%s %s attempting auth with old password", name.model.constData(), name.serial.constData());
        QByteArray message;
        NetMessage::buildAuthLogin(message, stored->user,
                                   loginDigest(m_loginConstants, stored->password, entry->sessionKey),
                                   usesOldLogin(entry));
        entry->write(message);
        return;
    }
    engineLog(0, 2, "%s %s clear previous password, now authenticated", name.model.constData(),
              name.serial.constData());
    m_credentials.erase(key);
    emit nodeAuthenticated(key);
}

void NodeController::handleAuth(NodeEntry *entry, const QByteArray &message)
{
    NodeKey key;
    const bool inTable = keyOf(entry, key);
    uint32_t groups = 0;
    uint32_t sessionKey = 0;
    if (NetMessage::readAuthentication(message, groups, sessionKey)) {
        if (!inTable) {
            engineLog(0, 2, "Direct Node [%p] sent NetMessage::AUTHENTICATION, session key: %x -> %x, groups: %x -> %x",
                      static_cast<void *>(entry), entry->sessionKey, sessionKey, entry->groups, groups);
            entry->sessionKey = sessionKey;
            entry->groups = groups;
            return;
        }
        const NodeLogName name(key);
        engineLog(0, 2, "%s %s sent NetMessage::AUTHENTICATION, session key: %x -> %x, groups: %x -> %x",
                  name.model.constData(), name.serial.constData(), entry->sessionKey, sessionKey, entry->groups,
                  groups);
        entry->sessionKey = sessionKey;
        entry->groups = groups;
        const QPointer<NodeEntry> alive(entry);
        tryStoredCredentials(entry);
        if (alive)
            sendUploadBlocks(entry);
        return;
    }
    if (!NetMessage::readLoginResult(message, groups))
        return;
    engineLog(0, 2, "Node [%p] sent NetMessage::AUTH_LOGIN_RESULT, groups: %x -> %x", static_cast<void *>(entry),
              entry->groups, groups);
    entry->groups = groups;
    if (isAwaiting(entry, NetMessage::AUTH)) {
        endWait();
        return;
    }
    if ((groups & SecurityGroups::ADMIN) && inTable) {
        const NodeLogName name(key);
        engineLog(0, 2, "%s %s now authenticated (AUTH_LOGIN_RESULT)", name.model.constData(),
                  name.serial.constData());
        emit nodeAuthenticated(key);
    }
}

bool NodeController::login(const NodeKey &key, const QString &user, const QString &password)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || isWaiting())
        return false;
    const NodeLogName name(key);
    const LoginDigest digest = passwordDigest(m_loginConstants, password);
    QPointer<NodeEntry> alive(entry);
    const char *form = nullptr;
    if (entry->info.isUsable()) {
        if (entry->groups & SecurityGroups::ADMIN)
            return false;
        engineLog(0, 2, "%s %s doing login, groups: %x -> 0", name.model.constData(), name.serial.constData(),
                  entry->groups);
        entry->groups = 0;
        QByteArray message;
        NetMessage::buildAuthLogin(message, user, loginDigest(m_loginConstants, digest, entry->sessionKey),
                                   usesOldLogin(entry));
        entry->write(message);
        form = "%s %s connected login %s, groups: %x";
    } else if (entry->multicastKey != 0) {
        QByteArray message;
        NetMessage::buildAddressedAuthLogin(message, user,
                                            loginDigest(m_loginConstants, digest, entry->multicastKey),
                                            key.deviceType, key.serial, usesOldLogin(entry));
        if (!sendDatagramTo(entry, message, sessionMulticastGroup()))
            return false;
        form = "%s %s multicast login %s, groups: %x";
    } else {
        return false;
    }
    if (!waitFor(entry, NetMessage::AUTH, LOGIN_WAIT_MS) || !alive || entryOf(key) != entry)
        return false;
    const bool granted = entry->groups & SecurityGroups::ADMIN;
    engineLog(0, 2, form, name.model.constData(), name.serial.constData(), granted ? "ok" : "failed", entry->groups);
    if (granted) {
        storeCredentials(key, entry, user, digest);
        emit nodeAuthenticated(key);
    }
    return granted;
}

bool NodeController::logout(const NodeKey &key)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || (!entry->info.isUsable() && entry->multicastKey == 0) || entry->groups == 0)
        return false;
    m_credentials.erase(key);
    entry->resetSession();
    entry->groups = 0;
    emit nodeUnauthenticated(key);
    return true;
}

int NodeController::setNodePassword(const NodeKey &key, const QString &user, const QString &password)
{
    NodeEntry *entry = entryOf(key);
    // Nothing is sent that could not be waited for.
    if (!entry || key.deviceType != SECURED_DEVICE_TYPE || isWaiting())
        return 1;
    // Stored before the answer, for a node that starts a new session on the
    // new password while this waits; a refusal puts back the login that works.
    const auto previous = m_credentials.find(key);
    const std::optional<Credentials> kept =
        previous == m_credentials.end() ? std::nullopt : std::optional<Credentials>(previous->second);
    const auto restore = [&] {
        if (kept)
            m_credentials[key] = *kept;
        else
            m_credentials.erase(key);
    };
    QByteArray message;
    if (password.isEmpty()) {
        NetMessage::buildSetPassword(message, QString(), LoginDigest{}, key.deviceType, key.serial);
    } else {
        const LoginDigest digest = passwordDigest(m_loginConstants, password);
        NetMessage::buildSetPassword(message, user, digest, key.deviceType, key.serial);
        storeCredentials(key, entry, user, digest);
    }
    if (entry->isConnected()) {
        entry->write(message);
    } else if (!sendDatagramTo(entry, message, sessionMulticastGroup())) {
        restore();
        return 1;
    }
    const int result = waitForResult(entry, NetMessage::AUTH);
    if (result != 0)
        restore();
    else if (password.isEmpty())
        m_credentials.erase(key); // the node holds no password they could prove
    return result;
}

bool NodeController::isNodeAuthenticated(const NodeKey &key) const
{
    if (key.deviceType != SECURED_DEVICE_TYPE)
        return true;
    const NodeEntry *entry = entryOf(key);
    if (!entry || (!entry->info.isUsable() && entry->multicastKey == 0))
        return true;
    return entry->groups & SecurityGroups::ADMIN;
}

bool NodeController::isLoggedInAs(const NodeKey &key, const QString &user) const
{
    if (!isNodeAuthenticated(key))
        return false;
    const auto it = m_credentials.find(key);
    return it != m_credentials.end() && it->second.user == user;
}

int NodeController::addNodeUser(const NodeKey &key, const QString &name, int groups, const QString &password)
{
    NodeEntry *entry = entryOf(key);
    if (!entry)
        return 2;
    const LoginDigest digest = passwordDigest(m_loginConstants, password);
    QByteArray message;
    NetMessage::buildUserAdd(message, name, uint32_t(groups), digest);
    QPointer<NodeEntry> alive(entry);
    const int result = sendAndWaitResult(key, message);
    // The new account becomes this desktop's login only where it holds none:
    // an administrator adding an operator stays logged in as themself.
    if (result == 0 && alive && entryOf(key) == entry && (entry->info.config.flags & ACCOUNT_SETUP_FLAGS) == 0 &&
        !credentialsFor(key, entry))
        storeCredentials(key, entry, name, digest);
    return result;
}

int NodeController::removeNodeUser(const NodeKey &key, const QString &name)
{
    QByteArray message;
    NetMessage::buildUserRemove(message, name);
    return sendAndWaitResult(key, message);
}

int NodeController::modifyNodeUser(const NodeKey &key, const QString &name, const std::optional<QString> &newName,
                                   const std::optional<int> &groups, const std::optional<LoginDigest> &password)
{
    uint8_t mask = 0;
    if (newName)
        mask |= NetMessage::USER_FIELD_NAME;
    if (groups)
        mask |= NetMessage::USER_FIELD_GROUPS;
    if (password)
        mask |= NetMessage::USER_FIELD_DIGEST;
    QByteArray message;
    NetMessage::buildUserChange(message, name, mask, newName.value_or(QString()), uint32_t(groups.value_or(0)),
                                password.value_or(LoginDigest{}));
    const int result = sendAndWaitResult(key, message);
    // The account logged in here now has another name or password: the next
    // session must log in with those, and it is still this desktop's account.
    const auto stored = m_credentials.find(key);
    if (result == 0 && stored != m_credentials.end() && stored->second.user == name) {
        if (newName)
            stored->second.user = *newName;
        if (password)
            stored->second.password = *password;
    }
    return result;
}

int NodeController::setNodeGuestGroups(const NodeKey &key, int groups)
{
    QByteArray message;
    NetMessage::buildSetGuestGroups(message, uint32_t(groups));
    return sendAndWaitResult(key, message);
}
