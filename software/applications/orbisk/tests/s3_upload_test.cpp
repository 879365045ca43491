/*
 * Uploads files through the real S3 client to the test peer and judges each upload from three
 * sides: the signals of its handle, the requests in the peer's log, and the object in the store. A
 * case writes its content, empties the log, sets the scripted answers, uploads, and only then
 * reads the log. Log and script outlive a case within a test, so each case has to reset what it
 * counts or relies on. The first test needs no peer, as it checks only the texts that the client
 * writes and reads.
 */
#include "orbisk/cloud/aws/s3_request_executor.h"
#include "orbisk/cloud/aws/s3_transfer_executor.h"
#include "orbisk/cloud/aws/sigv4_signer.h"

#include "tarnix_core/settings/versioned_settings.h"

#include "cloud_test_support.h"
#include "s3_test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace CloudTest;

namespace {

// How one upload ended, and what it reported on the way.
struct UploadOutcome
{
    // Counters and not flags, so that a final signal sent twice shows as 2 and fails the
    // comparison with 1.
    int finished = 0;
    int failed = 0;
    // Stays -1 when no progress was reported at all, which a reported 0 would not show.
    qint64 lastProgress = -1;
    qint64 lastTotal = -1;
    bool ended() const { return finished + failed > 0; }
};

// Runs the event loop until the upload ends, then frees the handle, so the caller must not use it
// afterwards. The handle must not have ended before the call: a final signal sent before these
// connections would be missed, and the wait would run its full two minutes.
UploadOutcome watchUpload(TarnixS3::UploadHandle *handle)
{
    // The lambdas share ownership of the outcome, because the handle and its connections live on
    // after this function returns, until deleteLater() takes effect.
    auto outcome = std::make_shared<UploadOutcome>();
    QObject::connect(handle, &TarnixS3::UploadHandle::progress, [outcome](qint64 sent, qint64 total) {
        outcome->lastProgress = sent;
        outcome->lastTotal = total;
    });
    QObject::connect(handle, &TarnixS3::UploadHandle::finished, [outcome] { ++outcome->finished; });
    QObject::connect(handle, &TarnixS3::UploadHandle::failed, [outcome] { ++outcome->failed; });
    EXPECT_TRUE(waitFor([&] { return outcome->ended(); }, 120000)) << "the upload never ended";
    // A second final signal would come late; give it the chance.
    settle(300);
    handle->deleteLater();
    return *outcome;
}

struct Uploader
{
    // Declared before the executor and so destroyed after it, as the executor works with a pointer
    // to it.
    QNetworkAccessManager network;
    // The executor owns the factory. This plain pointer lets a test switch refuse on and off, and
    // is valid as long as the executor lives.
    S3Test::SecretSignerFactory *factory = new S3Test::SecretSignerFactory;
    TarnixS3::TransferExecutor executor{std::unique_ptr<TarnixAws::SigV4SignerFactory>(factory), &network, nullptr,
                                        std::make_unique<S3Test::QuickBackoff>()};

    UploadOutcome upload(const QString &key, QIODevice *device, bool cancelAtOnce = false)
    {
        TarnixS3::UploadHandle *handle =
            executor.upload({QStringLiteral("eu-west-2"), QString::fromLatin1(S3Test::BUCKET), key}, device);
        // The event loop has not run since the upload began, so the cancel comes before any answer
        // can be handled.
        if (cancelAtOnce)
            handle->cancel();
        return watchUpload(handle);
    }
};

} // namespace

