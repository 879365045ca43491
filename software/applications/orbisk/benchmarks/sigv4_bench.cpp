// Building the canonical request and the string to sign of 10000 S3
// requests, against hashing the same canonical texts alone.

#include "orbisk/cloud/aws/sigv4_signer.h"

#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int sigv4BenchRequests = 10000;

// A signature step that only keeps the string to sign.
class SigV4BenchSigner : public TarnixAws::SigV4Signer
{
public:
    using SigV4Signer::SigV4Signer;
    QByteArray last;

protected:
    // Reached through sign(). It stores the finished text and computes no signature, so the
    // benchmark covers only the steps up to this point.
    void requestSignature(const QByteArray &, const QByteArray &stringToSign) override { last = stringToSign; }
};

std::vector<QNetworkRequest> sigv4BenchRequestsList()
{
    std::vector<QNetworkRequest> requests;
    for (int i = 0; i < sigv4BenchRequests; ++i) {
        // The number after dev- makes every path different, and i % 8 + 1 lets the part number run
        // from 1 to 8.
        QNetworkRequest request(QUrl(QStringLiteral("https://uploads.s3-eu-west-2.aws.test/sites/site%201/dev-%1/show.tpc"
                                                    "?partNumber=%2&uploadId=VXBsb2FkIElE%2Fx")
                                         .arg(i)
                                         .arg(i % 8 + 1)));
        // The date is fixed, so both benchmarks work on the same requests in every run.
        request.setRawHeader("x-amz-date", "20261218T073006Z");
        request.setRawHeader("x-amz-content-sha256", "UNSIGNED-PAYLOAD");
        request.setRawHeader("host", "uploads.s3-eu-west-2.aws.test");
        requests.push_back(request);
    }
    return requests;
}

void BM_SigV4StringToSign(benchmark::State &state)
{
    std::vector<QNetworkRequest> requests = sigv4BenchRequestsList();
    for (auto _ : state) {
        for (QNetworkRequest &request : requests) {
            // A new signer for each request, so constructing it is timed too; the requests
            // themselves are built before the loop and used again in each iteration.
            SigV4BenchSigner signer(HTTP_PUT, &request, QStringLiteral("eu-west-2"), QStringLiteral("s3"), 0);
            signer.sign();
            benchmark::DoNotOptimize(signer.last);
        }
    }
}
BENCHMARK(BM_SigV4StringToSign)->Unit(benchmark::kMillisecond);

void BM_SigV4HashReference(benchmark::State &state)
{
    std::vector<QNetworkRequest> requests = sigv4BenchRequestsList();
    std::vector<QByteArray> texts;
    // The canonical texts are made before the timing, by signers that live only for this statement
    // and are not asked to sign.
    for (QNetworkRequest &request : requests)
        texts.push_back(SigV4BenchSigner(HTTP_PUT, &request, QStringLiteral("eu-west-2"), QStringLiteral("s3"), 0)
                            .canonicalRequest());
    // Only one SHA-256 per text is timed here, so the distance to the benchmark above is mainly
    // the cost of building the texts.
    for (auto _ : state) {
        for (const QByteArray &text : texts)
            benchmark::DoNotOptimize(QCryptographicHash::hash(text, QCryptographicHash::Sha256));
    }
}
BENCHMARK(BM_SigV4HashReference)->Unit(benchmark::kMillisecond);

} // namespace
