#pragma once

// A request from the service to fetch one S3 object into a file: its fields,
// states and JSON form as the device shadow carries them.

#include "agent/core_api.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Cirrow {
namespace FileTransfer {

extern const char BUCKET_NAME_FIELD[];
extern const char OBJECT_KEY_FIELD[];
extern const char E_TAG_FIELD[];
extern const char REGION_FIELD[];
extern const char SIZE_FIELD[];
extern const char TRANSFERRED_BYTES_FIELD[];

enum JobState : uint32_t {
    JOB_PENDING = 0,
    JOB_IN_PROGRESS = 1,
    JOB_COMPLETE = 2,
    JOB_CANCELLED = 3,
    JOB_NONE = 4
};

class JobDescriptor {
public:
    JobDescriptor() = default;
    explicit JobDescriptor(std::string id) : id_(std::move(id)) {}
    JobDescriptor(const JobDescriptor&) = default;
    JobDescriptor(JobDescriptor&&) noexcept = default;
    JobDescriptor& operator=(JobDescriptor other) noexcept
    {
        swap(other);
        return *this;
    }
    static JobDescriptor from_std_string(const std::string& id) { return JobDescriptor(id); }
    std::string to_std_string() const { return id_; }
    void swap(JobDescriptor& other) noexcept { id_.swap(other.id_); }

    bool operator==(const JobDescriptor& other) const { return id_ == other.id_; }
    bool operator!=(const JobDescriptor& other) const { return id_ != other.id_; }
    bool operator<(const JobDescriptor& other) const { return id_ < other.id_; }
    bool operator>(const JobDescriptor& other) const { return id_ > other.id_; }
    bool operator<=(const JobDescriptor& other) const { return id_ <= other.id_; }
    bool operator>=(const JobDescriptor& other) const { return id_ >= other.id_; }

    struct Hash {
        size_t operator()(const JobDescriptor& descriptor) const { return std::hash<std::string>()(descriptor.id_); }
    };

private:
    std::string id_;
};

struct JobParameters {
    std::string bucket_name;
    std::string object_key;
    std::string e_tag;
    std::string region;
    uint32_t size = 0;
    bool operator==(const JobParameters& other) const
    {
        return bucket_name == other.bucket_name && object_key == other.object_key && e_tag == other.e_tag &&
               region == other.region && size == other.size;
    }
    bool operator!=(const JobParameters& other) const { return !(*this == other); }
};

struct JobProgress {
    uint32_t transferred_bytes = 0;
    bool operator==(const JobProgress& other) const { return transferred_bytes == other.transferred_bytes; }
    bool operator!=(const JobProgress& other) const { return !(*this == other); }
};

struct Job {
    JobParameters parameters;
    uint32_t state = JOB_NONE;
    JobProgress progress;
    bool operator==(const Job& other) const
    {
        return parameters == other.parameters && state == other.state && progress == other.progress;
    }
    bool operator!=(const Job& other) const { return !(*this == other); }
};

Cirrow_ResponseCode_t job_from_json(Job* job, const Job& previous, const char* text, size_t length);
Cirrow_ResponseCode_t job_parse_json_document(Job* job, const Job& previous, const char* text, size_t length);
Cirrow_ResponseCode_t job_from_json_value(Job* job, const Job& previous, const rapidjson::Value& value);
Cirrow_ResponseCode_t update_job_progress(Job* job, const JobProgress& progress);
Cirrow_ResponseCode_t cancel_job(Job* job);
void job_json_delta(const Job& job, const Job& previous, rapidjson::Value& out,
                    rapidjson::Document::AllocatorType& allocator);
void job_json_delta(const Job& job, const rapidjson::Value& reported, rapidjson::Value& full, rapidjson::Value& delta,
                    rapidjson::Document::AllocatorType& allocator);

} // namespace FileTransfer
} // namespace Cirrow