TEST(S3Requests, UrlsBodiesAndRepliesAreWrittenAndReadAsS3Does)
{
    // No S3Peers is made in this test to set the domain, so the test sets it itself.
    VersionedSettings::instance().setValue(TarnixS3::PublicDomainKey, QStringLiteral("aws.test"));
    // The slashes of the key stay as path separators, while the space, the plus and each UTF-8
    // byte of the accented letter are percent-encoded. A bare plus could be read as a space by the
    // receiver.
    const QUrl url = TarnixS3::objectUrl("eu-west-2", "uploads", QString::fromUtf8("sites/site 1/caf\xC3\xA9+x.tpc"));
    EXPECT_EQ(url.host(), QStringLiteral("uploads.s3-eu-west-2.aws.test"));
    EXPECT_EQ(url.toEncoded(), QByteArray("https://uploads.s3-eu-west-2.aws.test/sites/site%201/caf%C3%A9%2Bx.tpc"));

    // Ascending part numbers whatever the order given; quotes escaped.
    EXPECT_EQ(TarnixS3::completeMultipartUploadBody({{10, "\"ten\""}, {2, "\"two\""}, {1, "a<b&c"}}),
              QByteArray("<CompleteMultipartUpload>"
                         "<Part><PartNumber>1</PartNumber><ETag>a&lt;b&amp;c</ETag></Part>"
                         "<Part><PartNumber>2</PartNumber><ETag>&quot;two&quot;</ETag></Part>"
                         "<Part><PartNumber>10</PartNumber><ETag>&quot;ten&quot;</ETag></Part>"
                         "</CompleteMultipartUpload>"));

    // Only a Code directly below an Error root counts: the nested "x" does not replace SlowDown,
    // and a SlowDown under another root is ignored. A text cut inside the code gives no code at
    // all, not the piece "SlowDo". This matters because the client decides by the code whether to
    // retry.
    const struct
    {
        const char *body;
        const char *code;
        const char *message;
    } errors[] = {
        {"<?xml version=\"1.0\"?><Error><Code>SlowDown</Code><Extra><Code>x</Code></Extra><Message>Please</Message>"
         "<RequestId>r1</RequestId></Error>",
         "SlowDown", "Please"},
        {"<Error><Message>no code</Message></Error>", "", "no code"},
        {"<Other><Code>SlowDown</Code></Other>", "", ""},
        {"not xml at all", "", ""},
        {"<Error><Code>SlowDo", "", ""},
        {"", "", ""},
    };
    for (const auto &e : errors) {
        const TarnixS3::S3Error error = TarnixS3::parseS3Error(e.body);
        EXPECT_EQ(error.code, QByteArray(e.code)) << e.body;
        EXPECT_EQ(error.message, QByteArray(e.message)) << e.body;
    }

    // An id counts only when it is complete and stands in the expected root element. The cut text
    // must not give "cut", or the client would send parts to an upload that does not exist.
    const struct
    {
        const char *body;
        const char *uploadId;
    } initiates[] = {
        {"<InitiateMultipartUploadResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Bucket>b</Bucket>"
         "<Key>k</Key><UploadId>VXBsb2Fk/x</UploadId></InitiateMultipartUploadResult>",
         "VXBsb2Fk/x"},
        {"<InitiateMultipartUploadResult><Bucket>b</Bucket></InitiateMultipartUploadResult>", ""},
        {"<Error><UploadId>u</UploadId></Error>", ""},
        {"<InitiateMultipartUploadResult><UploadId>cut", ""},
        {"{}", ""},
    };
    for (const auto &i : initiates)
        EXPECT_EQ(TarnixS3::readUploadId(i.body), QString::fromLatin1(i.uploadId)) << i.body;
}

