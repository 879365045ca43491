#pragma once

// The signature step of the S3 requests: the cloud service signs the string
// to sign, so that no secret key ever reaches the desktop.

#include "orbisk/cloud/aws/sigv4_signer.h"
#include "orbisk/cloud/cloud_connection.h"

#include <memory>

class CloudSigV4Signer : public TarnixAws::SigV4Signer
{
    Q_OBJECT

public:
    // The connection must outlive the signer.
    CloudSigV4Signer(int method, QNetworkRequest *request, CloudConnection *connection, const QByteArray &region,
                     const QByteArray &service, int64_t clockOffset);
    ~CloudSigV4Signer() override;

protected:
    void requestSignature(const QByteArray &timestamp, const QByteArray &stringToSign) override;

private:
    CloudConnection *m_connection;
    CloudConnection::PromisePtr<CloudConnection::SignerResponse> m_signerPromise;
};

class CloudSigV4SignerFactory : public TarnixAws::SigV4SignerFactory
{
public:
    explicit CloudSigV4SignerFactory(CloudConnection *connection) : m_connection(connection) {}

protected:
    std::unique_ptr<TarnixAws::SigV4Signer> create(int method, QNetworkRequest *request, const QByteArray &region,
                                                   const QByteArray &service) override;

private:
    CloudConnection *m_connection;
};
