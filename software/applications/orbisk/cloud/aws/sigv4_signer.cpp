#include "orbisk/cloud/aws/sigv4_signer.h"

#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

namespace TarnixAws {

namespace {

std::function<QDateTime()> &utcClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QByteArray zeroFilled(int value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

} // namespace

QByteArray httpMethodText(int method)
{
    static const char *const texts[] = {"OPTIONS", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE", "CONNECT"};
    if (method < 0 || method > 7)
        return QByteArrayLiteral("UNHANDLED");
    return QByteArray(texts[method]);
}

QByteArray uriEncode(const QString &text, bool encodeSlash)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = uint8_t(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved || (b == '/' && !encodeSlash)) {
            out.append(c);
        } else {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0xF]);
        }
    }
    return out;
}

void setUtcClock(std::function<QDateTime()> clock)
{
    utcClock() = std::move(clock);
}

QDateTime currentUtc()
{
    return utcClock() ? utcClock()().toUTC() : QDateTime::currentDateTimeUtc();
}

SigV4Signer::SigV4Signer(int method, QNetworkRequest *request, const QString &region, const QString &service,
                         int64_t clockOffset)
    : m_method(method), m_request(request), m_clockOffset(clockOffset), m_region(region), m_service(service)
{
}

SigV4Signer::~SigV4Signer() = default;

void SigV4Signer::updateTimestamps()
{
    const QDateTime now = currentUtc().addSecs(m_clockOffset);
    const QDate day = now.date();
    const QTime time = now.time();
    m_date = zeroFilled(day.year(), 4) + zeroFilled(day.month(), 2) + zeroFilled(day.day(), 2);
    m_timestamp = m_date + 'T' + zeroFilled(time.hour(), 2) + zeroFilled(time.minute(), 2) +
                  zeroFilled(time.second(), 2) + 'Z';
}

void SigV4Signer::sign()
{
    updateTimestamps();
    m_request->setRawHeader("x-amz-date", m_timestamp);
    m_request->setRawHeader("x-amz-content-sha256", UNSIGNED_PAYLOAD);
    m_request->setRawHeader("host", m_request->url().host(QUrl::FullyDecoded).toUtf8());
    requestSignature(m_timestamp, stringToSign());
}

QList<QByteArray> SigV4Signer::signedHeaderNames() const
{
    QList<QByteArray> names;
    for (const QByteArray &header : m_request->rawHeaderList()) {
        const QByteArray name = header.toLower();
        if (name == "content-type" || name == "host" || name.startsWith("x-amz-"))
            names << name;
    }
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray SigV4Signer::signedHeaders() const
{
    return signedHeaderNames().join(';');
}

QByteArray SigV4Signer::canonicalQuery() const
{
    QList<std::pair<QString, QString>> items;
    for (const auto &item : QUrlQuery(m_request->url()).queryItems(QUrl::FullyDecoded))
        items << std::make_pair(item.first, item.second);
    std::sort(items.begin(), items.end());
    QList<QByteArray> parts;
    for (const auto &item : items)
        parts << uriEncode(item.first, true) + '=' + uriEncode(item.second, true);
    return parts.join('&');
}

QByteArray SigV4Signer::canonicalRequest() const
{
    const QList<QByteArray> names = signedHeaderNames();
    QByteArray headers;
    for (const QByteArray &name : names)
        headers += name + ':' + m_request->rawHeader(name) + '\n';
    return httpMethodText(m_method) + '\n' + uriEncode(m_request->url().path(QUrl::FullyDecoded), false) + '\n' +
           canonicalQuery() + '\n' + headers + '\n' + names.join(';') + '\n' + UNSIGNED_PAYLOAD;
}

QByteArray SigV4Signer::credentialScope() const
{
    return m_date + '/' + m_region.toUtf8() + '/' + m_service.toUtf8() + "/aws4_request";
}

QByteArray SigV4Signer::stringToSign() const
{
    return QByteArray(ALGORITHM) + '\n' + m_timestamp + '\n' + credentialScope() + '\n' +
           QCryptographicHash::hash(canonicalRequest(), QCryptographicHash::Sha256).toHex();
}

void SigV4Signer::completeSigning(const QByteArray &accessKeyId, const QByteArray &signature)
{
    m_request->setRawHeader("Authorization", QByteArray(ALGORITHM) + " Credential=" + accessKeyId + '/' +
                                                 credentialScope() + ",SignedHeaders=" + signedHeaders() +
                                                 ",Signature=" + signature);
    emit signingComplete();
}

SigV4SignerFactory::~SigV4SignerFactory() = default;

std::unique_ptr<SigV4Signer> SigV4SignerFactory::createSigner(int method, QNetworkRequest *request,
                                                              const QByteArray &region, const QByteArray &service)
{
    return create(method, request, region, service);
}

} // namespace TarnixAws
