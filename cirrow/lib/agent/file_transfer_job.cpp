#include "agent/file_transfer_job.h"


#include <cstring>

namespace Cirrow {
namespace FileTransfer {

const char BUCKET_NAME_FIELD[] = "bn";
const char OBJECT_KEY_FIELD[] = "ok";
const char E_TAG_FIELD[] = "et";
const char REGION_FIELD[] = "rg";
const char SIZE_FIELD[] = "sz";
const char TRANSFERRED_BYTES_FIELD[] = "by";

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// A string member, or the previous job's value when absent.
Cirrow_ResponseCode_t read_text(const rapidjson::Value& object, const char* name, bool has_previous,
                                const std::string& previous, std::string& out)
{
    auto member = object.FindMember(name);
    if (member == object.MemberEnd()) {
        if (!has_previous) return CIRROW_ERROR_INVALID_ARGUMENT;
        out = previous;
        return CIRROW_SUCCESS;
    }
    if (!member->value.IsString()) return CIRROW_ERROR_INVALID_ARGUMENT;
    out.assign(member->value.GetString(), member->value.GetStringLength());
    return CIRROW_SUCCESS;
}

// Sizes are 32-bit here: a count that does not fit is refused, never cut.
bool read_count(const rapidjson::Value& value, uint32_t& out)
{
    if (!value.IsUint64() || value.GetUint64() > UINT32_MAX) return false;
    out = static_cast<uint32_t>(value.GetUint64());
    return true;
}

void add_text(rapidjson::Value& object, const char* name, const std::string& text, Allocator& allocator)
{
    rapidjson::Value value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
    rapidjson::Value key(name, allocator);
    auto member = object.FindMember(name);
    if (member != object.MemberEnd()) {
        member->value = value;
    } else {
        object.AddMember(key, value, allocator);
    }
}

void add_count(rapidjson::Value& object, const char* name, uint32_t count, Allocator& allocator)
{
    auto member = object.FindMember(name);
    if (member != object.MemberEnd()) {
        member->value.SetUint(count);
    } else {
        object.AddMember(rapidjson::Value(name, allocator), rapidjson::Value(count), allocator);
    }
}

// Which fields differ, in member order bn, ok, et, rg, sz, by.
struct Differences {
    bool bucket = true, key = true, e_tag = true, region = true, size = true, progress = true;
    bool any() const { return bucket || key || e_tag || region || size || progress; }
};

void write_fields(const Job& job, const Differences& which, rapidjson::Value& object, Allocator& allocator)
{
    const JobParameters& p = job.parameters;
    if (which.bucket) add_text(object, BUCKET_NAME_FIELD, p.bucket_name, allocator);
    if (which.key) add_text(object, OBJECT_KEY_FIELD, p.object_key, allocator);
    if (which.e_tag) add_text(object, E_TAG_FIELD, p.e_tag, allocator);
    if (which.region) add_text(object, REGION_FIELD, p.region, allocator);
    if (which.size) add_count(object, SIZE_FIELD, p.size, allocator);
    if (which.progress) add_count(object, TRANSFERRED_BYTES_FIELD, job.progress.transferred_bytes, allocator);
}

void write_all_null(rapidjson::Value& object, Allocator& allocator)
{
    object.SetObject();
    for (const char* name : {BUCKET_NAME_FIELD, OBJECT_KEY_FIELD, E_TAG_FIELD, REGION_FIELD, TRANSFERRED_BYTES_FIELD,
                             SIZE_FIELD}) {
        object.AddMember(rapidjson::Value(name, allocator), rapidjson::Value(), allocator);
    }
}

bool text_differs(const rapidjson::Value& object, const char* name, const std::string& text)
{
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString()) return true;
    return text.size() != member->value.GetStringLength() ||
           std::memcmp(text.data(), member->value.GetString(), text.size()) != 0;
}

bool count_differs(const rapidjson::Value& object, const char* name, uint32_t count)
{
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsUint64()) return true;
    return member->value.GetUint64() != count;
}

bool is_active_state(uint32_t state) { return state <= JOB_COMPLETE; }

} // namespace

