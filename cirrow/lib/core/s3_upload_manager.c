#include "core/s3_upload_manager.h"

#include <stdlib.h>
#include <string.h>

#include "core/encoding.h"
#include "core/response_code.h"

static int32_t setup_client(Cirrow_S3_UploadManager *manager)
{
    Cirrow_S3_ClientParams params = {NULL,           0, manager->rx_buffer, manager->rx_size,
                                     manager->endpoint, manager->signer};
    return cirrow_s3_client_init(&manager->client, &params);
}

/* Drops the connection and whatever operation the S3 client still carries. */
static void disconnect(Cirrow_S3_UploadManager *manager)
{
    cirrow_s3_client_disconnect(&manager->client);
    if (manager->client.operation != CIRROW_S3_OP_NONE) {
        cirrow_s3_client_destroy(&manager->client);
        setup_client(manager);
    }
}

void cirrow_s3_upload_manager_destroy(Cirrow_S3_UploadManager *manager)
{
    if (manager == NULL) {
        return;
    }
    cirrow_s3_client_destroy(&manager->client);
    free(manager->endpoint);
    free(manager->rx_buffer);
    free(manager->parts);
    memset(manager, 0, sizeof(*manager));
}

int32_t cirrow_s3_upload_manager_init(Cirrow_S3_UploadManager *manager,
                                      const Cirrow_S3_UploadManagerParams *params)
{
    if (manager == NULL || params == NULL || params->signer == NULL || params->region == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    char *rx_buffer = malloc(CIRROW_S3_UPLOAD_RX_SIZE);
    if (rx_buffer == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    memset(manager, 0, sizeof(*manager));
    manager->rx_buffer = rx_buffer;
    manager->rx_size = CIRROW_S3_UPLOAD_RX_SIZE;
    manager->signer = params->signer;
    manager->state = CIRROW_S3_UPLOAD_IDLE;
    int32_t rc = s3_get_endpoint_for_region(params->region, params->region_length,
                                            &manager->endpoint, &manager->endpoint_length);
    if (rc == CIRROW_SUCCESS) {
        rc = setup_client(manager);
    }
    if (rc != CIRROW_SUCCESS) {
        cirrow_s3_upload_manager_destroy(manager);
    }
    return rc;
}

static void reset(Cirrow_S3_UploadManager *manager)
{
    manager->state = CIRROW_S3_UPLOAD_IDLE;
    manager->progress = NULL;
    manager->user_data = NULL;
    memset(manager->bucket, 0, sizeof(manager->bucket));
    memset(manager->key, 0, sizeof(manager->key));
    manager->bucket_length = manager->key_length = 0;
    manager->data = NULL;
    manager->size = 0;
    manager->content_md5 = 0;
    manager->mode = 0;
    manager->part_size = 0;
    manager->parts_completed = 0;
    memset(manager->upload_id, 0, sizeof(manager->upload_id));
    manager->upload_id_length = 0;
    manager->complete_attempts = 0;
    free(manager->parts);
    manager->parts = NULL;
}

static uint32_t bytes_done(const Cirrow_S3_UploadManager *manager)
{
    uint64_t done = (uint64_t)manager->part_size * manager->parts_completed;
    return done < manager->size ? (uint32_t)done : manager->size;
}

static int32_t set_state(Cirrow_S3_UploadManager *manager, int32_t expected, int32_t next)
{
    if (manager->state != expected) {
        return CIRROW_S3_UPLOAD_STATE_MISMATCH;
    }
    manager->state = next;
    if (next != CIRROW_S3_UPLOAD_IDLE && manager->progress != NULL) {
        manager->progress(CIRROW_SUCCESS, next, bytes_done(manager), manager->user_data);
    }
    return CIRROW_SUCCESS;
}

static void on_s3_answer(int32_t result, int32_t operation, const Cirrow_S3_Result *record,
                         void *user_data);

static int32_t make_room(Cirrow_S3_UploadManager *manager)
{
    size_t needed = (size_t)manager->part_size + CIRROW_S3_UPLOAD_HEADROOM;
    if (cirrow_s3_client_get_max_request_size(&manager->client) < needed) {
        return cirrow_s3_client_request_builder_init(&manager->client, needed);
    }
    return CIRROW_SUCCESS;
}

static int32_t start_abort(Cirrow_S3_UploadManager *manager)
{
    Cirrow_S3_AbortMultipartUploadParams params = {manager->bucket,    manager->bucket_length,
                                                   manager->key,       manager->key_length,
                                                   manager->upload_id, manager->upload_id_length};
    return cirrow_s3_client_abort_multipart_upload(&manager->client, &params, on_s3_answer,
                                                   manager);
}

static int32_t send_part(Cirrow_S3_UploadManager *manager)
{
    uint32_t done = bytes_done(manager);
    uint32_t left = manager->size - done;
    uint32_t length = left < manager->part_size ? left : manager->part_size;
    if (length == 0) {
        return CIRROW_ERROR;
    }
    Cirrow_S3_UploadPartParams params = {manager->bucket,
                                         manager->bucket_length,
                                         manager->key,
                                         manager->key_length,
                                         manager->data + done,
                                         length,
                                         manager->content_md5,
                                         manager->upload_id,
                                         manager->upload_id_length,
                                         (int32_t)manager->parts_completed + 1};
    return cirrow_s3_client_upload_part(&manager->client, &params, on_s3_answer, manager);
}

static int32_t send_complete(Cirrow_S3_UploadManager *manager)
{
    Cirrow_S3_CompleteMultipartUploadParams params = {
        manager->bucket,    manager->bucket_length,    manager->key,   manager->key_length,
        manager->upload_id, manager->upload_id_length, manager->parts, manager->parts_completed};
    manager->complete_attempts++;
    return cirrow_s3_client_complete_multipart_upload(&manager->client, &params, on_s3_answer,
                                                      manager);
}

static int32_t start_multipart(Cirrow_S3_UploadManager *manager)
{
    if (manager->size < CIRROW_S3_UPLOAD_MIN_PART_SIZE) {
        return CIRROW_S3_UPLOAD_OBJECT_TOO_SMALL;
    }
    uint32_t per_part = manager->size / CIRROW_S3_UPLOAD_MAX_PARTS +
                        (manager->size % CIRROW_S3_UPLOAD_MAX_PARTS != 0 ? 1u : 0u);
    uint32_t part_size = per_part > CIRROW_S3_UPLOAD_MIN_PART_SIZE ? per_part
                                                                   : CIRROW_S3_UPLOAD_MIN_PART_SIZE;
    manager->part_size = part_size < manager->size ? part_size : manager->size;
    uint32_t count = manager->size / manager->part_size +
                     (manager->size % manager->part_size != 0 ? 1u : 0u);
    free(manager->parts);
    manager->parts = calloc(count, sizeof(Cirrow_S3_PartEntry));
    if (manager->parts == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    int32_t rc = make_room(manager);
    if (rc == CIRROW_SUCCESS) {
        Cirrow_S3_CreateMultipartUploadParams params = {manager->bucket, manager->bucket_length,
                                                        manager->key, manager->key_length};
        rc = cirrow_s3_client_create_multipart_upload(&manager->client, &params, on_s3_answer,
                                                      manager);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = set_state(manager, CIRROW_S3_UPLOAD_IDLE, CIRROW_S3_UPLOAD_CREATING);
    }
    return rc;
}

static int32_t start_put(Cirrow_S3_UploadManager *manager)
{
    manager->part_size = manager->size;
    int32_t rc = make_room(manager);
    if (rc == CIRROW_SUCCESS) {
        Cirrow_S3_PutObjectParams params = {manager->bucket, manager->bucket_length,
                                            manager->key,    manager->key_length,
                                            manager->data,   manager->size,
                                            manager->content_md5};
        rc = cirrow_s3_client_put_object(&manager->client, &params, on_s3_answer, manager);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = set_state(manager, CIRROW_S3_UPLOAD_IDLE, CIRROW_S3_UPLOAD_SENDING);
    }
    return rc;
}

static void finish_cancelled(Cirrow_S3_UploadManager *manager)
{
    set_state(manager, CIRROW_S3_UPLOAD_CANCELLING, CIRROW_S3_UPLOAD_CANCELLED);
    reset(manager);
}

int32_t cirrow_s3_upload_manager_cancel_upload_file(Cirrow_S3_UploadManager *manager)
{
    if (manager == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (manager->state == CIRROW_S3_UPLOAD_IDLE || manager->state == CIRROW_S3_UPLOAD_CANCELLING) {
        return CIRROW_ERROR;
    }
    set_state(manager, manager->state, CIRROW_S3_UPLOAD_CANCELLING);
    if (manager->upload_id_length > 0) {
        return CIRROW_SUCCESS;
    }
    disconnect(manager);
    finish_cancelled(manager);
    return CIRROW_SUCCESS;
}

static void report_failure(Cirrow_S3_UploadManager *manager, int32_t code)
{
    if (manager->progress != NULL) {
        manager->progress(code, manager->state, bytes_done(manager), manager->user_data);
    }
    if (cirrow_s3_upload_manager_cancel_upload_file(manager) != CIRROW_SUCCESS) {
        disconnect(manager);
        reset(manager);
    }
}

/* Runs the next step, or reports the step's failure. */
static void step(Cirrow_S3_UploadManager *manager, int32_t rc)
{
    if (rc != CIRROW_SUCCESS) {
        report_failure(manager, rc);
    }
}

static void on_upload_id(Cirrow_S3_UploadManager *manager, const Cirrow_S3_Result *record)
{
    int32_t rc = set_state(manager, CIRROW_S3_UPLOAD_CREATING, CIRROW_S3_UPLOAD_ID_RECEIVED);
    if (rc == CIRROW_SUCCESS) {
        char *decoded = manager->upload_id;
        size_t length = sizeof(manager->upload_id) - 1;
        if (cirrow_xml_decode(record->create_multipart_upload.upload_id,
                              record->create_multipart_upload.upload_id_length, &decoded,
                              &length) != 0 ||
            length == 0) {
            rc = CIRROW_ERROR;
        } else {
            manager->upload_id_length = length;
        }
    }
    if (rc == CIRROW_SUCCESS) {
        rc = send_part(manager);
    }
    if (rc == CIRROW_SUCCESS) {
        rc = set_state(manager, CIRROW_S3_UPLOAD_ID_RECEIVED, CIRROW_S3_UPLOAD_SENDING);
    }
    step(manager, rc);
}

static void on_part(Cirrow_S3_UploadManager *manager, const Cirrow_S3_Result *record)
{
    uint32_t length = record->upload_part.etag_length;
    if (length > CIRROW_S3_ETAG_CAPACITY) {
        step(manager, CIRROW_S3_UPLOAD_ETAG_TOO_LONG);
        return;
    }
    Cirrow_S3_PartEntry *entry = &manager->parts[manager->parts_completed];
    memcpy(entry->etag, record->upload_part.etag, length);
    entry->etag_length = (int32_t)length;
    manager->parts_completed++;
    if (manager->state == CIRROW_S3_UPLOAD_CANCELLING) {
        step(manager, start_abort(manager));
        return;
    }
    if (bytes_done(manager) < manager->size) {
        if (manager->progress != NULL) {
            manager->progress(CIRROW_SUCCESS, CIRROW_S3_UPLOAD_SENDING, bytes_done(manager),
                              manager->user_data);
        }
        /* The progress call may have cancelled: the next yield aborts instead. */
        if (manager->state == CIRROW_S3_UPLOAD_SENDING) {
            step(manager, send_part(manager));
        }
        return;
    }
    int32_t rc = send_complete(manager);
    if (rc == CIRROW_SUCCESS) {
        rc = set_state(manager, CIRROW_S3_UPLOAD_SENDING, CIRROW_S3_UPLOAD_COMPLETING);
    }
    step(manager, rc);
}

static void on_complete(Cirrow_S3_UploadManager *manager, const Cirrow_S3_Result *record)
{
    if (record->complete_multipart_upload.error) {
        if (manager->state == CIRROW_S3_UPLOAD_CANCELLING) {
            step(manager, start_abort(manager));
        } else if (manager->complete_attempts < 2) {
            step(manager, send_complete(manager));
        } else {
            cirrow_s3_upload_manager_cancel_upload_file(manager);
        }
        return;
    }
    if (manager->state == CIRROW_S3_UPLOAD_CANCELLING) {
        finish_cancelled(manager);
        return;
    }
    set_state(manager, CIRROW_S3_UPLOAD_COMPLETING, CIRROW_S3_UPLOAD_FINISHED);
    reset(manager);
}

static void on_s3_answer(int32_t result, int32_t operation, const Cirrow_S3_Result *record,
                         void *user_data)
{
    Cirrow_S3_UploadManager *manager = user_data;
    if (result != CIRROW_SUCCESS) {
        if (operation == CIRROW_S3_OP_PUT_OBJECT && manager->mode == CIRROW_S3_UPLOAD_MODE_AUTOMATIC &&
            manager->state == CIRROW_S3_UPLOAD_SENDING &&
            (result == CIRROW_SSL_CONNECTION_CLOSED || result == CIRROW_SSL_NOTHING_TO_READ)) {
            manager->state = CIRROW_S3_UPLOAD_IDLE;
            step(manager, start_multipart(manager));
            return;
        }
        report_failure(manager, CIRROW_ERROR);
        return;
    }
    switch (operation) {
    case CIRROW_S3_OP_CREATE_MULTIPART_UPLOAD:
        if (manager->state == CIRROW_S3_UPLOAD_CANCELLING) {
            finish_cancelled(manager);
        } else if (record != NULL) {
            on_upload_id(manager, record);
        }
        break;
    case CIRROW_S3_OP_UPLOAD_PART:
        if (record != NULL) {
            on_part(manager, record);
        }
        break;
    case CIRROW_S3_OP_COMPLETE_MULTIPART_UPLOAD:
        if (record != NULL) {
            on_complete(manager, record);
        }
        break;
    case CIRROW_S3_OP_PUT_OBJECT:
        manager->parts_completed = 1;
        if (manager->state == CIRROW_S3_UPLOAD_CANCELLING) {
            finish_cancelled(manager);
            break;
        }
        set_state(manager, CIRROW_S3_UPLOAD_SENDING, CIRROW_S3_UPLOAD_FINISHED);
        reset(manager);
        break;
    case CIRROW_S3_OP_ABORT_MULTIPART_UPLOAD:
        finish_cancelled(manager);
        break;
    default:
        break;
    }
}

int32_t cirrow_s3_upload_manager_upload_file(Cirrow_S3_UploadManager *manager,
                                             const Cirrow_S3_UploadRequest *request,
                                             Cirrow_S3_UploadProgressCallback progress,
                                             void *user_data)
{
    if (manager == NULL || request == NULL || request->bucket == NULL || request->key == NULL ||
        (request->data == NULL && request->size > 0)) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (manager->state != CIRROW_S3_UPLOAD_IDLE) {
        return CIRROW_S3_UPLOAD_BUSY;
    }
    if (request->bucket_length < CIRROW_S3_UPLOAD_MIN_BUCKET_LENGTH) {
        return CIRROW_S3_UPLOAD_BUCKET_NAME_TOO_SHORT;
    }
    if (request->bucket_length >= sizeof(manager->bucket)) {
        return CIRROW_S3_UPLOAD_BUCKET_NAME_TOO_LONG;
    }
    if (request->key_length > sizeof(manager->key)) {
        return CIRROW_S3_UPLOAD_KEY_TOO_LONG;
    }
    memcpy(manager->bucket, request->bucket, request->bucket_length);
    manager->bucket_length = request->bucket_length;
    memcpy(manager->key, request->key, request->key_length);
    manager->key_length = request->key_length;
    manager->data = request->data;
    manager->size = request->size;
    manager->mode = request->mode;
    manager->content_md5 = request->content_md5;
    manager->progress = progress;
    manager->user_data = user_data;
    manager->part_size = 0;
    manager->parts_completed = 0;
    manager->upload_id_length = 0;
    manager->complete_attempts = 0;
    int multipart = request->mode == CIRROW_S3_UPLOAD_MODE_MULTIPART ||
                    (request->mode == CIRROW_S3_UPLOAD_MODE_AUTOMATIC &&
                     request->size >= CIRROW_S3_UPLOAD_MULTIPART_THRESHOLD);
    int32_t rc = multipart ? start_multipart(manager) : start_put(manager);
    if (rc != CIRROW_SUCCESS) {
        reset(manager);
    }
    return rc;
}

int32_t cirrow_s3_upload_manager_yield(Cirrow_S3_UploadManager *manager)
{
    if (manager == NULL) {
        return CIRROW_ERROR_NULL_ARGUMENT;
    }
    if (manager->state < CIRROW_S3_UPLOAD_IDLE || manager->state > CIRROW_S3_UPLOAD_CANCELLED) {
        return CIRROW_ERROR;
    }
    int32_t rc = CIRROW_SUCCESS;
    if (manager->state == CIRROW_S3_UPLOAD_CANCELLING &&
        manager->client.operation == CIRROW_S3_OP_NONE) {
        rc = start_abort(manager);
    } else if (manager->state == CIRROW_S3_UPLOAD_CANCELLING ||
               manager->state == CIRROW_S3_UPLOAD_CREATING ||
               manager->state == CIRROW_S3_UPLOAD_SENDING ||
               manager->state == CIRROW_S3_UPLOAD_COMPLETING) {
        rc = cirrow_s3_client_yield(&manager->client);
    }
    if (rc < 0) {
        if (manager->progress != NULL) {
            manager->progress(rc, manager->state, bytes_done(manager), manager->user_data);
        }
        disconnect(manager);
        reset(manager);
    }
    return rc;
}

int32_t cirrow_s3_upload_manager_get_state(const Cirrow_S3_UploadManager *manager)
{
    return manager != NULL ? manager->state : 0;
}
