#ifndef CIRROW_CORE_S3_DOWNLOAD_MANAGER_H
#define CIRROW_CORE_S3_DOWNLOAD_MANAGER_H

/* One S3 object fetched as a HEAD and ranged GETs sized to the receive
 * buffer; the ETag is checked on every answer, and the chunk size shrinks
 * while the connection keeps dropping. */

#include <stddef.h>
#include <stdint.h>

#include "core/aws_request_signer.h"
#include "core/s3_client.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CIRROW_S3_DOWNLOAD_RX_SIZE 0x142000u
#define CIRROW_S3_DOWNLOAD_TX_SIZE 8192u
#define CIRROW_S3_DOWNLOAD_MIN_RX_SIZE 16384u
#define CIRROW_S3_DOWNLOAD_HEADROOM 8192u
#define CIRROW_S3_DOWNLOAD_SHRUNK_CHUNK 262144u
#define CIRROW_S3_MAX_KEY_LENGTH 1024
#define CIRROW_S3_MAX_BUCKET_LENGTH 63

enum {
    CIRROW_S3_DOWNLOAD_IDLE = 1,
    CIRROW_S3_DOWNLOAD_HEAD = 2,
    CIRROW_S3_DOWNLOAD_SIZE_KNOWN = 3,
    CIRROW_S3_DOWNLOAD_GET = 4,
    CIRROW_S3_DOWNLOAD_LAST_CHUNK = 5
};

/* data is valid only during the call. */
typedef void (*Cirrow_S3_DownloadProgressCallback)(int32_t result, int32_t state, const char *data,
                                                   uint32_t length, uint32_t remaining,
                                                   void *user_data);
typedef void (*Cirrow_S3_BufferSizeCallback)(uint32_t receive_size, void *user_data);

typedef struct Cirrow_S3_DownloadManagerParams {
    Cirrow_AWS_RequestSigner *signer;
    const char *region;
    size_t region_length;
    Cirrow_S3_BufferSizeCallback buffer_size_callback;
    void *buffer_size_user_data;
    char *tx_buffer;
    size_t tx_size;
    char *rx_buffer;
    size_t rx_size;
} Cirrow_S3_DownloadManagerParams;

typedef struct Cirrow_S3_DownloadRequest {
    const char *key;
    size_t key_length;
    const char *bucket;
    size_t bucket_length;
    uint32_t offset;
    uint8_t check_etag;
    const char *etag;
    size_t etag_length;
} Cirrow_S3_DownloadRequest;

typedef struct Cirrow_S3_DownloadManager {
    Cirrow_S3_Client client; /* first: the manager is used as its S3 client */
    Cirrow_AWS_RequestSigner *signer;
    char *endpoint;
    size_t endpoint_length;
    char key[CIRROW_S3_MAX_KEY_LENGTH + 1];
    size_t key_length;
    char bucket[CIRROW_S3_MAX_BUCKET_LENGTH + 1];
    size_t bucket_length;
    uint32_t offset;
    uint32_t size;
    Cirrow_S3_DownloadProgressCallback progress;
    void *user_data;
    uint32_t bytes_per_request;
    Cirrow_S3_BufferSizeCallback buffer_size_callback;
    void *buffer_size_user_data;
    uint32_t downloaded;
    int32_t state;
    uint8_t check_etag;
    char *etag;
    size_t etag_length;
    uint8_t caller_buffers;
    char *tx_buffer;
    size_t tx_size;
    char *rx_buffer;
    size_t rx_size;
    /* A dropped connection rebuilds the S3 client; that waits until the
     * client's own pump has returned. */
    uint8_t rebuild_pending;
    /* One past the last byte of the range in flight, and the first byte of
     * the range signed ahead (0: none). */
    uint64_t in_flight_end;
    uint64_t ahead_first;
} Cirrow_S3_DownloadManager;

int32_t cirrow_s3_download_manager_init(Cirrow_S3_DownloadManager *manager,
                                        const Cirrow_S3_DownloadManagerParams *params);
int32_t cirrow_s3_download_manager_download_file(Cirrow_S3_DownloadManager *manager,
                                                 const Cirrow_S3_DownloadRequest *request,
                                                 Cirrow_S3_DownloadProgressCallback progress,
                                                 void *user_data);
int32_t cirrow_s3_download_manager_yield(Cirrow_S3_DownloadManager *manager);
int32_t cirrow_s3_download_manager_get_state(const Cirrow_S3_DownloadManager *manager);
void cirrow_s3_download_manager_destroy(Cirrow_S3_DownloadManager *manager);

#ifdef __cplusplus
}
#endif

#endif
