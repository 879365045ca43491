// File-transfer jobs: their JSON form, and the queue downloading them into
// the engine's files from a signature-checking S3 peer behind TLS.

#include "agent/file_transfer_job.h"
#include "agent/file_transfer_queue.h"

#include "core/http_date.h"
#include "s3_peer.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Cirrow::FileTransfer;

namespace {

std::string toJson(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

Job parsed(const std::string& text, Cirrow_ResponseCode_t* rc = nullptr, const Job& previous = Job())
{
    Job job;
    Cirrow_ResponseCode_t result = job_from_json(&job, previous, text.data(), text.size());
    if (rc != nullptr) *rc = result;
    return job;
}

TEST(FileTransferJob, ParsesFromJson)
{
    struct Case {
        const char* text;
        Cirrow_ResponseCode_t code;
        uint32_t state;
        uint32_t progress;
    } cases[] = {
        {"{}", CIRROW_SUCCESS, JOB_CANCELLED, 0},
        {"[]", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {"\"job\"", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {"{", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {"{} {}", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {"\xEF\xBB\xBF{}\n ", CIRROW_SUCCESS, JOB_CANCELLED, 0},
        {R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":5})", CIRROW_SUCCESS, JOB_PENDING, 0},
        {R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":5,"by":3})", CIRROW_SUCCESS, JOB_IN_PROGRESS, 3},
        {R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":5,"by":5})", CIRROW_SUCCESS, JOB_COMPLETE, 5},
        {R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":5,"by":10})", CIRROW_SUCCESS, JOB_PENDING, 0},
        {R"({"bn":"b","ok":"k","rg":"r","sz":5,"by":3})", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {R"({"bn":"b","ok":"k","rg":"r","sz":5,"by":5})", CIRROW_SUCCESS, JOB_COMPLETE, 5},
        {R"({"bn":"b","ok":"k","et":null,"rg":"r","sz":5})", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {R"({"bn":"b","ok":"k","et":null,"rg":"r","sz":5,"by":5})", CIRROW_SUCCESS, JOB_COMPLETE, 5},
        {R"({"bn":"b","ok":"k","et":7,"rg":"r","sz":5})", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":-1})", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":1.5})", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":4294967296})", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":5,"by":-2})", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {R"({"bn":1,"ok":"k","et":"e","rg":"r","sz":5})", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {R"({"ok":"k","et":"e","rg":"r","sz":5})", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
        {R"({"bn":"b","ok":"k","et":"e","rg":"r"})", CIRROW_ERROR_INVALID_ARGUMENT, JOB_NONE, 0},
    };
    for (const Case& c : cases) {
        Cirrow_ResponseCode_t rc;
        Job job = parsed(c.text, &rc);
        EXPECT_EQ(rc, c.code) << c.text;
        EXPECT_EQ(job.state, c.state) << c.text;
        EXPECT_EQ(job.progress.transferred_bytes, c.progress) << c.text;
    }
    Job job = parsed(R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":5})");
    EXPECT_EQ(job.parameters, (JobParameters{"b", "k", "e", "r", 5}));
    EXPECT_EQ(job_from_json(&job, Job(), "{}", 2), CIRROW_ERROR_INVALID_ARGUMENT);
    Job fresh;
    EXPECT_EQ(job_from_json(&fresh, Job(), nullptr, 2), CIRROW_ERROR_NULL_ARGUMENT);
}

TEST(FileTransferJob, MissingMembersComeFromThePreviousJob)
{
    const Job previous = parsed(R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2})");
    Cirrow_ResponseCode_t rc;
    Job next = parsed(R"({"by":4})", &rc, previous);
    EXPECT_EQ(rc, CIRROW_SUCCESS);
    EXPECT_EQ(next.parameters, previous.parameters);
    EXPECT_EQ(next.state, JOB_IN_PROGRESS);
    EXPECT_EQ(next.progress.transferred_bytes, 4u);
    next = parsed(R"({"et":"other"})", &rc, previous);
    EXPECT_EQ(next.parameters.e_tag, "other");
    EXPECT_EQ(next.state, JOB_PENDING);
    EXPECT_EQ(next.progress.transferred_bytes, 0u);
}

TEST(FileTransferJob, ProgressAndCancellation)
{
    Job job = parsed(R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":5})");
    EXPECT_EQ(update_job_progress(&job, JobProgress{6}), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(update_job_progress(&job, JobProgress{2}), CIRROW_SUCCESS);
    EXPECT_EQ(job.state, JOB_IN_PROGRESS);
    EXPECT_EQ(update_job_progress(&job, JobProgress{5}), CIRROW_SUCCESS);
    EXPECT_EQ(job.state, JOB_COMPLETE);
    EXPECT_EQ(cancel_job(&job), CIRROW_SUCCESS);
    EXPECT_EQ(update_job_progress(&job, JobProgress{1}), CIRROW_ERROR_INVALID_ARGUMENT);
    Job none;
    EXPECT_EQ(cancel_job(&none), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(update_job_progress(&none, JobProgress{0}), CIRROW_ERROR_INVALID_ARGUMENT);
}

TEST(FileTransferJob, DeltaAgainstThePreviousJob)
{
    const Job base = parsed(R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2})");
    Job moved = base;
    update_job_progress(&moved, JobProgress{5});
    Job cancelled = base;
    cancel_job(&cancelled);
    Job cancelledBefore = cancelled;
    struct Case {
        const char* name;
        Job job;
        Job previous;
        const char* json;
    } cases[] = {
        {"new job", base, Job(), R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2})"},
        {"after a cancelled one", base, cancelled, R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2})"},
        {"unchanged", base, base, "null"},
        {"progress", moved, base, R"({"by":5})"},
        {"cancelled", cancelled, base, R"({"bn":null,"ok":null,"et":null,"rg":null,"by":null,"sz":null})"},
        {"cancelled, never reported", cancelled, Job(), "{}"},
        {"cancelled twice", cancelled, cancelledBefore, "null"},
        {"no job", Job(), base, "null"},
    };
    for (const Case& c : cases) {
        rapidjson::Document document;
        rapidjson::Value out;
        job_json_delta(c.job, c.previous, out, document.GetAllocator());
        EXPECT_EQ(toJson(out), c.json) << c.name;
    }
}

TEST(FileTransferJob, DeltaAgainstAReportedObject)
{
    const Job base = parsed(R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2})");
    Job cancelled = base;
    cancel_job(&cancelled);
    struct Case {
        const char* name;
        Job job;
        const char* reported;
        const char* full;
        const char* delta;
    } cases[] = {
        {"same", base, R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2,"x":1})",
         R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2,"x":1})", "null"},
        {"progress differs", base, R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":1})",
         R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2})", R"({"by":2})"},
        {"wrong type counts as different", base, R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":"9","by":2})",
         R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2})", R"({"sz":9})"},
        {"not an object", base, "[]", R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2})",
         R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":2})"},
        {"cancelled, reported", cancelled, R"({"bn":"b"})", "{}",
         R"({"bn":null,"ok":null,"et":null,"rg":null,"by":null,"sz":null})"},
        {"cancelled, already empty", cancelled, "{}", "{}", "null"},
        {"cancelled, nothing reported", cancelled, "null", "{}", "{}"},
    };
    for (const Case& c : cases) {
        rapidjson::Document reported;
        reported.Parse(c.reported);
        rapidjson::Document document;
        rapidjson::Value full, delta;
        job_json_delta(c.job, reported, full, delta, document.GetAllocator());
        EXPECT_EQ(toJson(full), c.full) << c.name;
        EXPECT_EQ(toJson(delta), c.delta) << c.name;
    }
}

TEST(FileTransferQueue, RefusesJobsThatCannotBeQueued)
{
    JobQueue queue;
    ASSERT_EQ(job_queue_init(queue, JobQueueCallbacks()), CIRROW_SUCCESS);
    const Job pending = parsed(R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9})");
    const Job complete = parsed(R"({"bn":"b","ok":"k","et":"e","rg":"r","sz":9,"by":9})");
    EXPECT_EQ(job_queue_add_job(queue, JobDescriptor("a"), pending), CIRROW_SUCCESS);
    EXPECT_EQ(job_queue_add_job(queue, JobDescriptor("a"), pending), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(job_queue_add_job(queue, JobDescriptor("c"), complete), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(job_queue_get_job_map(queue).size(), 1u);
    EXPECT_EQ(job_queue_remove_job(queue, JobDescriptor("x")), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(job_queue_remove_job(queue, JobDescriptor("a")), CIRROW_SUCCESS);
    EXPECT_FALSE(job_queue_has_work(queue));
    EXPECT_EQ(job_queue_yield(queue), CIRROW_FILE_TRANSFER_NOTHING_TO_DO);
    job_queue_destroy(queue);
}

std::string randomBytes(size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(generator());
    return bytes;
}

// What the engine would do with its callbacks: files in a folder, a record of calls.
struct Engine {
    peers::TempDir dir;
    std::string mode = "r+b";
    int opened = 0;
    std::vector<uint32_t> progress;
    std::vector<std::pair<std::string, Cirrow_ResponseCode_t>> failures;
    std::vector<std::string> completed;
    std::vector<FILE*> files;
    std::function<void()> onProgress;

    ~Engine()
    {
        for (FILE* f : files) std::fclose(f);
    }
    std::string path(const JobDescriptor& d) const { return dir.file(d.to_std_string()); }

    static FILE* open(const JobDescriptor& d, const Job&, void* context)
    {
        auto* engine = static_cast<Engine*>(context);
        engine->opened++;
        if (engine->mode.empty()) return nullptr;
        FILE* f = std::fopen(engine->path(d).c_str(), engine->mode.c_str());
        if (f == nullptr) f = std::fopen(engine->path(d).c_str(), "w+b");
        if (f != nullptr) engine->files.push_back(f);
        return f;
    }
    static void onJobProgress(const JobDescriptor& d, const Job& job, FILE* file, void* context)
    {
        auto* engine = static_cast<Engine*>(context);
        engine->progress.push_back(job.progress.transferred_bytes);
        if (job.state == JOB_COMPLETE) {
            std::fflush(file);
            engine->completed.push_back(d.to_std_string());
        }
        if (engine->onProgress) engine->onProgress();
    }
    static void onJobFailed(Cirrow_ResponseCode_t code, const JobDescriptor& d, const Job& job, FILE*, void* context)
    {
        EXPECT_EQ(job.state, JOB_CANCELLED);
        static_cast<Engine*>(context)->failures.emplace_back(d.to_std_string(), code);
    }
    JobQueueCallbacks callbacks() { return JobQueueCallbacks{open, onJobProgress, onJobFailed, this}; }
};

class FileTransferDownloads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer = new peers::S3Peer(); }
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override
    {
        cirrow_set_global_time_offset(0);
        ASSERT_EQ(job_queue_init(queue, engine.callbacks()), CIRROW_SUCCESS);
        job_queue_update_signer_credentials(
            queue, JobExecutorSignerParams{peers::S3_TEST_SIGNER_HOST, peers::S3_TEST_IDENTITY,
                                           peers::S3_TEST_FINGERPRINT});
    }
    void TearDown() override { job_queue_destroy(queue); }

    // Stores the object and returns the job the service would send for it.
    Job jobFor(const std::string& key, const std::string& bytes, const std::string& extra = std::string())
    {
        std::string etag = peers::jsonString(peer->put(key, bytes), "etag");
        etag = etag.substr(1, etag.size() - 2);
        const std::string json = R"({"bn":")" + std::string(peers::S3_TEST_BUCKET) + R"(","ok":")" + key +
                                 R"(","et":")" + etag + R"(","rg":")" + peers::S3_TEST_REGION +
                                 R"(","sz":)" + std::to_string(bytes.size()) + extra + "}";
        Cirrow_ResponseCode_t rc;
        Job job = parsed(json, &rc);
        EXPECT_EQ(rc, CIRROW_SUCCESS) << json;
        return job;
    }
    bool drain(int seconds = 30)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (job_queue_has_work(queue)) {
            if (std::chrono::steady_clock::now() > end) return false;
            job_queue_yield(queue);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static peers::S3Peer* peer;
    Engine engine;
    JobQueue queue;
};

