#include "agent/file_transfer_queue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Cirrow {
namespace FileTransfer {

namespace {

constexpr uint32_t CHUNK_HEADROOM = 4096;

void free_download(JobExecutor& executor)
{
    if (executor.download_manager != nullptr) {
        cirrow_s3_download_manager_destroy(executor.download_manager);
        delete executor.download_manager;
        executor.download_manager = nullptr;
    }
    if (executor.signer != nullptr) {
        cirrow_aws_request_signer_destroy(executor.signer);
        delete executor.signer;
        executor.signer = nullptr;
    }
}

void on_buffer_size(uint32_t receive_size, void* context)
{
    static_cast<JobExecutor*>(context)->next_receive_buffer_size = receive_size;
}

void fail_download(JobExecutor& executor, Cirrow_ResponseCode_t code)
{
    executor.done = true;
    if (executor.failed != nullptr) executor.failed(code, executor.callback_context);
}

void on_download(int32_t result, int32_t state, const char* data, uint32_t length, uint32_t /*remaining*/,
                 void* context)
{
    JobExecutor& executor = *static_cast<JobExecutor*>(context);
    if (executor.done) return;
    if (result != CIRROW_SUCCESS) {
        fail_download(executor, static_cast<Cirrow_ResponseCode_t>(result));
        return;
    }
    if (length > 0) {
        if (executor.file == nullptr || std::fwrite(data, 1, length, executor.file) != length) {
            fail_download(executor, CIRROW_FILE_TRANSFER_WRITE_FAILED);
            return;
        }
        executor.transferred += length;
    }
    if (state == CIRROW_S3_DOWNLOAD_LAST_CHUNK) {
        executor.done = true;
        if (executor.complete != nullptr) executor.complete(executor.transferred, executor.callback_context);
    } else if (length > 0 && executor.progress != nullptr) {
        executor.progress(executor.transferred, executor.callback_context);
    }
}

// The first job of the queue fails: cancelled, reported, forgotten.
void fail_first_job(JobQueue& queue, Cirrow_ResponseCode_t code)
{
    if (queue.order.empty()) return;
    const JobDescriptor descriptor = queue.order.front();
    auto entry = queue.jobs.find(descriptor);
    FILE* file = queue.file;
    if (entry != queue.jobs.end()) {
        cancel_job(&entry->second);
        if (queue.job_failed != nullptr) queue.job_failed(code, descriptor, entry->second, file, queue.callback_context);
        queue.jobs.erase(descriptor);
    }
    queue.order.remove(descriptor);
    queue.file = nullptr;
}

Job* first_job(JobQueue& queue)
{
    if (queue.order.empty()) return nullptr;
    auto entry = queue.jobs.find(queue.order.front());
    return entry != queue.jobs.end() ? &entry->second : nullptr;
}

void report_first_progress(JobQueue& queue, uint32_t transferred)
{
    Job* job = first_job(queue);
    if (job == nullptr) return;
    JobProgress progress;
    progress.transferred_bytes = transferred;
    update_job_progress(job, progress);
    if (queue.job_progress != nullptr) queue.job_progress(queue.order.front(), *job, queue.file, queue.callback_context);
}

void on_queue_progress(uint32_t transferred, void* context)
{
    report_first_progress(*static_cast<JobQueue*>(context), transferred);
}

void on_queue_complete(uint32_t transferred, void* context)
{
    JobQueue& queue = *static_cast<JobQueue*>(context);
    Job* job = first_job(queue);
    if (job == nullptr) return;
    // A total that is not the object's size is no success: the file is incomplete.
    if (transferred != job->parameters.size) {
        fail_first_job(queue, CIRROW_ERROR);
        return;
    }
    report_first_progress(queue, transferred);
    const JobDescriptor descriptor = queue.order.front();
    queue.jobs.erase(descriptor);
    queue.order.remove(descriptor);
    queue.file = nullptr;
}

void on_queue_failed(Cirrow_ResponseCode_t code, void* context)
{
    fail_first_job(*static_cast<JobQueue*>(context), code);
}

} // namespace

void job_executor_reset(JobExecutor& executor) { executor = JobExecutor(); }

Cirrow_ResponseCode_t job_executor_init(JobExecutor& executor, const JobExecutorInitParams& params)
{
    job_executor_reset(executor);
    executor.request_buffer = static_cast<char*>(std::malloc(REQUEST_BUFFER_SIZE));
    executor.receive_buffer = static_cast<char*>(std::malloc(RECEIVE_BUFFER_SIZE));
    if (executor.request_buffer == nullptr || executor.receive_buffer == nullptr) {
        job_executor_destroy(executor);
        return CIRROW_ERROR;
    }
    executor.request_buffer_size = REQUEST_BUFFER_SIZE;
    executor.receive_buffer_size = RECEIVE_BUFFER_SIZE;
    executor.next_receive_buffer_size = RECEIVE_BUFFER_SIZE;
    executor.progress = params.progress;
    executor.complete = params.complete;
    executor.failed = params.failed;
    executor.callback_context = params.callback_context;
    return CIRROW_SUCCESS;
}

bool job_executor_has_active_job(const JobExecutor& executor) { return executor.download_manager != nullptr; }

Cirrow_ResponseCode_t job_executor_start_job(JobExecutor& executor, const JobParameters& job,
                                             const JobExecutorSignerParams& signer, FILE* file, uint32_t start_offset)
{
    if (job_executor_has_active_job(executor) || executor.receive_buffer == nullptr) return CIRROW_ERROR;
    executor.start_offset = start_offset;
    executor.transferred = start_offset;
    executor.file = file;
    executor.done = false;
    executor.job = job;
    executor.signer_params = signer;
    const uint64_t doubled = 2ull * (executor.receive_buffer_size - CHUNK_HEADROOM);
    executor.next_receive_buffer_size = static_cast<uint32_t>(std::min<uint64_t>(doubled, RECEIVE_BUFFER_SIZE));

    const JobExecutorSignerParams& p = executor.signer_params;
    executor.signer = new Cirrow_AWS_RequestSigner();
    if (cirrow_aws_request_signer_init(executor.signer, p.host.c_str(), p.host.size(), p.host.c_str(), p.host.size(),
                                       p.cognito_identity.c_str(), p.cognito_identity.size(), p.fingerprint.c_str(),
                                       p.fingerprint.size(), S3_SERVICE_NAME, executor.job.region.c_str()) != 0) {
        delete executor.signer;
        executor.signer = nullptr;
        return CIRROW_ERROR;
    }
    Cirrow_S3_DownloadManagerParams manager_params{};
    manager_params.signer = executor.signer;
    manager_params.region = executor.job.region.c_str();
    manager_params.region_length = executor.job.region.size();
    manager_params.buffer_size_callback = on_buffer_size;
    manager_params.buffer_size_user_data = &executor;
    manager_params.tx_buffer = executor.request_buffer;
    manager_params.tx_size = executor.request_buffer_size;
    manager_params.rx_buffer = executor.receive_buffer;
    manager_params.rx_size = executor.receive_buffer_size;
    executor.download_manager = new Cirrow_S3_DownloadManager();
    if (cirrow_s3_download_manager_init(executor.download_manager, &manager_params) != 0) {
        delete executor.download_manager;
        executor.download_manager = nullptr;
        free_download(executor);
        return CIRROW_ERROR;
    }
    const std::string quoted = "\"" + executor.job.e_tag + "\"";
    Cirrow_S3_DownloadRequest request{};
    request.key = executor.job.object_key.c_str();
    request.key_length = executor.job.object_key.size();
    request.bucket = executor.job.bucket_name.c_str();
    request.bucket_length = executor.job.bucket_name.size();
    request.offset = start_offset;
    request.check_etag = 1;
    request.etag = quoted.c_str();
    request.etag_length = quoted.size();
    if (cirrow_s3_download_manager_download_file(executor.download_manager, &request, on_download, &executor) != 0) {
        free_download(executor);
        return CIRROW_ERROR;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t job_executor_yield(JobExecutor& executor)
{
    Cirrow_ResponseCode_t result = CIRROW_SUCCESS;
    if (!job_executor_has_active_job(executor)) {
        result = CIRROW_FILE_TRANSFER_NOTHING_TO_DO;
    } else {
        const int32_t rc = cirrow_s3_download_manager_yield(executor.download_manager);
        // A failure the manager has already reported through the callback is not reported twice.
        if (rc != 0 && !executor.done) fail_download(executor, static_cast<Cirrow_ResponseCode_t>(rc));
    }
    if (executor.done) {
        free_download(executor);
        executor.done = false;
        executor.file = nullptr;
        if (executor.next_receive_buffer_size != executor.receive_buffer_size) {
            std::free(executor.receive_buffer);
            executor.receive_buffer = static_cast<char*>(std::malloc(executor.next_receive_buffer_size));
            executor.receive_buffer_size = executor.receive_buffer != nullptr ? executor.next_receive_buffer_size : 0;
        }
    }
    return result;
}

Cirrow_ResponseCode_t job_executor_cancel_job(JobExecutor& executor)
{
    if (!job_executor_has_active_job(executor)) return CIRROW_ERROR;
    free_download(executor);
    executor.start_offset = 0;
    executor.transferred = 0;
    executor.file = nullptr;
    executor.done = false;
    return CIRROW_SUCCESS;
}

void job_executor_destroy(JobExecutor& executor)
{
    job_executor_cancel_job(executor);
    executor.progress = nullptr;
    executor.complete = nullptr;
    executor.failed = nullptr;
    executor.callback_context = nullptr;
    executor.job = JobParameters();
    std::free(executor.request_buffer);
    std::free(executor.receive_buffer);
    executor.request_buffer = nullptr;
    executor.receive_buffer = nullptr;
    executor.request_buffer_size = 0;
    executor.receive_buffer_size = 0;
}

void job_queue_reset(JobQueue& queue)
{
    queue.open_file = nullptr;
    queue.job_progress = nullptr;
    queue.job_failed = nullptr;
    queue.callback_context = nullptr;
    job_executor_reset(queue.executor);
    queue.file = nullptr;
}

Cirrow_ResponseCode_t job_queue_init(JobQueue& queue, const JobQueueCallbacks& callbacks)
{
    job_queue_reset(queue);
    queue.open_file = callbacks.open_file;
    queue.job_progress = callbacks.job_progress;
    queue.job_failed = callbacks.job_failed;
    queue.callback_context = callbacks.callback_context;
    JobExecutorInitParams params;
    params.progress = on_queue_progress;
    params.complete = on_queue_complete;
    params.failed = on_queue_failed;
    params.callback_context = &queue;
    return job_executor_init(queue.executor, params);
}

Cirrow_ResponseCode_t job_queue_update_signer_credentials(JobQueue& queue, const JobExecutorSignerParams& params)
{
    queue.signer_params = params;
    if (job_executor_has_active_job(queue.executor)) {
        job_executor_cancel_job(queue.executor);
        queue.file = nullptr;
    }
    return CIRROW_SUCCESS;
}

bool job_queue_has_work(const JobQueue& queue) { return !queue.order.empty(); }

const std::map<JobDescriptor, Job>& job_queue_get_job_map(const JobQueue& queue) { return queue.jobs; }

Cirrow_ResponseCode_t job_queue_add_job(JobQueue& queue, const JobDescriptor& descriptor, const Job& job)
{
    if (job.state >= JOB_COMPLETE || queue.jobs.count(descriptor) != 0) return CIRROW_ERROR_INVALID_ARGUMENT;
    queue.jobs[descriptor] = job;
    queue.order.push_back(descriptor);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t job_queue_remove_job(JobQueue& queue, const JobDescriptor& descriptor)
{
    if (queue.jobs.count(descriptor) == 0) return CIRROW_ERROR_INVALID_ARGUMENT;
    queue.jobs.erase(descriptor);
    queue.order.remove(descriptor);
    if (job_executor_has_active_job(queue.executor)) {
        job_executor_cancel_job(queue.executor);
        queue.file = nullptr;
    }
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t job_queue_yield(JobQueue& queue)
{
    if (queue.order.empty()) return CIRROW_FILE_TRANSFER_NOTHING_TO_DO;
    if (job_executor_has_active_job(queue.executor)) return job_executor_yield(queue.executor);

    const JobDescriptor descriptor = queue.order.front();
    Job* job = first_job(queue);
    if (job == nullptr) {
        queue.order.pop_front();
        return CIRROW_SUCCESS;
    }
    queue.file = queue.open_file != nullptr ? queue.open_file(descriptor, *job, queue.callback_context) : nullptr;
    if (queue.file == nullptr) {
        fail_first_job(queue, CIRROW_ERROR_NULL_ARGUMENT);
        return CIRROW_SUCCESS;
    }
    const uint32_t progress = job->progress.transferred_bytes;
    if (std::fseek(queue.file, 0, SEEK_END) != 0) {
        fail_first_job(queue, CIRROW_ERROR);
        return CIRROW_SUCCESS;
    }
    const long length = std::ftell(queue.file);
    if (length < 0 || static_cast<unsigned long>(length) < progress ||
        static_cast<unsigned long>(length) > job->parameters.size) {
        fail_first_job(queue, CIRROW_ERROR);
        return CIRROW_SUCCESS;
    }
    // Bytes beyond the stored progress are not trusted: they are written again.
    if (static_cast<unsigned long>(length) > progress && std::fseek(queue.file, progress, SEEK_SET) != 0) {
        fail_first_job(queue, CIRROW_ERROR);
        return CIRROW_SUCCESS;
    }
    const Cirrow_ResponseCode_t rc =
        job_executor_start_job(queue.executor, job->parameters, queue.signer_params, queue.file, progress);
    if (rc != CIRROW_SUCCESS) {
        fail_first_job(queue, rc);
        return CIRROW_SUCCESS;
    }
    return job_executor_yield(queue.executor);
}

void job_queue_destroy(JobQueue& queue)
{
    queue.open_file = nullptr;
    queue.job_progress = nullptr;
    queue.job_failed = nullptr;
    queue.callback_context = nullptr;
    job_executor_destroy(queue.executor);
    queue.jobs.clear();
    queue.order.clear();
    queue.file = nullptr;
}

} // namespace FileTransfer
} // namespace Cirrow
