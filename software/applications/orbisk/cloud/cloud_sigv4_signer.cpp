#include "orbisk/cloud/cloud_sigv4_signer.h"

#include <algorithm>
#include <cstdint>

namespace {

// Both go into the "Authorization" header as they come: a line break or
// another control byte would end the header and start one that the service
// chose.
bool fitsInHeader(const QByteArray &text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x20 || uint8_t(c) == 0x7F; });
}

} // namespace

CloudSigV4Signer::CloudSigV4Signer(int method, QNetworkRequest *request, CloudConnection *connection,
                                   const QByteArray &region, const QByteArray &service, int64_t clockOffset)
    : SigV4Signer(method, request, QString::fromUtf8(region), QString::fromUtf8(service), clockOffset),
      m_connection(connection)
{
}

CloudSigV4Signer::~CloudSigV4Signer() = default;

void CloudSigV4Signer::requestSignature(const QByteArray &timestamp, const QByteArray &stringToSign)
{
    m_signerPromise = m_connection->signString(timestamp, stringToSign);
    m_signerPromise->callback = [this](const CloudConnection::SignerResponse &response, const QString &error) {
        if (!error.isEmpty() || !fitsInHeader(response.accessKeyId) || !fitsInHeader(response.signature))
            emit signingFailed();
        else
            completeSigning(response.accessKeyId, response.signature);
    };
}

std::unique_ptr<TarnixAws::SigV4Signer> CloudSigV4SignerFactory::create(int method, QNetworkRequest *request,
                                                                        const QByteArray &region,
                                                                        const QByteArray &service)
{
    return std::make_unique<CloudSigV4Signer>(method, request, m_connection, region, service, clockOffset());
}
