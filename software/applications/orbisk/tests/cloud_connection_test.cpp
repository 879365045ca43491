/*
 * Drives CloudConnection and its promises and compares results, signal order and the requests that
 * were sent. The first three tests need no server; the others call enterNamespace() first, return
 * early if it fails, and then start a CloudFront with canned routes. A typical test points the
 * connection at the service, logs in, chooses a site and awaits one call after another. Afterwards
 * it reads the front's log, where each request is one line of fields separated by bars. SignalLog
 * and Outcome record what the connection announced and what a promise delivered.
 */
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_records.h"

#include "cloud_test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace CloudTest;

namespace {

// The connection's signals in the order they came.
class SignalLog : public QObject
{
public:
    // Each signal becomes one line of text, with a bool written as 0 or 1, so a single list
    // comparison checks kind, value and order together. The log is the context object of the
    // connections, so they end with it.
    explicit SignalLog(CloudConnection &connection)
    {
        connect(&connection, &CloudConnection::originDomainChanged, this,
                [this](const QByteArray &domain) { lines << "origin:" + QString::fromLatin1(domain); });
        connect(&connection, &CloudConnection::siteChanged, this,
                [this](const QString &site) { lines << "site:" + site; });
        connect(&connection, &CloudConnection::connectedChanged, this,
                [this](bool on) { lines << QStringLiteral("connected:%1").arg(on); });
        connect(&connection, &CloudConnection::connectedToSiteChanged, this,
                [this](bool on) { lines << QStringLiteral("toSite:%1").arg(on); });
    }
    // Emptying the list on each call means that an expectation sees only the signals since the
    // previous take().
    QStringList take()
    {
        QStringList out = lines;
        lines.clear();
        return out;
    }
    QStringList lines;
};

// What a promise delivered, and how often.
template <class T> struct Outcome
{
    int calls = 0;
    T value{};
    QString error;
    typename Cloud::Promise<T>::Callback callback()
    {
        // The callback writes through this, so the Outcome has to stay where it is for as long as
        // the promise may still deliver.
        return [this](const T &v, const QString &e) {
            ++calls;
            value = v;
            error = e;
        };
    }
};

// Sets the callback on a promise already returned, which works because answers arrive later, while
// waitFor runs. The callback points at the local outcome, so the promise must not deliver again
// once this function has returned. After a timeout the test goes on with the default value and a
// recorded failure.
template <class T> Outcome<T> await(const std::shared_ptr<Cloud::Promise<T>> &promise)
{
    Outcome<T> outcome;
    promise->callback = outcome.callback();
    EXPECT_TRUE(waitFor([&] { return outcome.calls > 0; })) << "no answer";
    return outcome;
}

void pointAtService(CloudConnection &connection)
{
    // A new origin clears the site, as the setter test below shows, so tests choose their site
    // after calling this.
    connection.setOriginDomain(PORTAL);
    connection.setApiHost(QString::fromLatin1(API_HOST));
}

bool logInPlainly(CloudConnection &connection)
{
    // All three conditions count: the state alone would not show that the connection itself
    // regards the login as complete.
    const auto outcome = await(connection.login("plain@example.test", "correct horse"));
    return outcome.value == Cloud::LoggedIn && outcome.error.isEmpty() && connection.isConnected();
}

QJsonObject route(const QJsonValue &body, int status = 200, double delay = 0)
{
    // The delay is in seconds and is left out of the entry when it is zero, so an ordinary route
    // is answered at once.
    QJsonObject entry{{"status", status}, {"body", body}};
    if (delay > 0)
        entry.insert("delay", delay);
    return entry;
}

QJsonValue json(const char *text)
{
    // Text that does not parse gives an empty object rather than a null value, because everything
    // but an array takes the object branch.
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The middle of a logged request: Origin, Accept, Accept-Version and Content-Type, each followed
// by a bar. Method and path stand before it, the Authorization value and the body after it. A
// request without a token therefore shows an empty field, as in "application/json||" for one that
// has no body either.
const QString HEADERS = QStringLiteral("https://portal.cloud.test|application/vnd.api+json|v1|application/json|");

} // namespace

TEST(CloudConnectionState, SettersEmitTheirSignalsOnlyOnChange)
{
    CloudConnection connection;
    SignalLog log(connection);
    connection.clear();
    EXPECT_TRUE(log.take().isEmpty()) << "clearing an empty connection says nothing";

    // The return value tells whether the host changed, so the same host a second time gives false.
    EXPECT_TRUE(connection.setApiHost("one.test"));
    EXPECT_FALSE(connection.setApiHost("one.test"));
    EXPECT_TRUE(log.take().isEmpty()) << "no login to end, no signal";

    connection.setSiteId("s1");
    // Setting a site repeats both connection states before the site signal, even though they are
    // still 0 here. The site's own line comes last.
    EXPECT_EQ(log.take(), (QStringList{"connected:0", "toSite:0", "site:s1"}));
    connection.setSiteId("s1");
    // The id is the same and the name is still empty, so this counts as no change. Two lines
    // further on the id stays the same too, but the new name alone is enough for the full set of
    // signals.
    connection.setSite("s1", QString());
    EXPECT_TRUE(log.take().isEmpty());
    connection.setSite("s1", "Name");
    EXPECT_EQ(log.take(), (QStringList{"connected:0", "toSite:0", "site:s1"}));
    EXPECT_EQ(connection.siteName(), QStringLiteral("Name"));
    connection.setSiteId("s2");
    EXPECT_TRUE(connection.siteName().isEmpty()) << "a new id drops the old name";
    log.take();

    // The site belongs to the origin: it is cleared and announced as empty before the new origin
    // is reported. A listener to the origin signal thus never finds the old site beside the new
    // origin.
    EXPECT_TRUE(connection.setOriginDomain("portal.test"));
    EXPECT_EQ(log.take(), (QStringList{"connected:0", "toSite:0", "site:", "origin:portal.test"}));
    EXPECT_FALSE(connection.setOriginDomain("portal.test"));
    connection.setSite("s3", "Three");
    log.take();

    const std::unique_ptr<CloudConnection> copy = connection.clone();
    EXPECT_TRUE(*copy == connection);
    EXPECT_TRUE(log.take().isEmpty()) << "cloning says nothing";
    // Only the site's name differs now, which shows that the comparison covers the name as well as
    // the id.
    copy->setSite("s3", "Renamed");
    EXPECT_TRUE(*copy != connection);

    // A site is still set at this point, yet its removal is not announced; the checks below read
    // the getters to see that it is gone.
    connection.clear();
    EXPECT_EQ(log.take(), (QStringList{"origin:"})) << "clear announces the origin only";
    EXPECT_TRUE(connection.apiHost().isEmpty());
    EXPECT_TRUE(connection.siteId().isEmpty());
}

TEST(CloudConnectionState, RequestsCarryTheFixedHeadersAndTheTokenOnlyWhenHeld)
{
    CloudConnection connection;
    pointAtService(connection);
    QUrlQuery query;
    query.addQueryItem("a", "1");
    const QNetworkRequest request = connection.createRequest("/x y", query);
    // The path is handed over unencoded and the space becomes "%20". An empty query, checked
    // further down, leaves no trailing question mark.
    EXPECT_EQ(request.url().toEncoded(), QByteArray("https://api.cloud.test/x%20y?a=1"));
    // The exact list also proves that no Authorization header is present before a token has been
    // read.
    EXPECT_EQ(request.rawHeaderList(),
              (QList<QByteArray>{"Origin", "Accept", "Accept-Version", "Content-Type"}));
    EXPECT_EQ(request.rawHeader("Origin"), QByteArray("https://portal.cloud.test"));
    EXPECT_EQ(connection.createRequest("/plain", QUrlQuery()).url().toEncoded(),
              QByteArray("https://api.cloud.test/plain"));

    // The token has to be a JSON string. The number 7 is ignored and not turned into text, so no
    // request would go out with "Bearer 7".
    connection.readToken(QJsonDocument::fromJson(R"({"meta":{"token":7}})").object());
    EXPECT_FALSE(connection.hasToken()) << "a numeric token is no token";
    connection.readToken(QJsonDocument::fromJson(R"({"meta":{"token":"t-1"}})").object());
    const QNetworkRequest withToken = connection.createRequest("/x", QUrlQuery());
    EXPECT_EQ(withToken.rawHeaderList().last(), QByteArray("Authorization"));
    EXPECT_EQ(withToken.rawHeader("Authorization"), QByteArray("Bearer t-1"));
}

TEST(CloudConnectionState, ErrorTextsJoinTheDetailTexts)
{
    // Only details that are strings are joined. In the second case the number 2 and the entry
    // without a detail are skipped without leaving a stray comma. When nothing is left to join,
    // because the array is missing, has another type or the body is empty, the general text stands
    // in.
    const struct
    {
        const char *body;
        const char *text;
    } cases[] = {
        {R"({"errors":[{"detail":"First"},{"detail":"Second"}]})", "First, Second"},
        {R"({"errors":[{"detail":2},{"detail":"Only text"},{"title":"no detail"}]})", "Only text"},
        {R"({"errors":{"detail":"not an array"}})", "Connection error"},
        {R"({"data":{}})", "Connection error"},
        {"", "Connection error"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CloudConnection::errorMessage(QJsonDocument::fromJson(c.body).object()), QString(c.text))
            << c.body;
}

TEST(CloudConnection, LoginFlowsEndInTheirStates)
{
    if (!enterNamespace())
        return;
    // No routes are given, so the accounts below get the answers CloudFront has of its own. Routes
    // passed in other tests come on top of these, which is why those tests can log in without
    // listing the login routes.
    CloudFront front({});
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();

    // Being connected and holding a token are separate columns because they differ: a login
    // waiting for its second factor holds a token but is not connected. A wrong password leaves
    // neither.
    const struct
    {
        const char *email;
        const char *password;
        Cloud::LoginState state;
        const char *error;
        bool connected;
        bool token;
    } cases[] = {
        {"plain@example.test", "correct horse", Cloud::LoggedIn, "", true, true},
        // The comparison is exact: "Active" is not "active".
        {"capital@example.test", "correct horse", Cloud::LoggedIn, "", true, true},
        {"twofactor@example.test", "correct horse", Cloud::TwoFactorRequired, "", false, true},
        {"setup@example.test", "correct horse", Cloud::TwoFactorSetupRequired, "", false, true},
        {"plain@example.test", "wrong", Cloud::Failed, "Invalid email or password", false, false},
        // The user could not be read: not logged in, the token stays.
        {"nouser@example.test", "correct horse", Cloud::Failed, "Connection error", false, true},
    };
    for (const auto &c : cases) {
        CloudConnection connection;
        pointAtService(connection);
        SignalLog log(connection);
        const auto outcome = await(connection.login(c.email, c.password));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.value, c.state) << c.email;
        EXPECT_EQ(outcome.error, QString(c.error)) << c.email;
        EXPECT_EQ(connection.isConnected(), c.connected) << c.email;
        EXPECT_EQ(connection.hasToken(), c.token) << c.email;
        EXPECT_EQ(connection.userId(), QString(c.connected ? "user-7" : "")) << c.email;
        // The connection signals follow the attempt to read the user, whether it succeeds or not.
        // The account whose user cannot be read therefore announces "connected:0" although it was
        // never connected. Logins that stop earlier, at the password or the second factor,
        // announce nothing.
        const bool fetchedUser = c.state == Cloud::LoggedIn || QString(c.email) == "nouser@example.test";
        const QStringList announced =
            fetchedUser ? QStringList{QStringLiteral("connected:%1").arg(c.connected), "toSite:0"} : QStringList();
        EXPECT_EQ(log.take(), announced) << c.email;
    }

    // With no service to answer there is no error body to quote, so the general text is expected.
    CloudConnection unreachable;
    unreachable.setOriginDomain(PORTAL);
    unreachable.setApiHost(QString::fromLatin1(DOWN_HOST));
    const auto down = await(unreachable.login("plain@example.test", "correct horse"));
    EXPECT_EQ(down.value, Cloud::Failed);
    EXPECT_EQ(down.error, QStringLiteral("Connection error"));

    // The first two lines belong to the first case of the table. The login carries an empty
    // Authorization field, and the user is then read with the token which that login returned.
    const QStringList requests = front.requests();
    EXPECT_EQ(requests.value(0), "POST|/authenticate|" + HEADERS +
                                     R"(|{"email":"plain@example.test","password":"correct horse"})");
    EXPECT_EQ(requests.value(1), "GET|/users/current|" + HEADERS + "Bearer session-token|");
}

TEST(CloudConnection, TwoFactorStepCarriesTheLoginTokenAndReportsBeforeConnecting)
{
    if (!enterNamespace())
        return;
    CloudFront front({});
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    EXPECT_EQ(await(connection.login("twofactor@example.test", "correct horse")).value, Cloud::TwoFactorRequired);

    // A wrong code must not use up the login token: the request log below shows the second attempt
    // going out with the same "Bearer login-token".
    const auto wrong = await(connection.authenticateTwoFactor("000000"));
    EXPECT_FALSE(wrong.value);
    EXPECT_EQ(wrong.error, QStringLiteral("Invalid one-time password"));
    EXPECT_FALSE(connection.isConnected());

    // Callback and signal write to the same list, so it shows their order: the caller hears of the
    // success first, and the connection announces itself afterwards.
    QStringList order;
    QObject::connect(&connection, &CloudConnection::connectedChanged, &connection,
                     [&](bool on) { order << QStringLiteral("connected:%1").arg(on); });
    auto promise = connection.authenticateTwoFactor("123456");
    promise->callback = [&](bool ok, const QString &error) { order << QStringLiteral("callback:%1:%2").arg(ok).arg(error); };
    ASSERT_TRUE(waitFor([&] { return order.size() >= 2; }));
    EXPECT_EQ(order, (QStringList{"callback:1:", "connected:1"}));
    EXPECT_EQ(connection.userId(), QStringLiteral("user-7"));

    const QStringList requests = front.requests();
    // Login, wrong code, right code and user make four. The exact number shows that the wrong code
    // led to no attempt to read the user.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[1], "POST|/two_factor_authenticate|" + HEADERS + R"(Bearer login-token|{"one_time_password":"000000"})");
    EXPECT_EQ(requests[2], "POST|/two_factor_authenticate|" + HEADERS + R"(Bearer login-token|{"one_time_password":"123456"})");
    EXPECT_EQ(requests[3], "GET|/users/current|" + HEADERS + "Bearer session-token|") << "the renewed token";
}

TEST(CloudConnection, SiteRequestsSendTheirPathsQueriesAndBodiesAndFillTheirRecords)
{
    if (!enterNamespace())
        return;
    // Routes are keyed by method and path without the query: the permissions route, for instance,
    // answers a request that carries three query items. The site listing also returns a new token,
    // which the requests after it have to use.
    const QJsonObject routes{
        {"GET /users/user-7/projects",
         route(json(R"({"data":[{"id":"site-1","type":"projects","attributes":{"name":"New name"}},
                                {"id":"site-2","attributes":{"name":"Other"}}],"meta":{"token":"renewed-token"}})"))},
        {"GET /projects/site-1/logical_devices",
         route(json(R"({"data":[
             {"id":"dev-1","attributes":{"name":"Lobby","model":"YIG 5","serialNumber":"S100","manufacturerName":"Dravik","online":true}},
             {"id":"dev-2","attributes":{"name":"Unknown","model":"WUNK","serialNumber":"S200","manufacturerName":"dravik"}},
             {"id":"dev-3","attributes":{"name":"Panel","model":"KAF","serialNumber":"","online":"yes"}}]})"))},
        {"GET /logical_devices/dev-1",
         route(json(R"({"data":{"attributes":{"reported":{"sw":{"fw":"1.0.1"},"if":{"dmx":{"ccmax":512}}}}}})"))},
        {"GET /permissions/get_resource",
         route(json(R"({"data":{"attributes":{"permissions":[{"name":"logical_device:file:transfer"},{"name":"other"}]}}})"))},
        {"POST /logical_devices/connection_data",
         route(json(R"({"meta":{"deviceToken":"dt","cognitoUsername":"cu","userPoolId":"pool"}})"))},
        {"POST /logical_devices/dev-1/file_uploads",
         route(json(R"({"data":{"attributes":{"files":[{"bucket":"b1","path":"p/1"},{"bucket":"b2","path":"p/2"}]}}})"))},
        {"POST /logical_devices/dev-1/file_uploads/transfer", route(json("{}"))},
        {"GET /file_uploads/sign", route(json(R"({"data":{"attributes":{"signature":"abc123","accessKeyId":"AKID"}}})"))},
    };
    CloudFront front(routes);
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    ASSERT_TRUE(logInPlainly(connection));
    // The old name is set on purpose. The listing contains the same id with another name, and
    // fetchSites() has to update the current site from it.
    connection.setSite("site-1", "Old name");

    const auto sites = await(connection.fetchSites());
    ASSERT_EQ(sites.value.size(), 2u);
    EXPECT_EQ(sites.value[1].id, QStringLiteral("site-2"));
    EXPECT_EQ(sites.value[1].name, QStringLiteral("Other"));
    EXPECT_EQ(connection.siteName(), QStringLiteral("New name")) << "the service's name is taken over";

    // The three entries differ in one respect each or more: a complete device, one with an
    // unlisted model and a maker in lower case, and one with an empty serial number, no maker and
    // a text for "online". The last still gets its type, 106, from the model alone.
    const auto devices = await(connection.fetchDevices());
    ASSERT_EQ(devices.value.size(), 3u) << "the listing skips nothing";
    EXPECT_EQ(devices.value[0].key, (NodeKey{8, "S100"}));
    EXPECT_EQ(devices.value[0].variant, 1);
    EXPECT_TRUE(devices.value[0].online);
    EXPECT_EQ(devices.value[0].name, QStringLiteral("Lobby"));
    EXPECT_EQ(devices.value[1].key, (NodeKey{0, "S200"})) << "an unlisted model";
    EXPECT_EQ(devices.value[1].variant, 0) << "the maker name is compared exactly";
    EXPECT_EQ(devices.value[2].key.deviceType, 106);
    EXPECT_FALSE(devices.value[2].online) << "a text is no boolean";

    const auto details = await(connection.fetchDeviceDetails("dev-1"));
    EXPECT_EQ(details.value.firmwareVersion, SoftwareVersion(1, 0, 1));
    // The value is read from the nested path reported, if, dmx, ccmax, next to the version under
    // reported, sw, fw.
    EXPECT_EQ(details.value.ccmax, 512);

    // The unknown name "other" adds nothing, so the value is exactly the one flag.
    const auto permissions = await(connection.fetchPermissions("dev-1"));
    EXPECT_EQ(int(permissions.value), int(Cloud::FileTransfer));

    // The reply's three texts go into a string of four parts joined by dots. The third part is
    // empty here, hence the two dots in a row.
    EXPECT_EQ(await(connection.fetchConnectionData("Lobby controller")).value, QStringLiteral("dt.cu..pool"));

    // The same list goes to both upload calls, but the bodies differ: the first sends flat entries
    // with an id, the second wraps each entry in attributes and adds a type. The targets come back
    // in the order of the reply, so the second one is bucket "b2".
    const std::vector<CloudConnection::FileUpload> files{{"show.kmproj", 0}, {"fw.bin", 1}};
    const auto targets = await(connection.createFileUploads("dev-1", files));
    ASSERT_EQ(targets.value.size(), 2u);
    EXPECT_EQ(targets.value[1].bucket, QStringLiteral("b2"));
    EXPECT_EQ(targets.value[1].path, QStringLiteral("p/2"));
    EXPECT_TRUE(await(connection.transferFileUploads("dev-1", files)).value);

    const auto signature = await(connection.signString("20250102T030405Z", "AWS4-HMAC-SHA256\n20250102T030405Z\nx y"));
    EXPECT_EQ(signature.value.signature, QByteArray("abc123"));
    EXPECT_EQ(signature.value.accessKeyId, QByteArray("AKID"));

    // Two requests for the login and eight for the calls above make ten. Waiting for that many
    // lines keeps the comparison from reading a log that is not yet complete.
    ASSERT_TRUE(front.waitForLines(10));
    // Applies from the fourth request on. The site listing that brought this token was itself
    // still sent with the old one.
    const QString token = HEADERS + "Bearer renewed-token|";
    // The whole list is compared, so an extra, missing or reordered request fails as well. In the
    // signing request the line feeds of the text appear as "%0A" and its space as "%20", which
    // keeps the text to be signed intact inside the query.
    const QStringList expected{
        "POST|/authenticate|" + HEADERS + R"(|{"email":"plain@example.test","password":"correct horse"})",
        "GET|/users/current|" + HEADERS + "Bearer session-token|",
        "GET|/users/user-7/projects|" + HEADERS + "Bearer session-token|",
        "GET|/projects/site-1/logical_devices|" + token,
        "GET|/logical_devices/dev-1?fields[logicalDevices]=reported|" + token,
        "GET|/permissions/get_resource?userId=user-7&resourceType=logical_device&resourceId=dev-1|" + token,
        "POST|/logical_devices/connection_data|" + token +
            R"({"meta":{"logicalDeviceName":"Lobby controller","projectId":"site-1"}})",
        "POST|/logical_devices/dev-1/file_uploads|" + token +
            R"({"data":[{"fileName":"show.kmproj","fileTypeId":"proj","id":"0"},{"fileName":"fw.bin","fileTypeId":"fw","id":"1"}]})",
        "POST|/logical_devices/dev-1/file_uploads/transfer|" + token +
            R"({"data":[{"attributes":{"fileName":"show.kmproj","fileTypeId":"proj"},"type":"fileUploads"},)"
            R"({"attributes":{"fileName":"fw.bin","fileTypeId":"fw"},"type":"fileUploads"}]})",
        "GET|/file_uploads/sign?to_sign=AWS4-HMAC-SHA256%0A20250102T030405Z%0Ax%20y&datetime=20250102T030405Z|" + token,
    };
    EXPECT_EQ(front.requests(), expected);
}

TEST(CloudConnection, FailedRequestsDeliverTheirDefaultsWithTheErrorText)
{
    if (!enterNamespace())
        return;
    // The number 503 among the details is skipped, so the joined text is "Service down, retry
    // later".
    const QJsonValue errors = json(R"({"errors":[{"status":"500","detail":"Service down"},{"detail":503},{"detail":"retry later"}]})");
    QJsonObject routes;
    for (const char *path : {"GET /users/user-7/projects", "GET /projects/site-1/logical_devices",
                             "GET /logical_devices/dev-1", "GET /permissions/get_resource",
                             "POST /logical_devices/connection_data", "POST /logical_devices/dev-1/file_uploads",
                             "POST /logical_devices/dev-1/file_uploads/transfer"})
        routes.insert(path, route(errors, 500));
    // This refusal has no errors array, so signString() must report the general text. Its token
    // serves the check at the end of the test.
    routes.insert("GET /file_uploads/sign", route(json(R"({"meta":{"token":"stolen"}})"), 403));
    CloudFront front(routes);
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    ASSERT_TRUE(logInPlainly(connection));
    connection.setSite("site-1", "Site");
    const QString text = QStringLiteral("Service down, retry later");

    const auto sites = await(connection.fetchSites());
    EXPECT_TRUE(sites.value.empty());
    EXPECT_EQ(sites.error, text);
    // A failed listing must leave the current site as it was.
    EXPECT_EQ(connection.siteName(), QStringLiteral("Site"));
    const auto devices = await(connection.fetchDevices());
    EXPECT_TRUE(devices.value.empty());
    EXPECT_EQ(devices.error, text);
    const auto details = await(connection.fetchDeviceDetails("dev-1"));
    EXPECT_EQ(details.value.firmwareVersion, SoftwareVersion());
    EXPECT_EQ(details.value.ccmax, 0);
    EXPECT_EQ(details.error, text);
    const auto permissions = await(connection.fetchPermissions("dev-1"));
    EXPECT_EQ(int(permissions.value), 0);
    EXPECT_EQ(permissions.error, text);
    const auto data = await(connection.fetchConnectionData("name"));
    EXPECT_TRUE(data.value.isEmpty());
    EXPECT_EQ(data.error, text);
    const auto targets = await(connection.createFileUploads("dev-1", {{"a", 0}}));
    // On failure each call delivers the empty value of its type together with the text: an empty
    // list, a zero or false. Callers therefore have to look at the error to tell a failure from a
    // service that has nothing to list.
    EXPECT_TRUE(targets.value.empty());
    EXPECT_EQ(targets.error, text);
    const auto transfer = await(connection.transferFileUploads("dev-1", {{"a", 0}}));
    EXPECT_FALSE(transfer.value);
    EXPECT_EQ(transfer.error, text);
    const auto signature = await(connection.signString("t", "s"));
    EXPECT_TRUE(signature.value.signature.isEmpty() && signature.value.accessKeyId.isEmpty());
    EXPECT_EQ(signature.error, QStringLiteral("Connection error"));
    const auto twoFactor = await(connection.authenticateTwoFactor("123456"));
    EXPECT_FALSE(twoFactor.value);
    EXPECT_EQ(twoFactor.error, QStringLiteral("Not logged in"));

    // An error reply's token is not taken.
    EXPECT_TRUE(await(connection.fetchSites()).error == text);
    EXPECT_TRUE(front.requests().last().contains("Bearer session-token")) << front.requests().last().toStdString();
}

TEST(CloudConnection, BadBodiesOfSuccessfulRepliesGiveEmptyValues)
{
    if (!enterNamespace())
        return;
    // All of these replies have status 200 but carry a body of the wrong shape: a page of HTML as
    // text, arrays in place of objects, numbers in place of strings. The status decides about the
    // error text, so the calls report no error and deliver empty values.
    const QJsonObject routes{
        {"GET /users/user-7/projects", route("<html><body>Sign in to the hotel network</body></html>")},
        {"GET /projects/site-1/logical_devices",
         route(json(R"({"data":[{"id":5,"attributes":{"name":7,"model":"YIG 5","serialNumber":12,"online":1}},
                                 "not an object",{"attributes":[]}]})"))},
        {"GET /logical_devices/dev-1", route(json(R"({"data":[{"attributes":{"reported":{"sw":{"fw":"1.0.1"}}}}]})"))},
        {"GET /logical_devices/dev-2",
         route(json(R"({"data":{"attributes":{"reported":{"sw":{"fw":"one"},"if":{"dmx":{"ccmax":"512"}}}}}})"))},
        {"GET /logical_devices/dev-3",
         route(json(R"({"data":{"attributes":{"reported":{"sw":{"fw":"2.1 BETA3"},"if":{"dmx":{"ccmax":12.5}}}}}})"))},
        {"GET /logical_devices/dev-4",
         route(json(R"({"data":{"attributes":{"reported":{"if":{"dmx":{"ccmax":1e12}}}}}})"))},
        {"GET /permissions/get_resource", route(json(R"({"data":{"attributes":{"permissions":{"name":"logical_device:file:add"}}}})"))},
        {"POST /logical_devices/connection_data", route(json("[1,2]"))},
        {"POST /logical_devices/dev-1/file_uploads", route(json(R"({"data":{"attributes":{"files":"b/p"}}})"))},
        {"GET /file_uploads/sign", route(json(R"({"data":{"attributes":{"signature":5,"accessKeyId":null}}})"))},
    };
    CloudFront front(routes);
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    ASSERT_TRUE(logInPlainly(connection));
    connection.setSite("site-1", "Site");

    const auto sites = await(connection.fetchSites());
    EXPECT_TRUE(sites.value.empty());
    EXPECT_TRUE(sites.error.isEmpty());
    const auto devices = await(connection.fetchDevices());
    // The listing keeps one record per array entry, even for the plain string and for the entry
    // whose attributes are an array.
    ASSERT_EQ(devices.value.size(), 3u);
    EXPECT_TRUE(devices.value[0].id.isEmpty());
    EXPECT_TRUE(devices.value[0].name.isEmpty());
    // Each field is judged on its own: the id 5, the name 7 and the serial number 12 are not
    // strings and come out empty, while the valid model still gives type 8.
    EXPECT_EQ(devices.value[0].key, (NodeKey{8, QString()}));
    EXPECT_FALSE(devices.value[0].online);
    EXPECT_EQ(devices.value[1].key, NodeKey());
    // dev-1 has an array where the object should be. dev-2 has a version without digits and the
    // limit as text. In dev-3 the version is good, 2.1 with BETA3, but 12.5 is not a whole number.
    // In dev-4 the limit 1e12 does not fit an int. A value that cannot be used becomes 0 or the
    // default version, without spoiling the one beside it.
    const struct
    {
        const char *id;
        SoftwareVersion version;
        int ccmax;
    } details[] = {{"dev-1", SoftwareVersion(), 0},
                   {"dev-2", SoftwareVersion(), 0},
                   {"dev-3", SoftwareVersion(2, 1, 0, SoftwareVersion::BETA | 3), 0},
                   {"dev-4", SoftwareVersion(), 0}};
    for (const auto &d : details) {
        const auto outcome = await(connection.fetchDeviceDetails(d.id));
        EXPECT_EQ(outcome.value.firmwareVersion, d.version) << d.id;
        EXPECT_EQ(outcome.value.ccmax, d.ccmax) << d.id;
        EXPECT_TRUE(outcome.error.isEmpty()) << d.id;
    }
    // The permission stands in an object instead of a list and so grants nothing.
    EXPECT_EQ(int(await(connection.fetchPermissions("dev-1")).value), 0);
    // The body is an array, so all four parts are empty and only the three dots between them
    // remain.
    EXPECT_EQ(await(connection.fetchConnectionData("x")).value, QStringLiteral("..."));
    EXPECT_TRUE(await(connection.createFileUploads("dev-1", {{"a", 0}})).value.empty());
    const auto signature = await(connection.signString("t", "s"));
    EXPECT_TRUE(signature.value.signature.isEmpty());
    EXPECT_TRUE(signature.error.isEmpty());
}

TEST(CloudConnection, OriginChangeWhileOnASiteEndsSiteAndLoginInOrder)
{
    if (!enterNamespace())
        return;
    CloudFront front({});
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    ASSERT_TRUE(logInPlainly(connection));
    // Created after the login, so that the signals of the login itself are not in the list.
    SignalLog log(connection);
    connection.setSite("site-1", "One");
    EXPECT_EQ(log.take(), (QStringList{"connected:1", "toSite:1", "site:site-1"}));

    EXPECT_FALSE(connection.setApiHost(QString::fromLatin1(API_HOST))) << "the same host keeps the login";
    EXPECT_TRUE(connection.isConnected());
    connection.logout();
    EXPECT_EQ(log.take(), (QStringList{"connected:0", "toSite:0"}));
    // The site outlives the login, which lets the next login return to it: further down "toSite:1"
    // comes without another call to setSite().
    EXPECT_EQ(connection.siteId(), QStringLiteral("site-1")) << "logging out keeps the site";
    connection.logout();
    EXPECT_TRUE(log.take().isEmpty());

    ASSERT_TRUE(logInPlainly(connection));
    EXPECT_EQ(log.take(), (QStringList{"connected:1", "toSite:1"}));
    // The site goes first, while the login still stands, which gives "connected:1", "toSite:0" and
    // the empty site. Then the login ends with "connected:0" and "toSite:0", and the new origin is
    // announced last.
    EXPECT_TRUE(connection.setOriginDomain("other.portal.test"));
    EXPECT_EQ(log.take(), (QStringList{"connected:1", "toSite:0", "site:", "connected:0", "toSite:0",
                                       "origin:other.portal.test"}));
    EXPECT_FALSE(connection.hasToken());

    connection.setOriginDomain(PORTAL);
    ASSERT_TRUE(logInPlainly(connection));
    log.take();
    // A new host ends the login as well, but it has no signal of its own; listeners see only the
    // two connection states.
    EXPECT_TRUE(connection.setApiHost(QString::fromLatin1(DOWN_HOST)));
    EXPECT_EQ(log.take(), (QStringList{"connected:0", "toSite:0"}));
}

TEST(CloudPromise, ReleasedPromisesAbortTheirRequestsAndCallNothing)
{
    if (!enterNamespace())
        return;
    const QJsonObject routes{
        {"GET /projects/slow/logical_devices", route(json(R"({"data":[]})"), 200, 4)},
        {"GET /projects/quick/logical_devices", route(json(R"({"data":[]})"))},
    };
    CloudFront front(routes);
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    // No login takes place in this test: the device request goes out without a token, and the
    // routes answer it all the same.
    connection.setSiteId("slow");
    int calls = 0;
    auto count = [&calls](const std::vector<Cloud::Device> &, const QString &) { ++calls; };

    // Released while the server works on it: the server sees the client go.
    {
        auto promise = connection.fetchDevices();
        promise->callback = count;
        // The request has to be with the server before the promise is released, otherwise there
        // would be nothing to abort.
        ASSERT_TRUE(front.waitForArrival("GET /projects/slow/logical_devices"));
    }
    ASSERT_TRUE(front.waitForLines(1)) << "the abort reaches the server";
    // 499 is the status nginx logs when the client closes the connection before the answer.
    EXPECT_TRUE(front.log().value(0).startsWith("499|GET|/projects/slow/logical_devices|"))
        << front.log().value(0).toStdString();

    // A context given to then() and destroyed before the reply: the same.
    {
        auto *page = new QObject;
        // The returned promise is not kept here, and the request still goes on: then() ties its
        // life to the context object, so deleting the page is what ends it.
        connection.fetchDevices()->then(page, count);
        // The first block already recorded an arrival for the same path. With the old file in
        // place, waitForArrival() could be satisfied by that entry.
        QFile::remove(front.root() + "/arrivals.log");
        ASSERT_TRUE(front.waitForArrival("GET /projects/slow/logical_devices"));
        delete page;
    }
    ASSERT_TRUE(front.waitForLines(2));
    EXPECT_TRUE(front.log().value(1).startsWith("499|")) << front.log().value(1).toStdString();

    // Dropped at once: nothing is delivered.
    connection.fetchDevices()->callback = count;
    // An absence can only be checked by giving a wrong call time to happen, so the test lets
    // events run before it looks at the counter.
    settle(300);
    EXPECT_EQ(calls, 0);

    // A delivered promise kept in a member is replaced without a second call
    // or an abort; then() after the reply is gone stores a callback that is
    // never called.
    connection.setSiteId("quick");
    auto kept = connection.fetchDevices();
    kept->callback = count;
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    // The callback runs before the reply object is deleted, so the event loop needs another turn
    // before the pointer reads as null.
    settle(50);
    EXPECT_TRUE(kept->reply.isNull()) << "the reply is deleted after it finished";
    QObject context;
    int late = 0;
    kept->then(&context, [&late](const std::vector<Cloud::Device> &, const QString &) { ++late; });
    // The assignment releases the delivered promise and keeps the new one. The counter then goes
    // from 1 to 2, and the two lines with status 200 show that neither request was aborted.
    kept = connection.fetchDevices();
    kept->callback = count;
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    settle(100);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(front.log().filter(QRegularExpression("^200\\|GET\\|/projects/quick")).size() == 2);

    // A promise whose connection goes first is never completed.
    int orphaned = 0;
    // Declared outside the block so that the promise outlives its connection. The reply goes with
    // the connection and the guarded pointer becomes null, so the later reset() has no request
    // left to abort.
    std::shared_ptr<Cloud::Promise<std::vector<Cloud::Device>>> orphan;
    {
        CloudConnection shortLived;
        pointAtService(shortLived);
        shortLived.setSiteId("slow");
        orphan = shortLived.fetchDevices();
        orphan->callback = [&orphaned](const std::vector<Cloud::Device> &, const QString &) { ++orphaned; };
    }
    settle(200);
    EXPECT_TRUE(orphan->reply.isNull());
    orphan.reset();
    EXPECT_EQ(orphaned, 0);
}

TEST(CloudConnection, RedirectedRepliesAreFailures)
{
    if (!enterNamespace())
        return;
    // A captive portal or a moved service answers with a redirect; nothing
    // the client asked for has happened.
    auto redirect = [](int status) {
        QJsonObject entry = route(json("{}"), status);
        entry.insert("headers", QJsonObject{{"Location", "https://portal.cloud.test/sign-in"}});
        return entry;
    };
    // Five different redirect codes are spread over the requests, both reads and posts, so a
    // client that treated just some of them as failures would be noticed.
    const QJsonObject routes{
        {"POST /authenticate", redirect(303)},
        {"GET /users/user-7/projects", redirect(301)},
        {"POST /logical_devices/dev-1/file_uploads/transfer", redirect(302)},
        {"GET /file_uploads/sign", redirect(307)},
        {"POST /logical_devices/dev-1/file_uploads", redirect(308)},
    };
    CloudFront front(routes);
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    const auto login = await(connection.login("plain@example.test", "correct horse"));
    EXPECT_EQ(login.value, Cloud::Failed);
    EXPECT_EQ(login.error, QStringLiteral("Connection error"));
    EXPECT_FALSE(connection.hasToken());
    // The login route is redirected and cannot supply a token, so the test puts one in by hand.
    // Reading the user then gives the connection the user id that the path of the site listing
    // needs.
    connection.readToken(QJsonDocument::fromJson(R"({"meta":{"token":"session-token"}})").object());
    ASSERT_TRUE(await(connection.fetchCurrentUser()).value);

    const auto sites = await(connection.fetchSites());
    EXPECT_EQ(sites.error, QStringLiteral("Connection error"));
    const auto transfer = await(connection.transferFileUploads("dev-1", {{"show.tpc", 0}}));
    EXPECT_FALSE(transfer.value) << "a redirected transfer is no transfer";
    EXPECT_EQ(transfer.error, QStringLiteral("Connection error"));
    EXPECT_EQ(await(connection.signString("t", "s")).error, QStringLiteral("Connection error"));
    EXPECT_EQ(await(connection.createFileUploads("dev-1", {{"show.tpc", 0}})).error, QStringLiteral("Connection error"));
    EXPECT_TRUE(front.requests().filter("sign-in").isEmpty()) << "the redirect is not followed";
}

TEST(CloudConnection, AnswersToALoginThatHasEndedChangeNothing)
{
    // The second host name goes both to the namespace and to the front, so one server answers for
    // both. A token sent to the wrong host would thus show up in the same log.
    const QString other = QStringLiteral("other.cloud.test");
    if (!enterNamespace({other}))
        return;
    // The first login is answered at once, every later one a second late.
    const QJsonObject routes{
        {"POST /authenticate", QJsonObject{{"delay", 1}, {"after", 1}}},
        {"GET /users/current", QJsonObject{{"delay", 1}, {"after", 1}}},
        {"GET /users/user-7/projects",
         route(json(R"({"data":[{"id":"site-1","attributes":{"name":"One"}}],"meta":{"token":"renewed-token"}})"), 200, 1)},
    };
    CloudFront front(routes, QString(), QString(), {other});
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    ASSERT_TRUE(logInPlainly(connection)) << "the first login and its user come at once";
    SignalLog log(connection);

    // Logged out while the site listing, which renews the token, is away.
    auto sites = connection.fetchSites();
    Outcome<std::vector<Cloud::Site>> listed;
    sites->callback = listed.callback();
    // The logout has to fall between the arrival of the request and its answer, which the route
    // holds back for a second.
    ASSERT_TRUE(front.waitForArrival("GET /users/user-7/projects"));
    connection.logout();
    // Unlike a released promise, one that is still held is answered when its login ends, and with
    // an error, so a waiting caller is not left hanging.
    ASSERT_TRUE(waitFor([&] { return listed.calls == 1; }));
    EXPECT_FALSE(listed.error.isEmpty());
    EXPECT_FALSE(connection.hasToken()) << "the listing's token came back after the logout";
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(log.take(), (QStringList{"connected:0", "toSite:0"}));

    // Sent to one service, which answers after the host has changed: the
    // other host never gets this login's token.
    auto login = connection.login("plain@example.test", "correct horse");
    Outcome<Cloud::LoginState> first;
    login->callback = first.callback();
    ASSERT_TRUE(front.waitForArrival("POST /authenticate"));
    // The change of host comes while the first service is still holding the answer back. The
    // caller gets its failure, and no signal is expected because the connection was not connected
    // before.
    EXPECT_TRUE(connection.setApiHost(other));
    ASSERT_TRUE(waitFor([&] { return first.calls == 1; }));
    settle(300);
    EXPECT_EQ(first.value, Cloud::Failed);
    EXPECT_FALSE(first.error.isEmpty());
    EXPECT_FALSE(connection.hasToken());
    EXPECT_FALSE(connection.isConnected());
    EXPECT_TRUE(log.take().isEmpty());

    // Logged out while the user is being read: not logged in after all.
    connection.setApiHost(QString::fromLatin1(API_HOST));
    // The first login already recorded its reading of the user. Without removing that entry, the
    // wait below could end before this login has got that far.
    QFile::remove(front.root() + "/arrivals.log");
    login = connection.login("plain@example.test", "correct horse");
    Outcome<Cloud::LoginState> second;
    login->callback = second.callback();
    ASSERT_TRUE(front.waitForArrival("GET /users/current"));
    // At this moment the password has been accepted and only the user is missing. The logout has
    // to win over the user's answer, or the connection would come up after the caller had ended
    // it.
    connection.logout();
    ASSERT_TRUE(waitFor([&] { return second.calls == 1; }));
    settle(100);
    EXPECT_EQ(second.value, Cloud::Failed);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_TRUE(connection.userId().isEmpty());
    EXPECT_FALSE(connection.hasToken());
    EXPECT_TRUE(log.take().filter("connected:1").isEmpty());

    // The requests of a logged-out connection go out without a token.
    const QStringList requests = front.requests();
    // The renewed token came only with the listing that was overtaken by the logout, so it must
    // not appear in any request.
    EXPECT_TRUE(requests.filter("renewed-token").isEmpty()) << requests.join('\n').toStdString();
    // One reading belongs to the first login and one to the last. The login interrupted by the
    // change of host never got to this step.
    EXPECT_EQ(requests.filter("GET|/users/current|").size(), 2) << requests.join('\n').toStdString();
}

TEST(CloudConnection, IdsStayOneSegmentOfTheirPath)
{
    if (!enterNamespace())
        return;
    // A site id from a project file, a user id and device ids from answers.
    const QJsonObject routes{
        {"GET /users/current", route(json(R"({"data":{"id":"7/permissions"}})"))},
    };
    CloudFront front(routes);
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    // The user id "7/permissions" contains a slash. Put into the path as it is, it would address
    // another resource.
    ASSERT_TRUE(await(connection.fetchCurrentUser()).value);
    // The slash, the question mark and the hash would each change the meaning of the URL, so they
    // have to be encoded as "%2F", "%3F" and "%23". The two dots may stay, since between encoded
    // slashes they are only part of a longer name.
    connection.setSiteId(QStringLiteral("s/../../users/7/projects?x#"));
    await(connection.fetchSites());
    await(connection.fetchDevices());
    await(connection.fetchDeviceDetails(QStringLiteral("d?fields=all")));
    await(connection.createFileUploads(QStringLiteral("../d 1"), {{"a", 0}}));
    // A letter outside ASCII is encoded by its UTF-8 bytes: U+00E9 becomes "%C3%A9".
    await(connection.transferFileUploads(QStringLiteral("\u00e9/x"), {{"a", 0}}));
    QStringList paths;
    // Keeps the first two fields, method and path, because the headers do not matter to this test.
    for (const QString &request : front.requests())
        paths << request.section(QLatin1Char('|'), 0, 1);
    EXPECT_EQ(paths, (QStringList{
                         "GET|/users/current",
                         "GET|/users/7%2Fpermissions/projects",
                         "GET|/projects/s%2F..%2F..%2Fusers%2F7%2Fprojects%3Fx%23/logical_devices",
                         "GET|/logical_devices/d%3Ffields%3Dall?fields[logicalDevices]=reported",
                         "POST|/logical_devices/..%2Fd%201/file_uploads",
                         "POST|/logical_devices/%C3%A9%2Fx/file_uploads/transfer",
                     }));
}

TEST(CloudConnection, AServiceThatHangsUpGivesAConnectionError)
{
    if (!enterNamespace())
        return;
    // nginx's 444 drops the connection without a word.
    CloudFront front({}, QStringLiteral("    location /logical_devices/ { return 444; }\n"));
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    // Only paths below /logical_devices/ are cut off, so the login is answered as usual.
    ASSERT_TRUE(logInPlainly(connection));
    const auto details = await(connection.fetchDeviceDetails("dev-1"));
    EXPECT_EQ(details.error, QStringLiteral("Connection error"));
    const auto transfer = await(connection.transferFileUploads("dev-1", {{"show.tpc", 0}}));
    EXPECT_FALSE(transfer.value);
    EXPECT_EQ(transfer.error, QStringLiteral("Connection error"));
    EXPECT_TRUE(connection.isConnected()) << "a dropped request ends no login";
}

TEST(CloudConnection, IdsThatCannotStandAsOneSegmentSendNothing)
{
    if (!enterNamespace())
        return;
    // QUrl turns "%2E" back into a dot, so these would climb the path.
    const QJsonObject routes{
        {"GET /users/current", route(json(R"({"data":{"id":".."}})"))},
        {"GET /logical_devices/...", route(json(R"({"data":{}})"))},
    };
    CloudFront front(routes);
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    ASSERT_TRUE(logInPlainly(connection));
    const QString refused = QStringLiteral("Invalid id");
    // The login accepted ".." as the user's id, as reading the user puts no id into a path. The
    // refusal comes with the first request that needs it as a segment.
    const auto sites = await(connection.fetchSites());
    EXPECT_TRUE(sites.value.empty());
    EXPECT_EQ(sites.error, refused) << "the user id from the answer";
    // A single dot stands for the same level, two dots for the one above, and an empty id would
    // leave two slashes in a row. None of them names a resource.
    for (const char *id : {".", "..", ""}) {
        SCOPED_TRACE(id);
        connection.setSiteId(QString::fromLatin1(id));
        // A refused id is answered through the promise like a reply and not during the call;
        // await() sets its callback only after the call has returned.
        const auto devices = await(connection.fetchDevices());
        EXPECT_TRUE(devices.value.empty());
        EXPECT_EQ(devices.error, refused);
        const auto details = await(connection.fetchDeviceDetails(id));
        EXPECT_EQ(details.value.ccmax, 0);
        EXPECT_EQ(details.error, refused);
        const auto targets = await(connection.createFileUploads(id, {{"show.tpc", 0}}));
        EXPECT_TRUE(targets.value.empty());
        EXPECT_EQ(targets.error, refused);
        const auto transfer = await(connection.transferFileUploads(id, {{"show.tpc", 0}}));
        EXPECT_FALSE(transfer.value);
        EXPECT_EQ(transfer.error, refused);
    }
    // A caller that only ties its callback to a context is answered too; a
    // released promise is not.
    QObject context;
    QString tied;
    connection.fetchDeviceDetails("..")->then(&context, [&](const Cloud::DeviceDetails &, const QString &error) { tied = error; });
    int released = 0;
    // The promise lives only until the end of this statement. The refusal still to come finds it
    // released, and the counter has to stay at 0.
    connection.fetchDeviceDetails(".")->callback = [&](const Cloud::DeviceDetails &, const QString &) { ++released; };
    EXPECT_TRUE(waitFor([&] { return !tied.isEmpty(); }));
    EXPECT_EQ(tied, refused);
    // Only the exact ids "." and ".." are special in a path, so three dots are sent, and the route
    // above answers them.
    EXPECT_EQ(await(connection.fetchDeviceDetails("...")).error, QString()) << "three dots are a name";
    EXPECT_EQ(released, 0);
    EXPECT_TRUE(connection.isConnected()) << "a refused id ends no login";
    QStringList paths;
    for (const QString &request : front.requests())
        paths << request.section(QLatin1Char('|'), 0, 1);
    // Just the login's two requests and the one for "..." reached the server. The fifteen calls
    // with an unusable id left no trace.
    EXPECT_EQ(paths, (QStringList{"POST|/authenticate", "GET|/users/current",
                                  "GET|/logical_devices/...?fields[logicalDevices]=reported"}));
}

TEST(CloudConnection, ATokenTheServiceNoLongerTakesEndsTheLogin)
{
    if (!enterNamespace())
        return;
    const QJsonValue revoked = json(R"({"errors":[{"detail":"Session revoked"}]})");
    const QJsonObject routes{
        {"GET /projects/site-1/logical_devices", route(revoked, 401)},
        {"GET /logical_devices/dev-denied", route(json(R"({"errors":[{"detail":"Forbidden"}]})"), 403)},
        // Refuses the token it was sent with, after a listing renewed it.
        {"GET /logical_devices/dev-slow", route(revoked, 401, 2)},
        {"GET /users/user-7/projects",
         route(json(R"({"data":[{"id":"site-1","attributes":{"name":"Harbour"}}],"meta":{"token":"renewed-token"}})"))},
    };
    CloudFront front(routes);
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    CloudConnection connection;
    pointAtService(connection);
    ASSERT_TRUE(logInPlainly(connection));
    connection.setSite("site-1", "Harbour");
    SignalLog log(connection);

    // Status 403 concerns this one device and leaves the login alone, while 401, used by the
    // routes around it, says that the token itself is refused.
    EXPECT_EQ(await(connection.fetchDeviceDetails("dev-denied")).error, QStringLiteral("Forbidden"));
    EXPECT_TRUE(connection.isConnectedToSite()) << "a refused device is no refused login";
    // The request leaves with the session token, the listing replaces that token meanwhile, and
    // the 401 arrives two seconds later. It speaks of a token no longer in use, so it must fail
    // this call only and not end the renewed login.
    auto slow = connection.fetchDeviceDetails("dev-slow");
    Outcome<Cloud::DeviceDetails> late;
    slow->callback = late.callback();
    ASSERT_TRUE(front.waitForArrival("GET /logical_devices/dev-slow?fields[logicalDevices]=reported"));
    EXPECT_TRUE(await(connection.fetchSites()).error.isEmpty());
    ASSERT_TRUE(waitFor([&] { return late.calls == 1; }));
    EXPECT_EQ(late.error, QStringLiteral("Session revoked"));
    EXPECT_TRUE(connection.isConnectedToSite()) << "the token refused was already replaced";
    EXPECT_TRUE(log.take().isEmpty());

    // The caller learns of the failure, and then the login is over; the
    // site stays for the next login.
    bool connectedWhenTold = false;
    auto devices = connection.fetchDevices();
    Outcome<std::vector<Cloud::Device>> listed;
    // Notes the state at the moment of delivery and then passes the result on to the Outcome,
    // whose callback does the counting.
    devices->callback = [&](const std::vector<Cloud::Device> &value, const QString &error) {
        connectedWhenTold = connection.isConnected();
        listed.callback()(value, error);
    };
    ASSERT_TRUE(waitFor([&] { return listed.calls == 1; }));
    EXPECT_EQ(listed.error, QStringLiteral("Session revoked"));
    // The order matters to callers: they are told while the connection still counts as connected,
    // and the logout with its signals follows.
    EXPECT_TRUE(connectedWhenTold);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(connection.hasToken());
    EXPECT_EQ(connection.siteId(), QStringLiteral("site-1"));
    EXPECT_EQ(log.take(), (QStringList{"connected:0", "toSite:0"}));
    // This request goes out without a token and is refused once more. With no login left to end,
    // there is no second pair of signals.
    EXPECT_EQ(await(connection.fetchDevices()).error, QStringLiteral("Session revoked"));
    EXPECT_TRUE(log.take().isEmpty()) << "logged out once";
    EXPECT_TRUE(front.requests().last().endsWith(QStringLiteral("application/json||"))) << "sent without a token";
}
