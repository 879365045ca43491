#include "orbisk/fixture_library/http_get.h"

#include "orbisk/fixture_library/http_answer_reader.h"

#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

bool httpGetSecure(const QUrl &url)
{
    return url.scheme() == QLatin1String("https");
}

bool httpGetUsable(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The first proxy of the list that can carry a request to the address: a
// caching proxy cannot tunnel TLS.
bool httpGetChooseProxy(const QList<QNetworkProxy> &proxies, bool secure, QNetworkProxy *chosen)
{
    for (const QNetworkProxy &proxy : proxies) {
        switch (proxy.type()) {
        case QNetworkProxy::DefaultProxy:
        case QNetworkProxy::NoProxy:
            *chosen = QNetworkProxy(QNetworkProxy::NoProxy);
            return true;
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::Socks5Proxy:
            *chosen = proxy;
            return true;
        case QNetworkProxy::HttpCachingProxy:
            if (!secure) {
                *chosen = proxy;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

bool httpGetRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

} // namespace

HttpGet::HttpGet(const QUrl &url, const QNetworkProxy &proxy, QObject *parent)
    : QObject(parent), m_url(url), m_proxy(proxy)
{}

HttpGet::~HttpGet()
{
    // The socket goes with this object; nothing it says on its way may reach here.
    if (m_socket)
        m_socket->disconnect(this);
}

void HttpGet::start()
{
    request();
}

void HttpGet::abort()
{
    finish(QStringLiteral("the download was stopped"));
}

int HttpGet::status() const
{
    return m_reader ? m_reader->status() : 0;
}

QByteArray HttpGet::rawHeader(const QByteArray &name) const
{
    return m_reader ? m_reader->header(name) : QByteArray();
}

QByteArray HttpGet::body() const
{
    return m_reader ? m_reader->body() : QByteArray();
}

void HttpGet::request()
{
    dropSocket();
    m_reader = std::make_unique<HttpAnswerReader>();
    if (!httpGetUsable(m_url)) {
        finish(QStringLiteral("cannot fetch %1").arg(m_url.toDisplayString()));
        return;
    }
    const bool secure = httpGetSecure(m_url);
    const QList<QNetworkProxy> proxies = m_proxy.type() == QNetworkProxy::DefaultProxy
                                             ? QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(m_url))
                                             : QList<QNetworkProxy>{m_proxy};
    QNetworkProxy proxy;
    if (!httpGetChooseProxy(proxies, secure, &proxy)) {
        finish(QStringLiteral("no proxy can carry the request for %1").arg(m_url.toDisplayString()));
        return;
    }
    const bool forwarding = !secure && (proxy.type() == QNetworkProxy::HttpProxy ||
                                        proxy.type() == QNetworkProxy::HttpCachingProxy);
    m_forwardingProxy = forwarding ? proxy : QNetworkProxy(QNetworkProxy::NoProxy);

    if (secure)
        m_socket = new QSslSocket(this);
    else
        m_socket = new QTcpSocket(this);
    m_socket->setProxy(forwarding ? QNetworkProxy(QNetworkProxy::NoProxy) : proxy);
    QTcpSocket *socket = m_socket;
    connect(socket, &QTcpSocket::readyRead, this, &HttpGet::readAnswer);
    connect(socket, &QTcpSocket::disconnected, this, &HttpGet::peerClosed);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            peerClosed();
        else
            finish(socket->errorString());
    });
    if (secure) {
        auto *ssl = static_cast<QSslSocket *>(socket);
        connect(ssl, &QSslSocket::encrypted, this, &HttpGet::sendRequest);
        ssl->connectToHostEncrypted(m_url.host(), quint16(m_url.port(443)));
    } else if (forwarding) {
        connect(socket, &QTcpSocket::connected, this, &HttpGet::sendRequest);
        socket->connectToHost(proxy.hostName(), proxy.port());
    } else {
        connect(socket, &QTcpSocket::connected, this, &HttpGet::sendRequest);
        socket->connectToHost(m_url.host(), quint16(m_url.port(80)));
    }
}

void HttpGet::sendRequest()
{
    const bool forwarding = m_forwardingProxy.type() != QNetworkProxy::NoProxy;
    // Fully encoded, the address holds no space or line break.
    QByteArray target =
        forwarding ? m_url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment)
                   : m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray text = "GET " + target + " HTTP/1.1\r\nHost: " +
                      m_url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() +
                      "\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
    if (forwarding && !m_forwardingProxy.user().isEmpty())
        text +=
            "Proxy-Authorization: Basic " +
            (m_forwardingProxy.user() + QLatin1Char(':') + m_forwardingProxy.password()).toUtf8().toBase64() +
            "\r\n";
    text += "\r\n";
    m_socket->write(text);
}

void HttpGet::readAnswer()
{
    if (m_finished || !m_socket)
        return;
    if (m_reader->read(m_socket->readAll()) != HttpAnswerReader::State::Reading)
        answered();
}

void HttpGet::peerClosed()
{
    if (m_finished || !m_socket)
        return;
    // What was still unread may end the answer or redirect to a new request.
    const int redirects = m_redirects;
    readAnswer();
    if (m_finished || m_redirects != redirects || m_reader->state() != HttpAnswerReader::State::Reading)
        return;
    m_reader->closed();
    answered();
}

void HttpGet::answered()
{
    if (m_reader->state() == HttpAnswerReader::State::Failed) {
        finish(m_reader->errorText());
        return;
    }
    const QByteArray location = m_reader->header("Location");
    if (!httpGetRedirect(m_reader->status()) || location.isEmpty()) {
        finish(QString());
        return;
    }
    if (++m_redirects > MaxRedirects) {
        finish(QStringLiteral("more than %1 redirects").arg(MaxRedirects));
        return;
    }
    const QUrl next = m_url.resolved(QUrl::fromEncoded(location));
    if (!httpGetUsable(next)) {
        finish(QStringLiteral("redirected to an unusable address"));
        return;
    }
    if (httpGetSecure(m_url) && !httpGetSecure(next)) {
        finish(QStringLiteral("refused a redirect from https to http"));
        return;
    }
    m_url = next;
    request();
}

void HttpGet::dropSocket()
{
    if (!m_socket)
        return;
    // Its signals may be on their way through this object now.
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void HttpGet::finish(const QString &error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_error = error;
    dropSocket();
    emit finished();
}
