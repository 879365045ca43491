#ifndef CIRROW_CORE_S3_UPLOAD_MANAGER_H
#define CIRROW_CORE_S3_UPLOAD_MANAGER_H

/* A buffer sent to S3 as one PUT or as a multipart upload, with cancellation
 * and an abort of whatever multipart upload was left unfinished. */

#include <stddef.h>
#include <stdint.h>

#include "core/aws_request_signer.h"
#include "core/s3_client.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIRROW_S3_UPLOAD_RX_SIZE 10240u
#define CIRROW_S3_UPLOAD_MULTIPART_THRESHOLD 15728640u
#define CIRROW_S3_UPLOAD_MIN_PART_SIZE 5242880u
#define CIRROW_S3_UPLOAD_MAX_PARTS 10000u
#define CIRROW_S3_UPLOAD_HEADROOM 8192u
#define CIRROW_S3_UPLOAD_ID_CAPACITY 256
#define CIRROW_S3_UPLOAD_MIN_BUCKET_LENGTH 3

enum {
    CIRROW_S3_UPLOAD_MODE_AUTOMATIC = 0,
    CIRROW_S3_UPLOAD_MODE_SINGLE = 1,
    CIRROW_S3_UPLOAD_MODE_MULTIPART = 2
};

enum {
    CIRROW_S3_UPLOAD_IDLE = 1,
    CIRROW_S3_UPLOAD_CREATING = 2,
    CIRROW_S3_UPLOAD_ID_RECEIVED = 3,
    CIRROW_S3_UPLOAD_SENDING = 4,
    CIRROW_S3_UPLOAD_COMPLETING = 5,
    CIRROW_S3_UPLOAD_FINISHED = 6,
    CIRROW_S3_UPLOAD_CANCELLING = 7,
    CIRROW_S3_UPLOAD_CANCELLED = 8
};

typedef void (*Cirrow_S3_UploadProgressCallback)(int32_t result, int32_t state, uint32_t bytes_done,
                                                 void *user_data);

typedef struct Cirrow_S3_UploadManagerParams {
    Cirrow_AWS_RequestSigner *signer;
    const char *region;
    size_t region_length;
} Cirrow_S3_UploadManagerParams;

typedef struct Cirrow_S3_UploadRequest {
    const char *bucket;
    size_t bucket_length;
    const char *key;
    size_t key_length;
    const void *data;
    uint32_t size;
    int32_t mode;
    uint8_t content_md5;
} Cirrow_S3_UploadRequest;

typedef struct Cirrow_S3_UploadManager {
    Cirrow_S3_Client client; /* first: the manager is used as its S3 client */
    Cirrow_AWS_RequestSigner *signer;
    char *endpoint;
    size_t endpoint_length;
    int32_t state;
    Cirrow_S3_UploadProgressCallback progress;
    void *user_data;
    char bucket[64];
    size_t bucket_length;
    char key[1024];
    size_t key_length;
    const uint8_t *data;
    uint32_t size;
    uint8_t content_md5;
    int32_t mode;
    uint32_t part_size;
    uint16_t parts_completed;
    char upload_id[CIRROW_S3_UPLOAD_ID_CAPACITY];
    size_t upload_id_length;
    Cirrow_S3_PartEntry *parts;
    uint16_t complete_attempts;
    char *rx_buffer;
    size_t rx_size;
} Cirrow_S3_UploadManager;

int32_t cirrow_s3_upload_manager_init(Cirrow_S3_UploadManager *manager,
                                      const Cirrow_S3_UploadManagerParams *params);
int32_t cirrow_s3_upload_manager_upload_file(Cirrow_S3_UploadManager *manager,
                                             const Cirrow_S3_UploadRequest *request,
                                             Cirrow_S3_UploadProgressCallback progress,
                                             void *user_data);
int32_t cirrow_s3_upload_manager_cancel_upload_file(Cirrow_S3_UploadManager *manager);
int32_t cirrow_s3_upload_manager_yield(Cirrow_S3_UploadManager *manager);
int32_t cirrow_s3_upload_manager_get_state(const Cirrow_S3_UploadManager *manager);
void cirrow_s3_upload_manager_destroy(Cirrow_S3_UploadManager *manager);

#ifdef __cplusplus
}
#endif

#endif