TEST(S3Upload, ObjectsOfEverySizeReachTheBucketByteForByte)
{
    if (!enterNamespace({S3Test::bucketHost()}))
        return;
    S3Test::S3Peers peers;
    ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
    Uploader uploader;
    // Each size comes with its expected number of part requests, 0 standing for one plain PUT.
    // Parts hold 5 MiB: 5242880 bytes still go in a single PUT, one byte more makes two parts, 12
    // MiB make 5 + 5 + 2, and 40 MiB make eight.
    const std::vector<std::pair<qint64, int>> sizes = {
        {0, 0}, {1, 0}, {5242880, 0}, {5242881, 2}, {12 * 1048576, 3}, {40 * 1048576, 8}};
    for (const auto &size : sizes) {
        const QString key = QStringLiteral("projects/site 1/size-%1.tpc").arg(size.first);
        QFile file(peers.writeContent(QStringLiteral("content-%1").arg(size.first), size.first));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        peers.clearLog();
        // The first parts are held a moment, so that every part the client
        // starts at once is seen running at once.
        QJsonArray hold;
        // The condition on the count leaves the script empty for the other sizes. The ampersand
        // after the number ends it, so that the entry for part 1 would not also match part 10.
        for (int part = 1; size.second == 8 && part <= 6; ++part)
            hold.append(QJsonObject{{"method", "PUT"}, {"query", QStringLiteral("partNumber=%1&").arg(part)},
                                    {"times", 1}, {"pass", true}, {"delay", 3000}});
        peers.script(hold);
        const UploadOutcome outcome = uploader.upload(key, &file);
        EXPECT_EQ(outcome.finished, 1) << size.first << "\n" << peers.log().join('\n').toStdString();
        EXPECT_EQ(outcome.failed, 0) << size.first;
        // An empty object has no bytes to report progress on.
        if (size.first > 0) {
            EXPECT_EQ(outcome.lastProgress, size.first);
            EXPECT_EQ(outcome.lastTotal, size.first);
        }
        EXPECT_TRUE(peers.storedEquals(key, file.fileName())) << size.first;
        // Counts part requests that were answered with 200. A plain PUT has no partNumber in its
        // query and is left out, which gives the 0 of the table.
        const QStringList parts = peers.log().filter(QRegularExpression("^PUT .*partNumber=\\d+.* 200$"));
        EXPECT_EQ(parts.size(), size.second) << size.first;
        if (size.second == 0) {
            // Exactly one signed PUT: the object went in whole and at the first attempt.
            EXPECT_EQ(peers.log().filter(QRegularExpression("^PUT .* signed 200$")).size(), 1);
        }
        if (size.second == 8) {
            // Eight parts are more than may run at once, so the limit of six becomes visible; with
            // fewer parts than that the check would prove nothing.
            EXPECT_EQ(peers.maxPartsInFlight(), 6) << "six parts run side by side, no more";
        }
        if (size.second > 0) {
            // The POST with "?uploads" starts the multipart upload and the one with "?uploadId="
            // completes it. Each may be seen only once, so a needless retry fails here too.
            EXPECT_EQ(peers.log().filter(QRegularExpression("^POST .*\\?uploads .* signed 200$")).size(), 1);
            EXPECT_EQ(peers.log().filter(QRegularExpression("^POST .*\\?uploadId=.* signed 200$")).size(), 1);
        }
    }
    EXPECT_EQ(peers.log().filter(" refused").size(), 0);
}

