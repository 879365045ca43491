// SigV4: authorization values and presigned MQTT queries per second.

#include "core/http_date.h"
#include "core/sigv4.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Times the signing of an upload-part request with all inputs fixed, including the date, so each
// iteration does the same work.
void BM_S3AuthorizationValue(benchmark::State &state)
{
    // The numbers are the exact text lengths, without the terminator, and must follow any change
    // of text. Parameters and headers are listed by name in the order of SigV4's canonical
    // request.
    Cirrow_StringKV params[2] = {{"partNumber", 10, "3", 1}, {"uploadId", 8, "VXBsb2FkIElE", 12}};
    Cirrow_StringKV *param_ptrs[2] = {&params[0], &params[1]};
    Cirrow_StringKV headers[3] = {{"host", 4, "bucket.s3.eu-west-2.amazonaws.com", 33},
                                  {"x-amz-content-sha256", 20, "UNSIGNED-PAYLOAD", 16},
                                  {"x-amz-date", 10, "20251216T120000Z", 16}};
    Cirrow_StringKV *header_ptrs[3] = {&headers[0], &headers[1], &headers[2]};
    for (auto _ : state) {
        char *out = nullptr;
        size_t n = 0;
        int rc = cirrow_sigv4_create_authorization_header_value(
            "PUT", "s3", "eu-west-2", "/dir/file.bin", "AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY",
            "20251216T120000Z", "20251216", "UNSIGNED-PAYLOAD", param_ptrs, 2, header_ptrs, 3, &out, &n);
        benchmark::DoNotOptimize(rc);
        // The callee allocates the value and the caller frees it. out starts as null, so freeing
        // is harmless if nothing was allocated.
        free(out);
    }
    state.counters["signatures/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_S3AuthorizationValue);

void BM_PresignedMqttQuery(benchmark::State &state)
{
    // In SigV4's canonical form each header line ends in a newline, the last one included.
    const char *canonical_headers = "host:data.iot.eu-west-2.amazonaws.com\n";
    for (auto _ : state) {
        char *out = nullptr;
        size_t n = 0;
        // No date is passed, unlike in the header benchmark above, so the inputs here do not fix
        // the signing time.
        int rc = cirrow_sigv4_create_presigned_url_query_string(
            nullptr, 0, "GET", "/mqtt", canonical_headers, "host", "host", "86400", "eu-west-2", "iotdata",
            "AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "token", &out, &n);
        benchmark::DoNotOptimize(rc);
        free(out);
    }
    // Without UseRealTime the rate is per second of CPU time, not of wall time.
    state.counters["signatures/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PresignedMqttQuery);

} // namespace
