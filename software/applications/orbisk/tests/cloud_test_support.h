#pragma once

// Loopback peers of the cloud tests: a test CA with one leaf for the test
// host names, nginx with TLS in front of the Python service stub, and the
// network and mount namespace in which those names resolve to 127.0.0.1 and
// the front may take port 443.

#include "qt_test_print.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class CloudConnection;

namespace CloudTest {

constexpr const char *API_HOST = "api.cloud.test";
constexpr const char *PORTAL = "portal.cloud.test";
// A name that resolves but where nothing listens.
constexpr const char *DOWN_HOST = "down.cloud.test";

// True inside the namespace; outside, runs the current test again in one
// (user, network and mount) where the names map to 127.0.0.1 and the down
// host to 127.0.0.2, and returns false.
bool enterNamespace(const QStringList &extraNames = {});

// Runs events until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);
void settle(int ms = 100);

// A test CA and one leaf for the given names (and 127.0.0.1), which the
// process's default TLS configuration then trusts.
class TestPki
{
public:
    explicit TestPki(const QStringList &names);
    bool ok() const { return m_ok; }
    QString certificate() const { return m_dir.path() + QStringLiteral("/leaf.pem"); }
    QString key() const { return m_dir.path() + QStringLiteral("/leaf.key"); }
    QString ca() const { return m_dir.path() + QStringLiteral("/ca.pem"); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// nginx with TLS on 127.0.0.1:443, logging one line per request as
// "status|method|uri|origin|accept|accept-version|content-type|authorization|body"
// unless given another format; what the given locations do not serve goes to
// the service stub, or, for a host of the host routes, to that route's port
// on 127.0.0.1 (with host routes, request bodies stream through unlogged).
class CloudFront
{
public:
    CloudFront(const QJsonObject &routes, const QString &locations = QString(), const QString &logFormat = QString(),
               const QStringList &names = {}, const QList<QPair<QString, int>> &hostRoutes = {});
    ~CloudFront();
    bool ok() const { return m_ok; }
    QString root() const { return m_root.path(); }
    QStringList log() const;
    // Log lines with the status cut off, for comparing requests.
    QStringList requests() const;
    bool waitForLines(int count, int timeoutMs = 10000) const;
    // Waits until the stub has received a request ("METHOD /path?query").
    bool waitForArrival(const QString &request, int timeoutMs = 10000) const;
    void put(const QString &relative, const QByteArray &bytes) const;
    QString errors() const;

private:
    QTemporaryDir m_root;
    std::unique_ptr<TestPki> m_pki;
    QProcess m_nginx;
    QProcess m_stub;
    bool m_ok = false;
};

int freePort();

// Points the connection at the test service and logs in with the account
// that needs no second factor; true when connected.
bool logInToService(CloudConnection &connection);

} // namespace CloudTest
