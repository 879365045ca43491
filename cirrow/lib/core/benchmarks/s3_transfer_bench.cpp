// Throughput of a 64 MiB object through the loopback S3 peer (s3rver behind
// nginx TLS, with the remote signer), downloaded by the download manager and
// uploaded by the upload manager, beside the reference client's same transfer
// in the same run: the download's through the same TLS terminator, the
// upload's straight to the store. The TLS handshakes of
// each transfer are counted from the key log: connections are kept between
// requests, so a transfer needs one per host however many requests it makes.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {
// Finds the source root from the executable's path by cutting three components:
// /w/src/build/bench/app becomes /w/src. The executable must therefore stay two folders below the
// root.
std::string benchSourceDir()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink does not terminate the text, so its return value sets the length; a failure (-1)
    // gives an empty string, and the loop below is skipped.
    std::string exe(path, n > 0 ? size_t(n) : 0);
    for (int up = 0; up < 3 && !exe.empty(); ++up) exe.erase(exe.rfind('/'));
    return exe;
}
// The static string keeps the c_str() pointer used by the macro below valid for the rest of the
// program.
const std::string &sourceDirText()
{
    static const std::string dir = benchSourceDir();
    return dir;
}
const std::string &dataDirText()
{
    static const std::string dir = sourceDirText() + "/cirrow/lib/core/tests/data";
    return dir;
}
} // namespace

// The S3 peer of the tests (its helpers are compiled into this executable by
// the transport benchmark), with its folders found from the benchmark's place.
#define TIRNEL_SOURCE_DIR sourceDirText().c_str()
// Both macros expand to function calls at their point of use, so they must be defined before the
// peer's header is included.
#define TIRNEL_TEST_DATA_DIR dataDirText().c_str()
#include "../tests/s3_peer.h"

#include "core/aws_request_signer.h"
#include "core/s3_download_manager.h"
#include "core/s3_upload_manager.h"

namespace {

// 67108864 bytes, which fits the 32-bit size field of the upload request.
constexpr size_t OBJECT_SIZE = 64u * 1024u * 1024u;

struct Fixture {
    Fixture() : bytes(OBJECT_SIZE, '\0')
    {
        // A fixed seed gives the same bytes in every run, and pseudo-random data gains nothing
        // from compression. The cast keeps the low 8 bits of each number.
        std::mt19937 generator(42);
        for (auto &b : bytes) b = static_cast<char>(generator());
        peer = std::make_unique<peers::S3Peer>();
        peer->put("bench/download.bin", bytes);
    }
    std::string bytes;
    std::unique_ptr<peers::S3Peer> peer;
};

// The first call generates the object and stores it in the peer. Both benchmarks make that call
// ahead of their loops, so this is not timed.
Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// Ties init and destroy to scope. The managers are given a pointer to the inner signer, so this
// object must outlive the manager and stay in place.
struct Signer {
    Signer()
    {
        using namespace peers;
        cirrow_aws_request_signer_init(&signer, S3_TEST_SIGNER_HOST, std::strlen(S3_TEST_SIGNER_HOST),
                                       S3_TEST_SIGNER_HOST, std::strlen(S3_TEST_SIGNER_HOST), S3_TEST_IDENTITY,
                                       std::strlen(S3_TEST_IDENTITY), S3_TEST_FINGERPRINT,
                                       std::strlen(S3_TEST_FINGERPRINT), S3_SERVICE_NAME, S3_TEST_REGION);
    }
    ~Signer() { cirrow_aws_request_signer_destroy(&signer); }
    Cirrow_AWS_RequestSigner signer{};
};

// The transfer's own figures beside the reference client's, measured after it.
size_t storeRequests()
{
    const std::string seen = fixture().peer->requests();
    size_t requests = 0;
    for (size_t at = seen.find("{\"method\":"); at != std::string::npos; at = seen.find("{\"method\":", at + 1))
        ++requests;
    return requests;
}

void report(benchmark::State &state, const peers::HandshakeCounter &handshakes, size_t requests,
            double referenceMs)
{
    // At least 1, so the divisions below hold even when a failed run completed no iteration.
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["store_requests_per_transfer"] = double(requests) / iterations;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(OBJECT_SIZE));
    state.counters["handshakes_per_transfer"] = double(handshakes.count()) / iterations;
    state.counters["reference_ms"] = referenceMs;
    // 64 MiB over milliseconds: 800 ms gives 80 MiB/s. A missing or zero time gives 0 instead of a
    // division by zero.
    state.counters["reference_MiB_per_s"] = referenceMs > 0 ? 64.0 * 1000.0 / referenceMs : 0.0;
}

struct DownloadState {
    size_t received = 0;
    bool finished = false;
    int32_t result = 0;
};

