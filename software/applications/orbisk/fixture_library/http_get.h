#pragma once

#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class HttpAnswerReader;
class QTcpSocket;

// One HTTP GET whose answer counts only when it arrived whole: a connection
// that ends inside a chunked body or short of its length is an error, not a
// shorter answer. Follows redirects that do not lead from https to http, and
// goes through the given proxy, or the application's when none is given.
class HttpGet : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRedirects = 50;

    HttpGet(const QUrl &url, const QNetworkProxy &proxy, QObject *parent = nullptr);
    ~HttpGet() override;

    // Sends the request; finished follows, also when the address is unusable.
    void start();
    // Stops at once; the download ends with an error.
    void abort();

    bool isFinished() const { return m_finished; }
    // Empty when a whole answer arrived, whatever its status.
    const QString &errorText() const { return m_error; }
    // The address of the last request, after redirects.
    const QUrl &url() const { return m_url; }
    int status() const;
    QByteArray rawHeader(const QByteArray &name) const;
    QByteArray body() const;

signals:
    void finished();

private:
    void request();
    void sendRequest();
    void readAnswer();
    void peerClosed();
    void answered();
    void dropSocket();
    void finish(const QString &error);

    QUrl m_url;
    QNetworkProxy m_proxy;
    // The proxy that takes the whole address in the request line (plain
    // http through an HTTP proxy); otherwise no proxy or one the socket goes
    // through.
    QNetworkProxy m_forwardingProxy;
    int m_redirects = 0;
    // A child of this object; replaced for each redirect.
    QTcpSocket *m_socket = nullptr;
    std::unique_ptr<HttpAnswerReader> m_reader;
    QString m_error;
    bool m_finished = false;
};