peers::S3Peer* FileTransferDownloads::peer = nullptr;

TEST_F(FileTransferDownloads, DownloadsIntoTheEnginesFile)
{
    const std::string data = randomBytes(3000000, 1);
    ASSERT_EQ(job_queue_add_job(queue, JobDescriptor("one"), jobFor("objects/one.bin", data)), CIRROW_SUCCESS);
    ASSERT_TRUE(drain()) << peer->log();
    EXPECT_TRUE(engine.failures.empty());
    EXPECT_EQ(engine.completed, std::vector<std::string>({"one"}));
    EXPECT_EQ(engine.progress, std::vector<uint32_t>({1310720u, 2621440u, 3000000u}));
    EXPECT_EQ(peers::readFile(engine.path(JobDescriptor("one"))), data);
    EXPECT_TRUE(job_queue_get_job_map(queue).empty());
}

TEST_F(FileTransferDownloads, ResumesFromTheStoredProgressAndTheFileLength)
{
    const std::string data = randomBytes(50000, 2);
    struct Case {
        const char* name;
        std::string existing;
        uint32_t by;
        Cirrow_ResponseCode_t failure;
    } cases[] = {
        {"file holds the progress", data.substr(0, 20000), 20000, CIRROW_SUCCESS},
        {"file holds more than the progress", data.substr(0, 10000) + std::string(30000, 'x'), 10000,
         CIRROW_SUCCESS},
        {"file shorter than the progress", data.substr(0, 100), 20000, CIRROW_ERROR},
        {"file longer than the object", data + "tail", 0, CIRROW_ERROR},
    };
    int n = 0;
    for (const Case& c : cases) {
        engine.failures.clear();
        engine.completed.clear();
        const std::string id = "resume" + std::to_string(n++);
        peers::writeFile(engine.path(JobDescriptor(id)), c.existing);
        Job job = jobFor(id, data, ",\"by\":" + std::to_string(c.by));
        ASSERT_EQ(job_queue_add_job(queue, JobDescriptor(id), job), CIRROW_SUCCESS) << c.name;
        ASSERT_TRUE(drain()) << c.name;
        if (c.failure == CIRROW_SUCCESS) {
            EXPECT_TRUE(engine.failures.empty()) << c.name;
            EXPECT_EQ(peers::readFile(engine.path(JobDescriptor(id))), data) << c.name;
        } else {
            ASSERT_EQ(engine.failures.size(), 1u) << c.name;
            EXPECT_EQ(engine.failures[0].second, c.failure) << c.name;
        }
    }
}