// Adds up chunk lengths without keeping the data. An error ends the transfer just as the last
// chunk does, so the waiting loop cannot spin on after a failure.
void onDownload(int32_t result, int32_t state, const char *, uint32_t length, uint32_t, void *user)
{
    auto *s = static_cast<DownloadState *>(user);
    s->received += length;
    s->result = result;
    if (result != 0 || state == CIRROW_S3_DOWNLOAD_LAST_CHUNK) s->finished = true;
}

void BM_S3Download64MiB(benchmark::State &state)
{
    Fixture &f = fixture();
    peers::HandshakeCounter handshakes;
    f.peer->clearRequests();
    for (auto _ : state) {
        // Signer and manager are new in each iteration, so no connection carries over from the one
        // before and the cost of connecting is part of the measured time.
        Signer signer;
        auto manager = std::make_unique<Cirrow_S3_DownloadManager>();
        Cirrow_S3_DownloadManagerParams params{&signer.signer, peers::S3_TEST_REGION,
                                               std::strlen(peers::S3_TEST_REGION), nullptr, nullptr, nullptr, 0,
                                               nullptr, 0};
        cirrow_s3_download_manager_init(manager.get(), &params);
        DownloadState progress;
        const std::string key = "bench/download.bin";
        Cirrow_S3_DownloadRequest request{key.data(), key.size(), peers::S3_TEST_BUCKET,
                                          std::strlen(peers::S3_TEST_BUCKET), 0, 0, nullptr, 0};
        cirrow_s3_download_manager_download_file(manager.get(), &request, onDownload, &progress);
        // Bounds a stalled transfer. A timeout sets no result code, but the byte count checked
        // below then falls short and reports it.
        auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!progress.finished && std::chrono::steady_clock::now() < end) {
            cirrow_s3_download_manager_yield(manager.get());
        }
        cirrow_s3_download_manager_destroy(manager.get());
        if (progress.result != 0 || progress.received != OBJECT_SIZE) {
            state.SkipWithError(("download failed: " + std::to_string(progress.result) + " after " +
                                 std::to_string(progress.received) + " bytes")
                                    .c_str());
            break;
        }
    }
    // Read before the reference transfer, whose own requests reach the same peer and would
    // otherwise be counted as the manager's.
    const size_t requests = storeRequests();
    report(state, handshakes, requests,
           double(peers::jsonNumber(f.peer->getThroughTls("bench/download.bin"), "ms")));
    state.counters["reference_without_tls_ms"] = double(peers::jsonNumber(f.peer->get("bench/download.bin"), "ms"));
}

struct UploadState {
    bool finished = false;
    int32_t last = 0;
};

// Unlike a download, an error alone does not finish the upload; the last non-zero result is kept
// and the loop goes on until the manager reports finished or cancelled.
void onUpload(int32_t result, int32_t state, uint32_t, void *user)
{
    auto *s = static_cast<UploadState *>(user);
    if (result != 0) s->last = result;
    if (state == CIRROW_S3_UPLOAD_FINISHED || state == CIRROW_S3_UPLOAD_CANCELLED) s->finished = true;
}

void BM_S3Upload64MiB(benchmark::State &state)
{
    Fixture &f = fixture();
    peers::HandshakeCounter handshakes;
    f.peer->clearRequests();
    for (auto _ : state) {
        Signer signer;
        auto manager = std::make_unique<Cirrow_S3_UploadManager>();
        Cirrow_S3_UploadManagerParams params{&signer.signer, peers::S3_TEST_REGION, std::strlen(peers::S3_TEST_REGION)};
        cirrow_s3_upload_manager_init(manager.get(), &params);
        UploadState progress;
        const std::string key = "bench/upload.bin";
        // The request points into the fixture's bytes, which stay unchanged and outlive the
        // transfer.
        Cirrow_S3_UploadRequest request{peers::S3_TEST_BUCKET, std::strlen(peers::S3_TEST_BUCKET), key.data(),
                                        key.size(), f.bytes.data(), uint32_t(f.bytes.size()),
                                        CIRROW_S3_UPLOAD_MODE_AUTOMATIC, 0};
        cirrow_s3_upload_manager_upload_file(manager.get(), &request, onUpload, &progress);
        auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!progress.finished && std::chrono::steady_clock::now() < end) {
            // An idle manager with no final callback has nothing left to do, so this leaves at
            // once instead of waiting out the five minutes; finished is still false and the run
            // counts as failed.
            if (cirrow_s3_upload_manager_get_state(manager.get()) == CIRROW_S3_UPLOAD_IDLE) break;
            cirrow_s3_upload_manager_yield(manager.get());
        }
        cirrow_s3_upload_manager_destroy(manager.get());
        if (!progress.finished || progress.last != 0) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    const size_t requests = storeRequests();
    report(state, handshakes, requests,
           double(peers::jsonNumber(f.peer->putMultipart("bench/reference.bin", f.bytes, 5242880), "ms")));
}

// Two iterations are fixed because each moves the whole object. Wall time is used since the work
// includes waiting on sockets and other processes.
BENCHMARK(BM_S3Download64MiB)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_S3Upload64MiB)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
