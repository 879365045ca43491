#include "core/s3_download_manager.h"

#include <stdlib.h>
#include <string.h>

#include "core/response_code.h"

static int32_t setup_client(Cirrow_S3_DownloadManager *manager)
{
    Cirrow_S3_ClientParams params = {manager->tx_buffer, manager->tx_size,   manager->rx_buffer,
                                     manager->rx_size,   manager->endpoint, manager->signer};
    return cirrow_s3_client_init(&manager->client, &params);
}

static void release_own(Cirrow_S3_DownloadManager *manager)
{
    free(manager->endpoint);
    manager->endpoint = NULL;
    manager->endpoint_length = 0;
    if (!manager->caller_buffers) {
        free(manager->tx_buffer);
        free(manager->rx_buffer);
    }
    manager->tx_buffer = manager->rx_buffer = NULL;
    manager->tx_size = manager->rx_size = 0;
}

int32_t cirrow_s3_download_manager_init(Cirrow_S3_DownloadManager *manager,
                                        const Cirrow_S3_DownloadManagerParams *params)
{
    if (manager == NULL || params == NULL || params->signer == NULL || params->region == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    memset(manager, 0, sizeof(*manager));
    manager->state = CIRROW_S3_DOWNLOAD_IDLE;
    manager->signer = params->signer;
    manager->buffer_size_callback = params->buffer_size_callback;
    manager->buffer_size_user_data = params->buffer_size_user_data;
    if (params->tx_buffer == NULL && params->rx_buffer == NULL) {
        manager->rx_buffer = malloc(CIRROW_S3_DOWNLOAD_RX_SIZE);
        manager->tx_buffer = malloc(CIRROW_S3_DOWNLOAD_TX_SIZE);
        manager->rx_size = CIRROW_S3_DOWNLOAD_RX_SIZE;
        manager->tx_size = CIRROW_S3_DOWNLOAD_TX_SIZE;
        if (manager->rx_buffer == NULL || manager->tx_buffer == NULL) {
            release_own(manager);
            return CIRROW_ERROR;
        }
    } else if (params->tx_buffer != NULL && params->rx_buffer != NULL) {
        if (params->rx_size < CIRROW_S3_DOWNLOAD_MIN_RX_SIZE ||
            params->tx_size < CIRROW_S3_DOWNLOAD_TX_SIZE || params->rx_size > UINT32_MAX) {
            return CIRROW_ERROR_BUFFER_TOO_SHORT;
        }
        manager->caller_buffers = 1;
        manager->rx_buffer = params->rx_buffer;
        manager->tx_buffer = params->tx_buffer;
        manager->rx_size = params->rx_size;
        manager->tx_size = params->tx_size;
    } else {
        return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    manager->bytes_per_request = (uint32_t)(manager->rx_size - CIRROW_S3_DOWNLOAD_HEADROOM);
    int32_t rc = s3_get_endpoint_for_region(params->region, params->region_length,
                                            &manager->endpoint, &manager->endpoint_length);
    if (rc == CIRROW_SUCCESS) {
        rc = setup_client(manager);
    }
    if (rc != CIRROW_SUCCESS) {
        release_own(manager);
    }
    return rc;
}

static void reset(Cirrow_S3_DownloadManager *manager)
{
    memset(manager->key, 0, sizeof(manager->key));
    memset(manager->bucket, 0, sizeof(manager->bucket));
    manager->key_length = manager->bucket_length = 0;
    manager->offset = manager->size = manager->downloaded = 0;
    manager->progress = NULL;
    manager->user_data = NULL;
    manager->check_etag = 0;
    free(manager->etag);
    manager->etag = NULL;
    manager->etag_length = 0;
    manager->rebuild_pending = 0;
    manager->in_flight_end = manager->ahead_first = 0;
    cirrow_s3_client_drop_ahead(&manager->client);
    manager->state = CIRROW_S3_DOWNLOAD_IDLE;
}

static uint32_t remaining(const Cirrow_S3_DownloadManager *manager)
{
    uint64_t done = (uint64_t)manager->offset + manager->downloaded;
    return done >= manager->size ? 0 : (uint32_t)(manager->size - done);
}

static void report_failure(Cirrow_S3_DownloadManager *manager, int32_t code)
{
    uint32_t left = code == CIRROW_S3_DOWNLOAD_OFFSET_BEYOND_END ? 0 : remaining(manager);
    Cirrow_S3_DownloadProgressCallback progress = manager->progress;
    void *user_data = manager->user_data;
    int32_t state = manager->state;
    cirrow_s3_client_drop_ahead(&manager->client);
    cirrow_s3_client_disconnect(&manager->client);
    reset(manager);
    if (progress != NULL) {
        progress(code, state, NULL, 0, left, user_data);
    }
}

static int etag_matches(const Cirrow_S3_DownloadManager *manager, const char *etag, uint32_t length)
{
    return !manager->check_etag ||
           (length == manager->etag_length && memcmp(etag, manager->etag, length) == 0);
}

static void on_s3_answer(int32_t result, int32_t operation, const Cirrow_S3_Result *record,
                         void *user_data);

/* The ranged GET that starts at first; 0 past the last byte. */
static int32_t range_from(const Cirrow_S3_DownloadManager *manager, uint64_t first,
                          Cirrow_S3_GetObjectParams *params)
{
    memset(params, 0, sizeof(*params));
    params->key = manager->key;
    params->key_length = manager->key_length;
    params->bucket = manager->bucket;
    params->bucket_length = manager->bucket_length;
    uint64_t last = first + manager->bytes_per_request - 1;
    if (last > (uint64_t)manager->size - 1) {
        last = (uint64_t)manager->size - 1;
    }
    /* The range fields are signed 32-bit; larger offsets are outside this design. */
    if (last > INT32_MAX) {
        return CIRROW_S3_OBJECT_TOO_LARGE;
    }
    params->first_byte = (int32_t)first;
    params->last_byte = (int32_t)last;
    return CIRROW_SUCCESS;
}

static int32_t start_get(Cirrow_S3_DownloadManager *manager)
{
    Cirrow_S3_GetObjectParams params;
    int32_t rc = CIRROW_SUCCESS;
    uint32_t left = manager->size - manager->offset;
    uint64_t first = (uint64_t)manager->offset + manager->downloaded;
    if (left <= manager->bytes_per_request && manager->offset == 0) {
        memset(&params, 0, sizeof(params));
        params.key = manager->key;
        params.key_length = manager->key_length;
        params.bucket = manager->bucket;
        params.bucket_length = manager->bucket_length;
        params.whole_object = 1;
        manager->in_flight_end = manager->size;
    } else {
        rc = range_from(manager, first, &params);
        if (rc != CIRROW_SUCCESS) {
            return rc;
        }
        manager->in_flight_end = (uint64_t)params.last_byte + 1;
    }
    /* The range signed while the last one streamed goes out as it is; a
     * shorter answer than asked for moved the start, and it is signed anew. */
    if (manager->ahead_first != 0 && manager->ahead_first == first && !params.whole_object) {
        rc = cirrow_s3_client_get_object_signed_ahead(&manager->client, on_s3_answer, manager);
    } else {
        rc = CIRROW_S3_CLIENT_STATE_MISMATCH;
    }
    manager->ahead_first = 0;
    if (rc != CIRROW_SUCCESS) {
        cirrow_s3_client_drop_ahead(&manager->client);
        rc = cirrow_s3_client_get_object(&manager->client, &params, on_s3_answer, manager);
    }
    if (rc == CIRROW_SUCCESS) {
        manager->state = CIRROW_S3_DOWNLOAD_GET;
    }
    return rc;
}

/* Signs the range after the one under way while it streams. */
static void sign_next_range(Cirrow_S3_DownloadManager *manager)
{
    if (manager->state != CIRROW_S3_DOWNLOAD_GET || manager->ahead_first != 0 ||
        manager->in_flight_end >= manager->size || manager->client.ahead_state != CIRROW_S3_AHEAD_NONE) {
        return;
    }
    int32_t client_state = cirrow_s3_client_get_state(&manager->client);
    if (client_state != CIRROW_S3_CLIENT_SIGNED && client_state != CIRROW_S3_CLIENT_IN_FLIGHT) {
        return;
    }
    Cirrow_S3_GetObjectParams params;
    if (range_from(manager, manager->in_flight_end, &params) == CIRROW_SUCCESS &&
        cirrow_s3_client_sign_get_object_ahead(&manager->client, &params) == CIRROW_SUCCESS) {
        manager->ahead_first = manager->in_flight_end;
    }
}

static void on_head(Cirrow_S3_DownloadManager *manager, int32_t result,
                    const Cirrow_S3_Result *record)
{
    if (result != CIRROW_SUCCESS || record == NULL) {
        /* An object too large for the 32-bit sizes is named as such. */
        report_failure(manager, result == CIRROW_S3_OBJECT_TOO_LARGE ? result : CIRROW_ERROR);
        return;
    }
    manager->size = record->head_object.object_size;
    manager->state = CIRROW_S3_DOWNLOAD_SIZE_KNOWN;
    if (!etag_matches(manager, record->head_object.etag, record->head_object.etag_length)) {
        report_failure(manager, CIRROW_S3_DOWNLOAD_ETAG_MISMATCH);
        return;
    }
    if (manager->offset >= manager->size) {
        report_failure(manager, CIRROW_S3_DOWNLOAD_OFFSET_BEYOND_END);
        return;
    }
    if (manager->progress != NULL) {
        manager->progress(CIRROW_SUCCESS, CIRROW_S3_DOWNLOAD_SIZE_KNOWN, NULL, 0, manager->size,
                          manager->user_data);
    }
    if (manager->state != CIRROW_S3_DOWNLOAD_SIZE_KNOWN) {
        return;
    }
    int32_t rc = start_get(manager);
    if (rc != CIRROW_SUCCESS) {
        report_failure(manager, rc);
    }
}

static void on_get(Cirrow_S3_DownloadManager *manager, int32_t result,
                   const Cirrow_S3_Result *record)
{
    if (result == CIRROW_SSL_CONNECTION_CLOSED || result == CIRROW_SSL_NOTHING_TO_READ) {
        manager->rebuild_pending = 1;
        return;
    }
    if (result != CIRROW_SUCCESS || record == NULL) {
        report_failure(manager, CIRROW_ERROR);
        return;
    }
    if (!etag_matches(manager, record->get_object.etag, record->get_object.etag_length)) {
        report_failure(manager, CIRROW_S3_DOWNLOAD_ETAG_MISMATCH);
        return;
    }
    uint32_t length = record->get_object.body_length;
    /* More than was left, or nothing while bytes remain, would count the
     * object wrongly or ask for the same range for ever. */
    if (length > remaining(manager) || length == 0) {
        report_failure(manager, CIRROW_ERROR);
        return;
    }
    manager->downloaded += length;
    uint32_t left = remaining(manager);
    if (left == 0) {
        manager->state = CIRROW_S3_DOWNLOAD_LAST_CHUNK;
    }
    Cirrow_S3_DownloadProgressCallback progress = manager->progress;
    void *user_data = manager->user_data;
    if (progress != NULL) {
        progress(CIRROW_SUCCESS, manager->state, record->get_object.body, length, left, user_data);
    }
    if (left == 0) {
        if (manager->state == CIRROW_S3_DOWNLOAD_LAST_CHUNK) {
            reset(manager);
        }
        return;
    }
    if (manager->state != CIRROW_S3_DOWNLOAD_GET) {
        return;
    }
    int32_t rc = start_get(manager);
    if (rc != CIRROW_SUCCESS) {
        report_failure(manager, rc);
    }
}

static void on_s3_answer(int32_t result, int32_t operation, const Cirrow_S3_Result *record,
                         void *user_data)
{
    Cirrow_S3_DownloadManager *manager = user_data;
    if (operation == CIRROW_S3_OP_HEAD_OBJECT && manager->state == CIRROW_S3_DOWNLOAD_HEAD) {
        on_head(manager, result, record);
    } else if (operation == CIRROW_S3_OP_GET_OBJECT && manager->state == CIRROW_S3_DOWNLOAD_GET) {
        on_get(manager, result, record);
    }
}

/* The connection kept dropping: smaller chunks, a fresh S3 client, the same range again. */
static void rebuild_after_drop(Cirrow_S3_DownloadManager *manager)
{
    manager->rebuild_pending = 0;
    uint32_t chunk = manager->bytes_per_request > CIRROW_S3_DOWNLOAD_SHRUNK_CHUNK
                         ? CIRROW_S3_DOWNLOAD_SHRUNK_CHUNK
                         : manager->bytes_per_request / 2;
    if (chunk < CIRROW_S3_DOWNLOAD_HEADROOM) {
        report_failure(manager, CIRROW_ERROR);
        return;
    }
    manager->bytes_per_request = chunk;
    cirrow_s3_client_destroy(&manager->client);
    if (!manager->caller_buffers) {
        char *smaller = malloc((size_t)chunk + CIRROW_S3_DOWNLOAD_HEADROOM);
        if (smaller == NULL) {
            report_failure(manager, CIRROW_ERROR);
            return;
        }
        free(manager->rx_buffer);
        manager->rx_buffer = smaller;
        manager->rx_size = (size_t)chunk + CIRROW_S3_DOWNLOAD_HEADROOM;
    }
    if (manager->buffer_size_callback != NULL) {
        manager->buffer_size_callback(chunk + CIRROW_S3_DOWNLOAD_HEADROOM,
                                      manager->buffer_size_user_data);
    }
    int32_t rc = setup_client(manager);
    if (rc != CIRROW_SUCCESS) {
        report_failure(manager, rc);
        return;
    }
    if (manager->downloaded == 0) {
        manager->state = CIRROW_S3_DOWNLOAD_SIZE_KNOWN;
    }
    rc = start_get(manager);
    if (rc != CIRROW_SUCCESS) {
        report_failure(manager, rc);
    }
}

int32_t cirrow_s3_download_manager_download_file(Cirrow_S3_DownloadManager *manager,
                                                 const Cirrow_S3_DownloadRequest *request,
                                                 Cirrow_S3_DownloadProgressCallback progress,
                                                 void *user_data)
{
    if (manager == NULL || request == NULL || request->key == NULL || request->bucket == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (request->bucket_length > CIRROW_S3_MAX_BUCKET_LENGTH) {
        return CIRROW_S3_DOWNLOAD_BUCKET_NAME_TOO_LONG;
    }
    if (request->key_length > CIRROW_S3_MAX_KEY_LENGTH) {
        return CIRROW_S3_DOWNLOAD_KEY_TOO_LONG;
    }
    if (request->check_etag && request->etag == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (manager->state != CIRROW_S3_DOWNLOAD_IDLE) {
        return CIRROW_S3_DOWNLOAD_STATE_MISMATCH;
    }
    memcpy(manager->key, request->key, request->key_length);
    manager->key[request->key_length] = '\0';
    manager->key_length = request->key_length;
    memcpy(manager->bucket, request->bucket, request->bucket_length);
    manager->bucket[request->bucket_length] = '\0';
    manager->bucket_length = request->bucket_length;
    manager->offset = request->offset;
    manager->size = 0;
    manager->downloaded = 0;
    manager->check_etag = request->check_etag ? 1 : 0;
    free(manager->etag);
    manager->etag = NULL;
    manager->etag_length = 0;
    if (manager->check_etag) {
        manager->etag = malloc(request->etag_length + 1);
        if (manager->etag == NULL) {
            reset(manager);
            return CIRROW_ERROR;
        }
        memcpy(manager->etag, request->etag, request->etag_length);
        manager->etag[request->etag_length] = '\0';
        manager->etag_length = request->etag_length;
    }
    manager->progress = progress;
    manager->user_data = user_data;
    Cirrow_S3_HeadObjectParams head = {manager->key, manager->key_length, manager->bucket,
                                       manager->bucket_length};
    int32_t rc = cirrow_s3_client_head_object(&manager->client, &head, on_s3_answer, manager);
    if (rc != CIRROW_SUCCESS) {
        reset(manager);
        return rc;
    }
    manager->state = CIRROW_S3_DOWNLOAD_HEAD;
    return CIRROW_SUCCESS;
}

int32_t cirrow_s3_download_manager_yield(Cirrow_S3_DownloadManager *manager)
{
    if (manager == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (manager->state == CIRROW_S3_DOWNLOAD_IDLE) {
        return CIRROW_SUCCESS;
    }
    if (manager->state != CIRROW_S3_DOWNLOAD_HEAD && manager->state != CIRROW_S3_DOWNLOAD_GET) {
        return CIRROW_ERROR;
    }
    sign_next_range(manager);
    int32_t rc = cirrow_s3_client_yield(&manager->client);
    if (manager->rebuild_pending) {
        rebuild_after_drop(manager);
        return CIRROW_SUCCESS;
    }
    if (rc < 0) {
        report_failure(manager, rc);
    }
    return rc;
}

int32_t cirrow_s3_download_manager_get_state(const Cirrow_S3_DownloadManager *manager)
{
    return manager != NULL ? manager->state : 0;
}

void cirrow_s3_download_manager_destroy(Cirrow_S3_DownloadManager *manager)
{
    if (manager == NULL) {
        return;
    }
    cirrow_s3_client_destroy(&manager->client);
    free(manager->etag);
    manager->etag = NULL;
    manager->etag_length = 0;
    release_own(manager);
    memset(manager->key, 0, sizeof(manager->key));
    memset(manager->bucket, 0, sizeof(manager->bucket));
    manager->key_length = manager->bucket_length = 0;
    manager->progress = NULL;
    manager->user_data = NULL;
    manager->buffer_size_user_data = NULL;
}
