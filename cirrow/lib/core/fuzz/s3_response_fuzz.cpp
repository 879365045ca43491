// A storage service's answer to one of the S3 client's requests, or the
// signing endpoint's answer that each of them waits for, read by the HTTP
// response handler into the client's buffer and then by that request's
// reader. The first byte picks the request (its low three bits) and, in its
// upper bits, how many bytes each network read hands over. Every text a
// reader hands back must lie inside the response buffer.

#include "core/aws_request_signer.h"
#include "core/fuzz/replay_network.h"
#include "core/http_client.h"
#include "core/http_response.h"
#include "core/response_code.h"
#include "core/s3_client.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using FuzzReplay::Replay;

struct Answer
{
    int op = 0;
    const std::vector<char> *buffer = nullptr;
    bool done = false;
};

void inside(const Answer &answer, const char *part, uint32_t length)
{
    if (part == nullptr && length == 0)
        return;
    const char *begin = answer.buffer->data();
    const char *end = begin + answer.buffer->size();
    if (part < begin || part > end || size_t(end - part) < length)
        abort();
}

void read(int32_t code, int32_t status, size_t, Cirrow_StringKV *headers, uint32_t header_count, const char *body,
          size_t body_length, void *user_data)
{
    auto *answer = static_cast<Answer *>(user_data);
    answer->done = true;
    if (code != CIRROW_SUCCESS)
        return;
    const Cirrow_HTTP_Response response{headers, header_count, body, body_length};
    Cirrow_S3_Result result;
    std::memset(&result, 0, sizeof result);
    switch (answer->op) {
    case 0:
        if (cirrow_s3_get_object_parse_response(&response, &result) == CIRROW_SUCCESS) {
            inside(*answer, result.get_object.body, result.get_object.body_length);
            inside(*answer, result.get_object.etag, result.get_object.etag_length);
        }
        break;
    case 1:
        if (cirrow_s3_head_object_parse_response(&response, &result) == CIRROW_SUCCESS)
            inside(*answer, result.head_object.etag, result.head_object.etag_length);
        break;
    case 2:
        if (cirrow_s3_create_multipart_upload_parse_response(&response, &result) == CIRROW_SUCCESS)
            inside(*answer, result.create_multipart_upload.upload_id, result.create_multipart_upload.upload_id_length);
        break;
    case 3:
        if (cirrow_s3_upload_part_parse_response(&response, &result) == CIRROW_SUCCESS)
            inside(*answer, result.upload_part.etag, result.upload_part.etag_length);
        break;
    case 5: {
        Cirrow_Signer_SignatureResult signature;
        std::memset(&signature, 0, sizeof signature);
        if (cirrow_signer_get_signature_parse_response(status, &response, &signature) == CIRROW_SUCCESS) {
            inside(*answer, signature.signature, signature.signature_length);
            inside(*answer, signature.access_key_id, signature.access_key_id_length);
        }
        break;
    }
    default:
        if (cirrow_s3_complete_multipart_upload_parse_response(&response, &result) == CIRROW_SUCCESS &&
            result.complete_multipart_upload.error) {
            const Cirrow_AWS_Error &e = result.complete_multipart_upload.aws_error;
            inside(*answer, e.message, e.message_length);
            inside(*answer, e.code, e.code_length);
        }
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1u << 16)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    Replay replay;
    replay.start(bytes.data(), bytes.size(), data[0] >> 3);
    Answer answer;
    answer.op = (data[0] & 7) % 6;
    // As the client's receive buffer: the headers and the body of one answer.
    std::vector<char> buffer(4096);
    answer.buffer = &buffer;
    Cirrow_StringKV headers[CIRROW_HTTP_MAX_RESPONSE_HEADERS];
    Cirrow_HTTP_ResponseHandler handler;
    const int32_t method = answer.op == 1 ? 2 /* HEAD */ : 1 /* GET */;
    if (cirrow_http_response_handler_init(&handler, read, &answer, &replay.network, method, buffer.data(),
                                          buffer.size(), headers, CIRROW_HTTP_MAX_RESPONSE_HEADERS) != CIRROW_SUCCESS)
        return 0;
    for (int round = 0; round < 4 && !answer.done; ++round)
        if (cirrow_http_response_handler_yield(&handler, 1000) != CIRROW_SUCCESS)
            break;
    return 0;
}
