#include "orbisk/cloud/cloud_sigv4_signer.h"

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
        if (!error.isEmpty())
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
