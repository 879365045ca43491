#include "agent/client.h"

namespace Cirrow {

namespace {

FILE* open_file(const FileTransfer::JobDescriptor& descriptor, const FileTransfer::Job& job, void* context)
{
    auto* client = static_cast<Client*>(context);
    const std::string id = descriptor.to_std_string();
    if (job.progress.transferred_bytes == 0) {
        if (!client->callbacks.open_transfer_file)
            return nullptr;
        return client->callbacks.open_transfer_file(id.c_str(), job.parameters.size, client->user_data);
    }
    if (!client->callbacks.reopen_transfer_file)
        return nullptr;
    return client->callbacks.reopen_transfer_file(id.c_str(), client->user_data);
}

void job_progress(const FileTransfer::JobDescriptor& descriptor, const FileTransfer::Job& job, FILE* file,
                  void* context)
{
    auto* client = static_cast<Client*>(context);
    if (client->callbacks.transfer_progress)
        client->callbacks.transfer_progress(file, client->user_data);
    FileTransfer::ft_shadow_publisher_update(client->ft_publisher, FileTransfer::job_queue_get_job_map(client->job_queue));
    if (job.state == FileTransfer::JOB_COMPLETE && client->callbacks.transfer_file_complete)
        client->callbacks.transfer_file_complete(descriptor.to_std_string().c_str(), file, client->user_data);
}

void job_failed(Cirrow_ResponseCode_t code, const FileTransfer::JobDescriptor& descriptor, const FileTransfer::Job&,
                FILE* file, void* context)
{
    auto* client = static_cast<Client*>(context);
    FileTransfer::ft_shadow_publisher_update(client->ft_publisher, FileTransfer::job_queue_get_job_map(client->job_queue));
    if (client->callbacks.transfer_job_finished)
        client->callbacks.transfer_job_finished(descriptor.to_std_string().c_str(), file, code, client->user_data);
}

} // namespace

FileTransfer::JobQueueCallbacks client_job_queue_callbacks(Client* client)
{
    FileTransfer::JobQueueCallbacks callbacks;
    callbacks.open_file = open_file;
    callbacks.job_progress = job_progress;
    callbacks.job_failed = job_failed;
    callbacks.callback_context = client;
    return callbacks;
}

const FileTransfer::JobMap* client_ft_current_map(void* context)
{
    return &FileTransfer::ft_shadow_publisher_current_map(static_cast<Client*>(context)->ft_publisher);
}

void client_job_processor_callback(const FileTransfer::JobMap& jobs, void* context)
{
    using namespace FileTransfer;
    auto* client = static_cast<Client*>(context);
    JobMap result;
    for (const auto& entry : jobs) {
        const Job& job = entry.second;
        const JobMap& queued = job_queue_get_job_map(client->job_queue);
        auto known = queued.find(entry.first);
        if (known == queued.end() || known->second.parameters != job.parameters) {
            if (known != queued.end())
                job_queue_remove_job(client->job_queue, entry.first);
            if (job.state == JOB_PENDING || job.state == JOB_IN_PROGRESS) {
                job_queue_add_job(client->job_queue, entry.first, job);
                result[entry.first] = job;
            }
        }
        if (job.state == JOB_COMPLETE)
            result[entry.first] = job;
    }
    ft_shadow_publisher_update(client->ft_publisher, result);
}

void client_fetch_file_transfer_jobs(Client* client, const char* document)
{
    if (!document)
        return;
    FileTransfer::fetch_shadow_file_transfer_jobs(document, FileTransfer::parse_ft_json_object,
                                                  client_job_processor_callback, client);
}

} // namespace Cirrow
