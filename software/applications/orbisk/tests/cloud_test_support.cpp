/*
 * Gives the cloud tests a service of their own on the loopback address: host names that resolve
 * locally, a throwaway certificate authority, and nginx handling TLS in front of a Python stub.
 * enterNamespace() comes first, because the changed hosts file and the right to use port 443
 * belong to the namespace. CloudFront then creates the certificates, writes the configuration and
 * starts both processes, and its reading methods look only at files in its temporary folder.
 * waitFor() and settle() run the Qt event loop on the calling thread, so the client under test
 * makes progress while a test waits.
 */
#include "cloud_test_support.h"

#include "network_namespace.h"

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_records.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

namespace CloudTest {

namespace {

// Blocks for up to 30 seconds. A program that cannot start, runs too long or exits with a nonzero
// code is reported as a test failure together with its output, error output included. Relative
// file names in the arguments refer to the given folder.
bool cloudRun(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << process.readAll().toStdString();
        return false;
    }
    return true;
}

// Creates missing parent folders and replaces an existing file. The path needs a slash, since the
// part before the last one is taken as the folder. The file is closed on return, so a process
// started next can read all of it.
void cloudWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Only the TCP connection is tried, for at most 200 ms; nothing is sent, so the same probe works
// for the TLS port and the plain one.
bool cloudAccepting(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(200);
}

// Asks first and kills after 3 seconds, so it can take about 6 seconds in all. A process that was
// never started returns at once, which covers a CloudFront whose constructor gave up early.
void cloudStop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

// Returns true only in a process that carries the mark. Without it, the program is rerun in new
// namespaces and the result is false, on which the caller must leave its test. The loopback
// interface has to be brought up because it starts out down in a new network namespace, and the
// hosts file is mounted over /etc/hosts instead of being edited.
bool enterNamespace(const QStringList &extraNames)
{
    // Its own mark rather than the network namespace's: a test program that
    // runs whole in a namespace still lacks the names.
    if (qEnvironmentVariableIsSet("TIRNEL_CLOUD_HOSTS"))
        return true;
    // The folder is deleted at the end of this function, so the hosts file is there while the
    // rerun call mounts it.
    QTemporaryDir dir;
    QStringList names{QStringLiteral("localhost"), QString::fromLatin1(API_HOST), QString::fromLatin1(PORTAL)};
    names += extraNames;
    cloudWrite(dir.path() + QStringLiteral("/hosts"),
               "127.0.0.1 " + names.join(QLatin1Char(' ')).toLatin1() + "\n127.0.0.2 " + DOWN_HOST + "\n");
    // A process namespace too: should the test die, the peers it started
    // die with it instead of holding the output pipe open.
    NetNamespace::rerunInNamespace("export TIRNEL_CLOUD_HOSTS=1 && ip link set lo up && mount --bind " +
                                       dir.path().toStdString() +
                                       "/hosts /etc/hosts",
                                   "-rnm --pid --fork");
    return false;
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0, and one that comes true during the last round of events still counts.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() does not deliver deleteLater() requests, so they are sent here;
        // otherwise objects released that way would stay alive during the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Always uses up the whole time, unlike waitFor(). It suits checks that something does not happen,
// for which there is no condition to wait for.
void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool logInToService(CloudConnection &connection)
{
    connection.setOriginDomain(PORTAL);
    connection.setApiHost(QString::fromLatin1(API_HOST));
    bool done = false;
    const auto login = connection.login(QStringLiteral("plain@example.test"), QStringLiteral("correct horse"));
    // The callback is attached after login() has returned, so it relies on the answer coming
    // through the event loop, which runs next in waitFor(). It fires for whatever state is
    // reported and shows only that the login ended; isConnected() decides whether it worked.
    login->callback = [&](Cloud::LoginState, const QString &) { done = true; };
    return waitFor([&] { return done; }) && connection.isConnected();
}

// Port 0 lets the system choose. The probe gives the port up on return and nothing reserves it, so
// the caller should bind it soon. The result is 0 if listening fails.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TestPki::TestPki(const QStringList &names)
{
    const QString dir = m_dir.path();
    const QString openssl = QStringLiteral("openssl");
    QStringList alternatives{QStringLiteral("IP:127.0.0.1")};
    for (const QString &name : names)
        alternatives << QStringLiteral("DNS:") + name;
    // The alternative names go into a file for the signing step, because openssl does not carry
    // extensions over from a request by default.
    cloudWrite(dir + QStringLiteral("/leaf.ext"), "subjectAltName=" + alternatives.join(',').toLatin1() +
                                                      "\nbasicConstraints=CA:FALSE\n");
    // Used for both keys. -nodes leaves them unencrypted, so that nginx can load its key without
    // asking for a passphrase.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The order matters: signing needs the authority's key and certificate as well as the leaf's
    // request. The chain stops at the first command that fails.
    m_ok = cloudRun(openssl,
                    QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                    QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=Cloud Test CA"),
                                    QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                    QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                    dir) &&
           cloudRun(openssl,
                    QStringList{QStringLiteral("req")} + ec +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("leaf.key"), QStringLiteral("-out"),
                                    QStringLiteral("leaf.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=cloud.test")},
                    dir) &&
           cloudRun(openssl,
                    {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("leaf.csr"),
                     QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                     QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                     QStringLiteral("-extfile"), QStringLiteral("leaf.ext"), QStringLiteral("-out"),
                     QStringLiteral("leaf.pem")},
                    dir);
    if (!m_ok)
        return;
    // This changes the default for the whole process and adds to the authorities already there.
    // Connections that took their configuration earlier do not see it, so the object has to exist
    // before the client connects.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(ca()));
    QSslConfiguration::setDefaultConfiguration(tls);
}

// Builds up in order of need: certificates, stub, nginx configuration, nginx, then a wait for both
// ports. Names from hostRoutes get a certificate entry and an upstream of their own; those in
// names get only the certificate entry and fall through to the stub.
CloudFront::CloudFront(const QJsonObject &routes, const QString &locations, const QString &logFormat,
                       const QStringList &names, const QList<QPair<QString, int>> &hostRoutes)
{
    // The default HTTPS port, so that the client's addresses need no port number. Binding it takes
    // the root rights held inside the namespace.
    const int port = 443;
    const QString root = m_root.path();
    QStringList all{QString::fromLatin1(API_HOST), QString::fromLatin1(PORTAL), QStringLiteral("localhost")};
    for (const auto &route : hostRoutes)
        all << route.first;
    m_pki = std::make_unique<TestPki>(all + names);
    if (!m_pki->ok())
        return;
    const int stubPort = freePort();
    cloudWrite(root + QStringLiteral("/routes.json"), QJsonDocument(routes).toJson());
    m_stub.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_stub.start(QStringLiteral(TIRNEL_PYTHON), {QStringLiteral(TIRNEL_CLOUD_SERVICE_STUB), QString::number(stubPort),
                                                 root + QStringLiteral("/routes.json"), root + QStringLiteral("/arrivals.log")});

    // Root inside the namespace: the temporary folders stay its own.
    QString config = QStringLiteral("daemon off;\nmaster_process off;\nworker_processes 1;\nuser root;\n");
    config += QStringLiteral("pid %1/nginx.pid;\nerror_log %1/error.log;\n").arg(root);
    config += QStringLiteral("events { worker_connections 256; }\nhttp {\n");
    // A custom format should keep the status first, followed by a bar, because requests() cuts
    // each line after its first bar.
    const QString format = logFormat.isEmpty() ? QStringLiteral("$status|$request_method|$request_uri|$http_origin|$http_accept|"
                                                                "$http_accept_version|$http_content_type|"
                                                                "$http_authorization|$request_body")
                                               : logFormat;
    // escape=none keeps quotes in JSON bodies as they were sent. A body with line breaks is not
    // escaped either and then spreads over several entries of log().
    config += QStringLiteral("  log_format cloud escape=none '%1';\n").arg(format);
    config += QStringLiteral("  access_log %1/access.log cloud;\n").arg(root);
    for (const char *temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        config += QStringLiteral("  %1_temp_path %2/%1;\n").arg(QLatin1String(temp), root);
    // The request's host name selects the upstream. A host without an entry goes to the stub.
    config += QStringLiteral("  map $host $cloud_upstream {\n    default 127.0.0.1:%1;\n").arg(stubPort);
    for (const auto &route : hostRoutes)
        config += QStringLiteral("    %1 127.0.0.1:%2;\n").arg(route.first).arg(route.second);
    config += QStringLiteral("  }\n");
    // Large uploads stream through as they come, so that the peers see
    // parts in flight side by side (the log then has no request bodies).
    config += QStringLiteral("  client_max_body_size 0;\n");
    if (!hostRoutes.isEmpty())
        config += QStringLiteral("  proxy_request_buffering off;\n");
    config += QStringLiteral("  server {\n    listen 127.0.0.1:%1 ssl;\n").arg(port);
    config += QStringLiteral("    ssl_certificate %1;\n    ssl_certificate_key %2;\n").arg(m_pki->certificate(), m_pki->key());
    config += QStringLiteral("    root %1/www;\n").arg(root);
    config += locations;
    // Without the Host line the upstream would see its own address instead of the requested name.
    // nginx normally replaces an upstream's Date header; here the one from the stub reaches the
    // client.
    config += QStringLiteral("    location / { proxy_pass http://$cloud_upstream; proxy_http_version 1.1; "
                             "proxy_set_header Host $host; proxy_pass_header Date; }\n");
    config += QStringLiteral("  }\n}\n");
    cloudWrite(root + QStringLiteral("/nginx.conf"), config.toUtf8());
    QDir().mkpath(root + QStringLiteral("/www"));
    m_nginx.setProcessChannelMode(QProcess::MergedChannels);
    // With "daemon off" and "master_process off" nginx stays a single direct child, so that
    // stopping this QProcess stops the whole server. -e sends messages to the error log even
    // before the configuration has been read.
    m_nginx.start(QStringLiteral("nginx"), {QStringLiteral("-p"), root, QStringLiteral("-e"), root + QStringLiteral("/error.log"),
                                            QStringLiteral("-c"), root + QStringLiteral("/nginx.conf")});
    // Up to 200 pauses of 25 ms, about 5 seconds plus the time of the probes. Plain sleeping is
    // enough because both servers are separate processes and need no event loop here.
    for (int attempt = 0; attempt < 200 && !(cloudAccepting(port) && cloudAccepting(stubPort)); ++attempt)
        QThread::msleep(25);
    m_ok = cloudAccepting(port) && cloudAccepting(stubPort);
}

// nginx goes first, so that it never forwards to a stub that has already stopped. Both end before
// the members, and with them the temporary folder, are destroyed.
CloudFront::~CloudFront()
{
    cloudStop(m_nginx);
    cloudStop(m_stub);
}

// Reads the whole file anew on each call, in the order in which requests ended, not arrived. A
// file that does not exist yet gives an empty list, so polling may begin before the first request.
QStringList CloudFront::log() const
{
    QFile file(m_root.path() + QStringLiteral("/access.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

// Drops the status: "200|GET|/a" becomes "GET|/a". A line without a bar is kept whole, since
// indexOf() then gives -1 and the cut starts at 0.
QStringList CloudFront::requests() const
{
    QStringList out;
    for (const QString &line : log())
        out << line.mid(line.indexOf(QLatin1Char('|')) + 1);
    return out;
}

// The count covers all lines since the front started, not just new ones, and more lines than asked
// for also satisfy it.
bool CloudFront::waitForLines(int count, int timeoutMs) const
{
    return waitFor([&] { return log().size() >= count; }, timeoutMs);
}

void CloudFront::put(const QString &relative, const QByteArray &bytes) const
{
    cloudWrite(m_root.path() + QStringLiteral("/www/") + relative, bytes);
}

// The text must equal a whole line, method and query included, as in "GET /a?b=c". The file is the
// one handed to the stub, so a test can catch a request whose answer is still held back and which
// the access log does not show yet. An earlier arrival of the same request also counts.
bool CloudFront::waitForArrival(const QString &pathAndQuery, int timeoutMs) const
{
    return waitFor(
        [&] {
            QFile file(m_root.path() + QStringLiteral("/arrivals.log"));
            return file.open(QIODevice::ReadOnly) &&
                   QString::fromUtf8(file.readAll()).split('\n').contains(pathAndQuery);
        },
        timeoutMs);
}

// Meant for failure messages: an error log that cannot be opened gives an empty string instead of
// a second failure.
QString CloudFront::errors() const
{
    QFile file(m_root.path() + QStringLiteral("/error.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace CloudTest