TEST(S3Upload, FailuresAndRetriesEndInOneFinalSignal)
{
    if (!enterNamespace({S3Test::bucketHost()}))
        return;
    S3Test::S3Peers peers;
    ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
    Uploader uploader;
    // Builds a script entry that answers the given number of matching requests with an S3 error.
    const auto error = [](const char *method, const char *query, int times, int status, const char *code) {
        return QJsonObject{{"method", method}, {"query", query}, {"times", times}, {"status", status}, {"code", code}};
    };
    // Lets the request for this part through to the store, but only once part 2 has been seen.
    const auto heldBack = [](int part) {
        return QJsonObject{{"method", "PUT"}, {"query", QStringLiteral("partNumber=%1&").arg(part)}, {"times", 1},
                           {"pass", true}, {"waitFor", "partNumber=2&"}};
    };
    struct Scenario
    {
        const char *name;
        qint64 size;
        QJsonArray script;
        bool succeeds;
        // Log lines of the request that must be seen this often.
        const char *counted;
        int count;
    };
    // QuickBackoff allows 10 retries, so eleven SlowDown answers use up the first attempt and all
    // retries, 11 PUTs in total; two of them leave room for a third PUT that succeeds. The code
    // decides on a retry, not the status: a 503 without a readable code is tried once. An answer
    // to the completing POST can be 200 and still carry an error, so its body decides:
    // InternalError ends the upload, SlowDown repeats the POST. Where "partNumber=" must be seen 0
    // times, the upload stops before its first part.
    const std::vector<Scenario> scenarios = {
        {"slow-down-eleven-times", 1000, {error("PUT", "", 11, 503, "SlowDown")}, false, "^PUT ", 11},
        {"slow-down-twice", 1000, {error("PUT", "", 2, 503, "SlowDown")}, true, "^PUT ", 3},
        {"service-unavailable", 1000, {error("PUT", "", 1, 503, "ServiceUnavailable")}, true, "^PUT ", 2},
        {"access-denied", 1000, {error("PUT", "", 1, 403, "AccessDenied")}, false, "^PUT ", 1},
        {"not-xml", 1000, {QJsonObject{{"method", "PUT"}, {"times", 1}, {"status", 500}, {"body", "oops <"}}}, false,
         "^PUT ", 1},
        {"error-without-code", 1000,
         {QJsonObject{{"method", "PUT"}, {"times", 1}, {"status", 503}, {"body", "<Error><Message>m</Message></Error>"}}},
         false, "^PUT ", 1},
        {"truncated-error", 1000,
         {QJsonObject{{"method", "PUT"}, {"times", 1}, {"status", 503}, {"body", "<Error><Code>SlowDo"}}}, false, "^PUT ",
         1},
        // The other parts are held back until part 2 has failed, so that it
        // fails while they run.
        {"part-fails", 40 * 1048576,
         {error("PUT", "partNumber=2&", 1, 403, "AccessDenied"), heldBack(1), heldBack(3), heldBack(4), heldBack(5),
          heldBack(6)},
         false, " abort$", 1},
        {"initiate-without-id", 12 * 1048576,
         {QJsonObject{{"method", "POST"},
                      {"query", "?uploads"},
                      {"times", 1},
                      {"body", "<InitiateMultipartUploadResult><Bucket>uploads</Bucket></InitiateMultipartUploadResult>"}}},
         false, "partNumber=", 0},
        {"complete-answers-an-error", 12 * 1048576,
         {QJsonObject{{"method", "POST"}, {"query", "?uploadId="}, {"times", 1}, {"status", 200}, {"code", "InternalError"}}},
         false, "^POST .*\\?uploadId=", 1},
        {"complete-slowed-down", 12 * 1048576,
         {QJsonObject{{"method", "POST"}, {"query", "?uploadId="}, {"times", 1}, {"status", 200}, {"code", "SlowDown"}}},
         true, "^POST .*\\?uploadId=", 2},
        // A redirect is no stored object, whatever Qt makes of it.
        {"redirected", 1000,
         {QJsonObject{{"method", "PUT"},
                      {"times", 1},
                      {"status", 307},
                      {"headers", QJsonObject{{"location", "https://uploads.s3-eu-west-1.aws.test/faults/redirected.tpc"}}}}},
         false, "^PUT ", 1},
        {"initiate-redirected", 12 * 1048576,
         {QJsonObject{{"method", "POST"}, {"query", "?uploads"}, {"times", 1}, {"status", 301}, {"code", "PermanentRedirect"}}},
         false, "partNumber=", 0},
        {"complete-redirected", 12 * 1048576,
         {QJsonObject{{"method", "POST"}, {"query", "?uploadId="}, {"times", 1}, {"status", 307}, {"body", ""}}}, false,
         "^POST .*\\?uploadId=", 1},
        {"answer-cut", 1000, {QJsonObject{{"method", "PUT"}, {"times", 1}, {"status", 200}, {"body", "<Ok>stored</Ok>"}, {"cut", true}}},
         false, "^PUT ", 1},
        {"initiate-answer-cut", 12 * 1048576,
         {QJsonObject{{"method", "POST"},
                      {"query", "?uploads"},
                      {"times", 1},
                      {"body", "<InitiateMultipartUploadResult><UploadId>u-1</UploadId></InitiateMultipartUploadResult>"},
                      {"cut", true}}},
         false, "partNumber=", 0},
        {"part-without-etag", 12 * 1048576,
         {QJsonObject{{"method", "PUT"}, {"query", "partNumber=1&"}, {"times", 1}, {"status", 200}, {"body", ""}}}, false,
         " abort$", 0},
    };
    for (const Scenario &scenario : scenarios) {
        // Each scenario has its own key, so an object stored by an earlier one cannot be taken for
        // the result of this one.
        const QString key = QStringLiteral("faults/%1.tpc").arg(QLatin1String(scenario.name));
        QFile file(peers.writeContent(QLatin1String(scenario.name), scenario.size));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        peers.clearLog();
        peers.script(scenario.script);
        const UploadOutcome outcome = uploader.upload(key, &file);
        // Read after the upload has ended and settled, so that an abort sent at the end is in it.
        const std::string log = peers.log().join('\n').toStdString();
        EXPECT_EQ(outcome.finished, scenario.succeeds ? 1 : 0) << scenario.name << "\n" << log;
        EXPECT_EQ(outcome.failed, scenario.succeeds ? 0 : 1) << scenario.name << "\n" << log;
        EXPECT_EQ(peers.log().filter(QRegularExpression(scenario.counted)).size(), scenario.count)
            << scenario.name << "\n" << log;
        // A failed upload must leave no object behind, and a successful one must leave one; the
        // signal alone does not prove either.
        EXPECT_EQ(peers.stored(key).isNull(), !scenario.succeeds) << scenario.name;
        if (scenario.succeeds) {
            EXPECT_TRUE(peers.storedEquals(key, file.fileName())) << scenario.name;
        }
        if (QLatin1String(scenario.name) == QLatin1String("part-fails")) {
            // Of the eight parts six start at once, so part 7 is the one that would move up when a
            // place becomes free.
            EXPECT_EQ(peers.log().filter("partNumber=7&").size(), 0) << "no part starts after a failed one";
        }
        if (QLatin1String(scenario.name) == QLatin1String("initiate-without-id")) {
            EXPECT_EQ(peers.log().filter(" abort").size(), 0) << "nothing to abort";
        }
    }
    peers.script({});

    // A signature step that refuses sends nothing.
    uploader.factory->refuse = true;
    {
        QFile file(peers.writeContent(QStringLiteral("refused"), 1000));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        peers.clearLog();
        const UploadOutcome outcome = uploader.upload(QStringLiteral("faults/refused.tpc"), &file);
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_EQ(outcome.finished, 0);
        // An empty log shows that not even an unsigned request reached the peer.
        EXPECT_TRUE(peers.log().isEmpty()) << peers.log().join('\n').toStdString();
    }
    // The factory serves the later cases as well; left on, they would fail before sending
    // anything.
    uploader.factory->refuse = false;

    // A single part cancelled before its first attempt is answered: that
    // attempt runs to its end, but is not tried again.
    {
        QFile file(peers.writeContent(QStringLiteral("cancelled-put"), 1000));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        peers.clearLog();
        // One refusal more than the single attempt needs, so that a wrongly sent retry would be
        // refused too. The unused entry is why the script is emptied below.
        peers.script({error("PUT", "", 2, 503, "SlowDown")});
        const UploadOutcome outcome = uploader.upload(QStringLiteral("faults/cancelled-put.tpc"), &file, true);
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_EQ(outcome.finished, 0);
        EXPECT_EQ(peers.log().filter(QRegularExpression("^PUT ")).size(), 1) << peers.log().join('\n').toStdString();
        peers.script({});
    }

    // Cancelled while the upload is being initiated: aborted once its id is known.
    {
        // 12 MiB, so that the upload takes the multipart way and has something to abort.
        QFile file(peers.writeContent(QStringLiteral("cancelled"), 12 * 1048576));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        peers.clearLog();
        const UploadOutcome outcome = uploader.upload(QStringLiteral("faults/cancelled.tpc"), &file, true);
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_EQ(peers.log().filter(" abort").size(), 1) << peers.log().join('\n').toStdString();
        // The cancel is known before the id arrives, so no part may start.
        EXPECT_EQ(peers.log().filter("partNumber=").size(), 0);
    }

    // Cancelled while its parts run: they end, nothing is completed, the
    // upload is aborted once and fails once.
    {
        QFile file(peers.writeContent(QStringLiteral("cancelled-parts"), 12 * 1048576));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        peers.clearLog();
        QJsonArray hold;
        // 12 MiB make exactly three parts. Each is held for 1.5 seconds, which keeps them running
        // while the test sees them and cancels.
        for (int part = 1; part <= 3; ++part)
            hold.append(QJsonObject{{"method", "PUT"}, {"query", QStringLiteral("partNumber=%1&").arg(part)},
                                    {"times", 1}, {"pass", true}, {"delay", 1500}});
        peers.script(hold);
        // Goes to the executor directly, because Uploader::upload() returns only when the upload
        // has ended and would leave no moment for the cancel.
        TarnixS3::UploadHandle *handle = uploader.executor.upload(
            {QStringLiteral("eu-west-2"), QString::fromLatin1(S3Test::BUCKET), QStringLiteral("faults/cancelled-parts.tpc")},
            &file);
        ASSERT_TRUE(waitFor([&] { return peers.maxPartsInFlight() == 3; }, 30000));
        handle->cancel();
        // Watching starts only after the cancel. That works because the held parts must still end
        // first, so the final signal comes later.
        const UploadOutcome outcome = watchUpload(handle);
        const std::string log = peers.log().join('\n').toStdString();
        EXPECT_EQ(outcome.failed, 1) << log;
        EXPECT_EQ(outcome.finished, 0) << log;
        EXPECT_EQ(peers.log().filter(QRegularExpression("^PUT .*partNumber=")).size(), 3) << log;
        // Only a POST with the id completes an upload. The abort carries the id as well, but is
        // not a POST.
        EXPECT_EQ(peers.log().filter(QRegularExpression("^POST .*\\?uploadId=")).size(), 0) << log;
        EXPECT_EQ(peers.log().filter(" abort").size(), 1) << log;
        peers.script({});
    }
}

