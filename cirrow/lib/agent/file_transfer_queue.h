#pragma once

// The jobs the service asked for, in arrival order, and the executor that
// downloads the first of them into the engine's file, one at a time, inside
// the agent's pump.

#include "agent/file_transfer_job.h"

#include "core/aws_request_signer.h"
#include "core/s3_download_manager.h"

#include <cstdio>
#include <list>
#include <map>
#include <string>

namespace Cirrow {
namespace FileTransfer {

constexpr uint32_t REQUEST_BUFFER_SIZE = 8192;
constexpr uint32_t RECEIVE_BUFFER_SIZE = 0x142000;

struct JobQueueCallbacks {
    FILE* (*open_file)(const JobDescriptor& descriptor, const Job& job, void* context) = nullptr;
    void (*job_progress)(const JobDescriptor& descriptor, const Job& job, FILE* file, void* context) = nullptr;
    void (*job_failed)(Cirrow_ResponseCode_t code, const JobDescriptor& descriptor, const Job& job, FILE* file,
                       void* context) = nullptr;
    void* callback_context = nullptr;
};

struct JobExecutorSignerParams {
    std::string host;
    std::string cognito_identity;
    std::string fingerprint;
};

struct JobExecutorInitParams {
    void (*progress)(uint32_t transferred, void* context) = nullptr;
    void (*complete)(uint32_t transferred, void* context) = nullptr;
    void (*failed)(Cirrow_ResponseCode_t code, void* context) = nullptr;
    void* callback_context = nullptr;
};

struct JobExecutor {
    Cirrow_S3_DownloadManager* download_manager = nullptr;
    Cirrow_AWS_RequestSigner* signer = nullptr;
    void (*progress)(uint32_t transferred, void* context) = nullptr;
    void (*complete)(uint32_t transferred, void* context) = nullptr;
    void (*failed)(Cirrow_ResponseCode_t code, void* context) = nullptr;
    void* callback_context = nullptr;
    char* request_buffer = nullptr;
    uint32_t request_buffer_size = 0;
    char* receive_buffer = nullptr;
    uint32_t receive_buffer_size = 0;
    uint32_t next_receive_buffer_size = 0;
    JobParameters job;
    uint32_t start_offset = 0;
    uint32_t transferred = 0;
    bool done = false;
    FILE* file = nullptr;
    // The signer keeps references to these texts for the life of the job.
    JobExecutorSignerParams signer_params;
};

struct JobQueue {
    FILE* (*open_file)(const JobDescriptor& descriptor, const Job& job, void* context) = nullptr;
    void (*job_progress)(const JobDescriptor& descriptor, const Job& job, FILE* file, void* context) = nullptr;
    void (*job_failed)(Cirrow_ResponseCode_t code, const JobDescriptor& descriptor, const Job& job, FILE* file,
                       void* context) = nullptr;
    void* callback_context = nullptr;
    JobExecutorSignerParams signer_params;
    JobExecutor executor;
    std::map<JobDescriptor, Job> jobs;
    std::list<JobDescriptor> order;
    FILE* file = nullptr;
};

void job_executor_reset(JobExecutor& executor);
Cirrow_ResponseCode_t job_executor_init(JobExecutor& executor, const JobExecutorInitParams& params);
bool job_executor_has_active_job(const JobExecutor& executor);
Cirrow_ResponseCode_t job_executor_start_job(JobExecutor& executor, const JobParameters& job,
                                             const JobExecutorSignerParams& signer, FILE* file, uint32_t start_offset);
Cirrow_ResponseCode_t job_executor_yield(JobExecutor& executor);
Cirrow_ResponseCode_t job_executor_cancel_job(JobExecutor& executor);
void job_executor_destroy(JobExecutor& executor);

void job_queue_reset(JobQueue& queue);
Cirrow_ResponseCode_t job_queue_init(JobQueue& queue, const JobQueueCallbacks& callbacks);
Cirrow_ResponseCode_t job_queue_update_signer_credentials(JobQueue& queue, const JobExecutorSignerParams& params);
bool job_queue_has_work(const JobQueue& queue);
const std::map<JobDescriptor, Job>& job_queue_get_job_map(const JobQueue& queue);
Cirrow_ResponseCode_t job_queue_add_job(JobQueue& queue, const JobDescriptor& descriptor, const Job& job);
Cirrow_ResponseCode_t job_queue_remove_job(JobQueue& queue, const JobDescriptor& descriptor);
Cirrow_ResponseCode_t job_queue_yield(JobQueue& queue);
void job_queue_destroy(JobQueue& queue);

} // namespace FileTransfer
} // namespace Cirrow