TEST_F(FileTransferDownloads, FailuresEndTheJobWithTheirCode)
{
    const std::string data = randomBytes(4000, 3);
    Job changed = jobFor("changed", data);
    changed.parameters.e_tag = "0123456789abcdef0123456789abcdef";
    Job larger = jobFor("larger", data);
    larger.parameters.size = 5000;
    struct Case {
        const char* name;
        Job job;
        std::string mode;
        Cirrow_ResponseCode_t code;
    } cases[] = {
        {"no file", jobFor("nofile", data), "", CIRROW_ERROR_NULL_ARGUMENT},
        {"read-only file", jobFor("readonly", data), "rb", CIRROW_FILE_TRANSFER_WRITE_FAILED},
        {"other ETag", changed, "r+b", CIRROW_S3_DOWNLOAD_ETAG_MISMATCH},
        {"object shorter than the job says", larger, "r+b", CIRROW_ERROR},
    };
    int n = 0;
    for (const Case& c : cases) {
        engine.failures.clear();
        engine.mode = c.mode;
        const std::string id = "fail" + std::to_string(n++);
        peers::writeFile(engine.path(JobDescriptor(id)), "");
        ASSERT_EQ(job_queue_add_job(queue, JobDescriptor(id), c.job), CIRROW_SUCCESS) << c.name;
        ASSERT_TRUE(drain()) << c.name;
        ASSERT_EQ(engine.failures.size(), 1u) << c.name;
        EXPECT_EQ(engine.failures[0], std::make_pair(id, c.code)) << c.name;
        EXPECT_TRUE(engine.completed.empty()) << c.name;
    }
}

TEST_F(FileTransferDownloads, RemovingAnotherJobRestartsTheActiveOneFromItsProgress)
{
    const std::string data = randomBytes(3000000, 4);
    ASSERT_EQ(job_queue_add_job(queue, JobDescriptor("first"), jobFor("first", data)), CIRROW_SUCCESS);
    ASSERT_EQ(job_queue_add_job(queue, JobDescriptor("second"), jobFor("second", "abc")), CIRROW_SUCCESS);
    // The engine drops the second job between pumps while the first downloads.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (engine.progress.empty() && std::chrono::steady_clock::now() < end) job_queue_yield(queue);
    ASSERT_EQ(engine.progress.size(), 1u);
    EXPECT_EQ(job_queue_remove_job(queue, JobDescriptor("second")), CIRROW_SUCCESS);
    EXPECT_FALSE(job_executor_has_active_job(queue.executor));
    ASSERT_TRUE(drain());
    EXPECT_EQ(engine.opened, 2);
    EXPECT_EQ(engine.completed, std::vector<std::string>({"first"}));
    EXPECT_EQ(peers::readFile(engine.path(JobDescriptor("first"))), data);
    EXPECT_TRUE(engine.failures.empty());
}

} // namespace
