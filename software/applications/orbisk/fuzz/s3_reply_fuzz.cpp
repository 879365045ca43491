// One S3 answer: the bytes go through the readers of error documents, of the
// initiate answer and of the "Date" header.

#include "orbisk/cloud/aws/s3_request_executor.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    TarnixS3::parseS3Error(bytes);
    TarnixS3::readUploadId(bytes);
    TarnixS3::parseHttpDate(bytes);
    return 0;
}