TEST(S3Upload, KeysAndUploadIdsThatNeedEscapingAreSignedAsTheStoreChecksThem)
{
    if (!enterNamespace({S3Test::bucketHost()}))
        return;
    S3Test::S3Peers peers;
    ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
    Uploader uploader;
    // Holds characters with a meaning of their own in a URL (&, =, + and %), a space, letters
    // outside ASCII, and the tilde, which needs no escaping.
    const QString key = QString::fromUtf8("projects/a&b=c+d/\xE6\x97\xA5\xE6\x9C\xAC \xC3\xBC~%.tpc");

    // Stored whole under its own key.
    {
        QFile file(peers.writeContent(QStringLiteral("escaped"), 1));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        peers.clearLog();
        EXPECT_EQ(uploader.upload(key, &file).finished, 1) << peers.log().join('\n').toStdString();
        // The store is searched under the plain key, so a key that was escaped twice or decoded
        // wrongly would not be found.
        EXPECT_TRUE(peers.storedEquals(key, file.fileName())) << peers.log().join('\n').toStdString();
    }

    // An upload id with every character that a query value must escape: the
    // parts, the complete and the abort carry it, and the store's signature
    // check agrees with each of them.
    const QString uploadId = QString::fromUtf8("id a&b=c/d+e%f?\xC3\xA9");
    // The id is escaped for XML here, or its ampersand would break the answer. The client has to
    // undo that first and then escape the id anew for the query.
    const QJsonObject initiate{{"method", "POST"},
                               {"query", "?uploads"},
                               {"times", 1},
                               {"body", QStringLiteral("<InitiateMultipartUploadResult><UploadId>%1</UploadId>"
                                                       "</InitiateMultipartUploadResult>")
                                            .arg(uploadId.toHtmlEscaped())}};
    // The id is made up, so the parts are answered from the script and not passed on to the store.
    // Each answer brings an ETag, which the client needs for the completing request.
    const auto part = [](int number, int status) {
        return QJsonObject{{"method", "PUT"},
                           {"query", QStringLiteral("partNumber=%1&").arg(number)},
                           {"times", 1},
                           {"status", status},
                           {"headers", QJsonObject{{"etag", QStringLiteral("\"e%1\"").arg(number)}}}};
    };
    struct Run
    {
        const char *name;
        QJsonArray script;
        bool succeeds;
    };
    // Both runs send the id three times: two parts and the completing POST in the first, two parts
    // and the abort in the second.
    const std::vector<Run> runs = {
        {"completed",
         {initiate, part(1, 200), part(2, 200),
          QJsonObject{{"method", "POST"}, {"query", "?uploadId="}, {"times", 1}, {"body", "<CompleteMultipartUploadResult/>"}}},
         true},
        {"aborted", {initiate, part(1, 200), QJsonObject{{"method", "PUT"}, {"query", "partNumber=2&"}, {"times", 1},
                                                         {"status", 403}, {"code", "AccessDenied"}}},
         false},
    };
    for (const Run &run : runs) {
        // One byte over 5 MiB, the smallest size that makes two parts.
        QFile file(peers.writeContent(QLatin1String(run.name), 5242881));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        peers.clearLog();
        peers.script(run.script);
        const UploadOutcome outcome = uploader.upload(key, &file);
        const QStringList log = peers.log();
        EXPECT_EQ(outcome.finished, run.succeeds ? 1 : 0) << run.name << "\n" << log.join('\n').toStdString();
        const QStringList withId = log.filter(QStringLiteral("uploadId="));
        EXPECT_EQ(withId.size(), 3) << run.name << "\n" << log.join('\n').toStdString();
        for (const QString &line : withId) {
            EXPECT_TRUE(line.contains(QStringLiteral(" signed "))) << line.toStdString();
            // The third field of a log line is the path with its query. The host in front only
            // makes it a whole URL that can be parsed.
            const QUrlQuery query(QUrl(QStringLiteral("https://peer") + line.section(' ', 2, 2)));
            // QUrlQuery does not turn a plus into a space, so a space sent as a plus would show up
            // as a difference here.
            EXPECT_EQ(query.queryItemValue(QStringLiteral("uploadId"), QUrl::FullyDecoded), uploadId) << line.toStdString();
        }
    }
    peers.script({});
    EXPECT_EQ(peers.log().filter(" refused").size(), 0);
}