Cirrow_ResponseCode_t update_job_progress(Job* job, const JobProgress& progress)
{
    if (job == nullptr) return CIRROW_ERROR_NULL_ARGUMENT;
    if (job->state == JOB_CANCELLED || job->state == JOB_NONE) return CIRROW_ERROR_INVALID_ARGUMENT;
    if (progress.transferred_bytes > job->parameters.size) return CIRROW_ERROR_INVALID_ARGUMENT;
    job->progress = progress;
    job->state = progress.transferred_bytes == job->parameters.size ? JOB_COMPLETE : JOB_IN_PROGRESS;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cancel_job(Job* job)
{
    if (job == nullptr) return CIRROW_ERROR_NULL_ARGUMENT;
    if (job->state == JOB_NONE) return CIRROW_ERROR_INVALID_ARGUMENT;
    job->state = JOB_CANCELLED;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t job_from_json_value(Job* job, const Job& previous, const rapidjson::Value& value)
{
    if (job == nullptr) return CIRROW_ERROR_NULL_ARGUMENT;
    if (!value.IsObject()) return CIRROW_ERROR_INVALID_ARGUMENT;
    if (value.MemberCount() == 0) {
        job->state = JOB_CANCELLED;
        return CIRROW_SUCCESS;
    }
    const bool has_previous = previous.state != JOB_NONE;
    const JobParameters& before = previous.parameters;
    Job next;
    Cirrow_ResponseCode_t rc = read_text(value, BUCKET_NAME_FIELD, has_previous, before.bucket_name,
                                         next.parameters.bucket_name);
    if (rc == CIRROW_SUCCESS)
        rc = read_text(value, OBJECT_KEY_FIELD, has_previous, before.object_key, next.parameters.object_key);
    if (rc == CIRROW_SUCCESS) rc = read_text(value, REGION_FIELD, has_previous, before.region, next.parameters.region);
    if (rc != CIRROW_SUCCESS) return rc;

    auto size = value.FindMember(SIZE_FIELD);
    if (size != value.MemberEnd()) {
        if (!read_count(size->value, next.parameters.size)) return CIRROW_ERROR_INVALID_ARGUMENT;
    } else if (has_previous) {
        next.parameters.size = before.size;
    } else {
        return CIRROW_ERROR_INVALID_ARGUMENT;
    }

    next.state = JOB_PENDING;
    auto transferred = value.FindMember(TRANSFERRED_BYTES_FIELD);
    if (transferred != value.MemberEnd()) {
        JobProgress progress;
        if (!read_count(transferred->value, progress.transferred_bytes)) return CIRROW_ERROR_INVALID_ARGUMENT;
        // A count beyond the size is not applied: the job stays pending from 0.
        update_job_progress(&next, progress);
    }

    auto e_tag = value.FindMember(E_TAG_FIELD);
    if (e_tag != value.MemberEnd()) {
        if (e_tag->value.IsString()) {
            next.parameters.e_tag.assign(e_tag->value.GetString(), e_tag->value.GetStringLength());
        } else if (e_tag->value.IsNull() && next.state == JOB_COMPLETE) {
            next.parameters.e_tag.clear();
        } else {
            return CIRROW_ERROR_INVALID_ARGUMENT;
        }
    } else if (has_previous) {
        next.parameters.e_tag = before.e_tag;
    } else if (next.state != JOB_COMPLETE) {
        return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    *job = next;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t job_parse_json_document(Job* job, const Job& previous, const char* text, size_t length)
{
    if (text == nullptr) return CIRROW_ERROR_NULL_ARGUMENT;
    if (length <= 1) return CIRROW_ERROR_INVALID_ARGUMENT;
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
    }
    const std::string copy(text, length);
    rapidjson::StringStream stream(copy.c_str());
    rapidjson::Document document;
    document.ParseStream<rapidjson::kParseStopWhenDoneFlag>(stream);
    if (document.HasParseError()) return CIRROW_ERROR_INVALID_ARGUMENT;
    for (size_t i = stream.Tell(); i < length; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return CIRROW_ERROR_INVALID_ARGUMENT;
    }
    return job_from_json_value(job, previous, document);
}

Cirrow_ResponseCode_t job_from_json(Job* job, const Job& previous, const char* text, size_t length)
{
    if (text == nullptr || job == nullptr) return CIRROW_ERROR_NULL_ARGUMENT;
    if (job->state != JOB_NONE) return CIRROW_ERROR_INVALID_ARGUMENT;
    return job_parse_json_document(job, previous, text, length);
}

void job_json_delta(const Job& job, const Job& previous, rapidjson::Value& out, Allocator& allocator)
{
    out.SetNull();
    if (is_active_state(job.state)) {
        Differences which;
        if (is_active_state(previous.state)) {
            const JobParameters& a = job.parameters;
            const JobParameters& b = previous.parameters;
            which.bucket = a.bucket_name != b.bucket_name;
            which.key = a.object_key != b.object_key;
            which.e_tag = a.e_tag != b.e_tag;
            which.region = a.region != b.region;
            which.size = a.size != b.size;
            which.progress = job.progress != previous.progress;
        }
        if (!which.any()) return;
        out.SetObject();
        write_fields(job, which, out, allocator);
    } else if (job.state == JOB_CANCELLED) {
        if (previous.state == JOB_CANCELLED) return;
        if (previous.state == JOB_NONE) {
            out.SetObject();
            return;
        }
        write_all_null(out, allocator);
    }
}

void job_json_delta(const Job& job, const rapidjson::Value& reported, rapidjson::Value& full, rapidjson::Value& delta,
                    Allocator& allocator)
{
    full.SetNull();
    delta.SetNull();
    if (is_active_state(job.state)) {
        if (!reported.IsObject()) {
            full.SetObject();
            delta.SetObject();
            write_fields(job, Differences(), full, allocator);
            write_fields(job, Differences(), delta, allocator);
            return;
        }
        full.CopyFrom(reported, allocator);
        const JobParameters& p = job.parameters;
        Differences which;
        which.bucket = text_differs(reported, BUCKET_NAME_FIELD, p.bucket_name);
        which.key = text_differs(reported, OBJECT_KEY_FIELD, p.object_key);
        which.e_tag = text_differs(reported, E_TAG_FIELD, p.e_tag);
        which.region = text_differs(reported, REGION_FIELD, p.region);
        which.size = count_differs(reported, SIZE_FIELD, p.size);
        which.progress = count_differs(reported, TRANSFERRED_BYTES_FIELD, job.progress.transferred_bytes);
        if (!which.any()) return;
        delta.SetObject();
        write_fields(job, which, full, allocator);
        write_fields(job, which, delta, allocator);
    } else if (job.state == JOB_CANCELLED) {
        full.SetObject();
        if (!reported.IsObject()) {
            delta.SetObject();
        } else if (reported.MemberCount() > 0) {
            write_all_null(delta, allocator);
        }
    }
}

} // namespace FileTransfer
} // namespace Cirrow