// A project file whose reads fail from a given offset on, as on a failing disk.
class FailingFile : public QFile
{
public:
    FailingFile(const QString &name, qint64 failFrom) : QFile(name), m_failFrom(failFrom) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // At or past the limit a read fails. One that would cross it is shortened, so with a limit
        // of 1000 the first read gives at most 1000 bytes and the next gives -1. The size of the
        // file is still reported in full, so the client learns of the trouble only while reading.
        if (pos() >= m_failFrom)
            return -1;
        return QFile::readData(data, std::min(maxSize, m_failFrom - pos()));
    }

private:
    qint64 m_failFrom;
};

TEST(S3Upload, AFileThatCannotBeReadWholeIsNotStored)
{
    if (!enterNamespace({S3Test::bucketHost()}))
        return;
    S3Test::S3Peers peers;
    ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
    Uploader uploader;
    // The parts of a 12 MiB file begin at 0, 5 and 10 MiB. A limit of 10 MiB leaves the last part
    // without a byte, 11 MiB gives half of it, and 7 MiB breaks the second part after 2 of its 5
    // MiB. An abort is expected where a multipart upload was begun; the 4000 bytes go in a single
    // PUT and have none.
    const struct
    {
        const char *name;
        qint64 size;
        qint64 failFrom;
        int aborts;
    } cases[] = {
        {"single-part-short", 4000, 1000, 0},
        {"last-part-unreadable", 12 * 1048576, 10 * 1048576, 1},
        {"last-part-short", 12 * 1048576, 11 * 1048576, 1},
        {"middle-part-short", 12 * 1048576, 7 * 1048576, 1},
        {"first-part-unreadable", 12 * 1048576, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FailingFile file(peers.writeContent(QLatin1String(c.name), c.size), c.failFrom);
        // Unbuffered, so that pos() is the offset that is really being read. A buffer could fetch
        // bytes ahead of it, and the limit would be checked against the wrong place.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        peers.clearLog();
        const QString key = QStringLiteral("unreadable/%1.tpc").arg(QLatin1String(c.name));
        const UploadOutcome outcome = uploader.upload(key, &file);
        const std::string log = peers.log().join('\n').toStdString();
        EXPECT_EQ(outcome.finished, 0) << log;
        EXPECT_EQ(outcome.failed, 1) << log;
        EXPECT_TRUE(peers.stored(key).isNull()) << log;
        // Completing the upload would store an object with a piece missing, so that request must
        // never be sent.
        EXPECT_EQ(peers.log().filter(QRegularExpression("^POST .*\\?uploadId=")).size(), 0) << log;
        EXPECT_EQ(peers.log().filter(" abort").size(), c.aborts) << log;
    }
}

TEST(S3Upload, TheClientsOwnBackoffWaitsLongerBeforeEachRetry)
{
    if (!enterNamespace({S3Test::bucketHost()}))
        return;
    S3Test::S3Peers peers;
    ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
    // Notes when each attempt leaves and when its answer is in.
    struct TimedNetwork : QNetworkAccessManager
    {
        QElapsedTimer clock;
        // The upload is a single PUT with its retries, one after the other, so the entries with
        // the same index belong to the same attempt.
        std::vector<qint64> sent, answered;
        TimedNetwork()
        {
            clock.start();
            connect(this, &QNetworkAccessManager::finished, [this] { answered.push_back(clock.elapsed()); });
        }
        // Each request of the manager passes through here, which makes it the place to note the
        // time just before it leaves.
        QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
        {
            sent.push_back(clock.elapsed());
            return QNetworkAccessManager::createRequest(op, request, data);
        }
    } network;
    // No backoff is given, unlike in Uploader, so the client uses its own, which is the one to be
    // measured.
    TarnixS3::TransferExecutor executor(std::make_unique<S3Test::SecretSignerFactory>(), &network, nullptr);
    const std::shared_ptr<BackoffStrategy> &backoff = executor.requestExecutor()->httpExecutor()->backoff();
    ASSERT_TRUE(std::dynamic_pointer_cast<ExponentialBackoffWithHalfJitter>(backoff));
    EXPECT_EQ(backoff->maxRetries(), 10);

    QFile file(peers.writeContent(QStringLiteral("backed-off"), 1000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Four refusals make four retries and five requests. The least waits checked below are 25, 50,
    // 100 and 200 ms.
    peers.script({QJsonObject{{"method", "PUT"}, {"times", 4}, {"status", 503}, {"code", "SlowDown"}}});
    TarnixS3::UploadHandle *handle = executor.upload(
        {QStringLiteral("eu-west-2"), QString::fromLatin1(S3Test::BUCKET), QStringLiteral("backoff/object.tpc")}, &file);
    bool ended = false;
    QObject::connect(handle, &TarnixS3::UploadHandle::finished, [&] { ended = true; });
    QObject::connect(handle, &TarnixS3::UploadHandle::failed, [&] { ended = true; });
    ASSERT_TRUE(waitFor([&] { return ended; }, 30000));
    ASSERT_EQ(network.sent.size(), 5u) << peers.log().join('\n').toStdString();
    // Only the four refused answers are needed for the gaps. The note of the fifth may come after
    // the upload has already reported its end.
    ASSERT_GE(network.answered.size(), 4u);
    // Retry n waits at least half of 2^n x 50 ms after the failed answer.
    for (size_t n = 0; n < 4; ++n)
        EXPECT_GE(network.sent[n + 1] - network.answered[n], (qint64(1) << n) * 25) << "retry " << n;
    EXPECT_TRUE(peers.storedEquals(QStringLiteral("backoff/object.tpc"), file.fileName()));
    // This handle did not go through watchUpload(), which would have freed it.
    delete handle;
    peers.script({});
}

TEST(S3Upload, AClockSkewErrorSetsTheOffsetOfEveryLaterSignature)
{
    if (!enterNamespace({S3Test::bucketHost()}))
        return;
    S3Test::S3Peers peers;
    ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
    Uploader uploader;
    TarnixS3::RequestExecutor *requests = uploader.executor.requestExecutor();
    // Reads the signing time, the fourth field, from each PUT in the log, in the order of the
    // requests. The final Z is matched as a plain letter, so the times carry no zone; only their
    // differences are used.
    const auto amzDates = [&] {
        std::vector<QDateTime> dates;
        for (const QString &line : peers.log().filter(QRegularExpression("^PUT ")))
            dates.push_back(QDateTime::fromString(line.section(' ', 3, 3), QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
        return dates;
    };
    QFile file(peers.writeContent(QStringLiteral("skewed"), 1000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    // A "Date" header that does not parse gives no offset, but the retry.
    peers.script({QJsonObject{{"method", "PUT"}, {"times", 1}, {"status", 403}, {"code", "RequestTimeTooSkewed"},
                              {"dateOffset", "the day after tomorrow"}}});
    EXPECT_EQ(uploader.upload(QStringLiteral("skew/garbled.tpc"), &file).finished, 1);
    // The upload still succeeds by its retry, and the unreadable date leaves the offset as it was.
    EXPECT_EQ(requests->clockOffset(), 0);

    // Drops the requests of the first upload, so that the dates below begin with the refused
    // attempt.
    peers.clearLog();
    peers.script({QJsonObject{{"method", "PUT"}, {"times", 1}, {"status", 403}, {"code", "RequestTimeTooSkewed"},
                              {"dateOffset", 300}}});
    EXPECT_EQ(uploader.upload(QStringLiteral("skew/first.tpc"), &file).finished, 1);
    // The few seconds of tolerance cover whole-second times and the way of the answer.
    EXPECT_NEAR(double(requests->clockOffset()), 300.0, 3.0);
    uploader.upload(QStringLiteral("skew/later.tpc"), &file);
    const std::vector<QDateTime> dates = amzDates();
    // Three PUTs: the refused attempt, signed with offset 0, its retry, and the later upload. Both
    // of the latter must be about 300 seconds ahead of the first; the last gets more tolerance
    // because real time passes between the uploads.
    ASSERT_EQ(dates.size(), 3u) << peers.log().join('\n').toStdString();
    EXPECT_NEAR(double(dates[0].secsTo(dates[1])), 300.0, 5.0) << "the retry carries the corrected time";
    EXPECT_NEAR(double(dates[0].secsTo(dates[2])), 300.0, 10.0) << "and so does every later request";
    EXPECT_EQ(peers.log().filter(" refused").size(), 0);
}
