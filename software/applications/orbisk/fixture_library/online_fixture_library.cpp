#include "orbisk/fixture_library/online_fixture_library.h"

#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/http_get.h"

#include "os/durable_file.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/progress_handler.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>

namespace {

// The first secure request of a process loads the TLS library, sets it up
// and reads the system's certificate folders: a tenth of the program's start
// when done where the request is made, on the GUI thread.
std::atomic<bool> onlineLibTlsReady{false};

constexpr int onlineLibVersion = 4;

void onlineLibDebug(const char *text, const QString &detail)
{
    Tarnix::debugPrintf("%s%s\n", text, detail.toUtf8().constData());
}

// A name taken from the server or the index may only name one entry inside
// its folder.
bool onlineLibSafeName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && !name.contains(QLatin1String("%2f"), Qt::CaseInsensitive);
}

quint32 onlineLibBigEndian(const QByteArray &bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// An SQLite file holds whole pages, as many as its header counts when that
// count is current (its change counter matches the one the count was
// written with).
bool onlineLibWholeDatabase(const QByteArray &body)
{
    static const QByteArray magic("SQLite format 3", 16);
    constexpr int headerSize = 100;
    if (body.size() < headerSize || !body.startsWith(magic))
        return false;
    quint32 pageSize = onlineLibBigEndian(body, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || quint32(body.size()) % pageSize != 0)
        return false;
    const quint32 pages = onlineLibBigEndian(body, 28, 4);
    const bool countCurrent = onlineLibBigEndian(body, 24, 4) == onlineLibBigEndian(body, 92, 4);
    return !countCurrent || pages == 0 || quint64(pages) * pageSize == quint64(body.size());
}

} // namespace

const char *const OnlineFixtureLibrary::IndexPath = "/fixtures/fixture_index.sqlite";
const char *const OnlineFixtureLibrary::AddressSetting = "FixtureLibrary/OnlineAddress";

QStringList OnlineFixtureLibrary::listFiles()
{
    return {QString::fromLatin1(IndexPath), QStringLiteral("/fixtures/functions.txt"),
            QStringLiteral("/fixtures/manufacturers.txt"), QStringLiteral("/fixtures/colours.txt"),
            QStringLiteral("/fixtures/huecomponents.txt")};
}

OnlineFixtureLibrary::OnlineFixtureLibrary(const QString &baseAddress, const QString &systemFolder,
                                           const QString &userFolder, const QString &downloadsFolder,
                                           const QNetworkProxy *proxy)
    : m_baseAddress(baseAddress), m_systemFolder(systemFolder), m_userFolder(userFolder),
      m_downloadsFolder(downloadsFolder),
      m_versionPath(QStringLiteral("/fixture_library/v%1").arg(onlineLibVersion))
{
    if (proxy) {
        m_proxy = *proxy;
        m_hasProxy = true;
    }
    qRegisterMetaType<OnlineFixtureLibraryErrors>("OnlineFixtureLibrary::OnlineFixtureLibraryErrors");
    QDir().mkpath(m_downloadsFolder + QStringLiteral("/fixtures"));
    QDir().mkpath(m_downloadsFolder + QStringLiteral("/gobos"));
    // The TLS set-up runs beside the window's making; the lists are asked
    // for once it is done.
    if (!onlineLibTlsReady.load() && QUrl(m_baseAddress).scheme() == QLatin1String("https")) {
        m_tlsSetUp.reset(QThread::create([] {
            QSslConfiguration::defaultConfiguration();
            onlineLibTlsReady.store(true);
        }));
        connect(m_tlsSetUp.get(), &QThread::finished, this, [this] {
            m_tlsSetUp->wait();
            m_tlsSetUp.reset();
            if (m_started)
                requestListFiles();
        });
        m_tlsSetUp->start();
    }
    // Loading the database driver and the network stack is a fair part of
    // the program's start: both come once the window is up, or on first use.
    QTimer::singleShot(0, this, &OnlineFixtureLibrary::start);
}

void OnlineFixtureLibrary::start()
{
    if (m_started)
        return;
    m_started = true;
    // A connection of its own: Qt's default one belongs to whoever made it
    // first, and a second library (a wizard's beside the engine's) would
    // otherwise close the first one's index under it.
    static QAtomicInt instances;
    m_database = QSqlDatabase::addDatabase(
        QStringLiteral("QSQLITE"),
        QStringLiteral("online_fixture_index_%1").arg(instances.fetchAndAddRelaxed(1)));
    openIndex();

    m_network = new QNetworkAccessManager(this);
    if (m_hasProxy)
        m_network->setProxy(m_proxy);
    connect(m_network, &QNetworkAccessManager::finished, this, &OnlineFixtureLibrary::networkReplyFinished);
    if (!m_tlsSetUp)
        requestListFiles();
}

QSqlQuery &OnlineFixtureLibrary::indexQuery()
{
    start();
    return m_indexQuery;
}

void OnlineFixtureLibrary::requestListFiles()
{
    for (const QString &relative : listFiles())
        requestListFile(relative);
}

OnlineFixtureLibrary::~OnlineFixtureLibrary()
{
    if (m_tlsSetUp)
        m_tlsSetUp->wait();
    if (!m_started)
        return;
    closeIndex();
    const QString connection = m_database.connectionName();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
}

void OnlineFixtureLibrary::closeIndex()
{
    m_indexQuery = QSqlQuery();
    if (m_database.isOpen())
        m_database.close();
}

void OnlineFixtureLibrary::openIndex()
{
    const QString path = m_downloadsFolder + QLatin1String(IndexPath);
    if (!QFileInfo::exists(path))
        return;
    closeIndex();
    m_database.setDatabaseName(path);
    // The index comes from the server; nothing here writes to it.
    m_database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!m_database.open() || !m_database.isValid() || !m_database.isOpen()) {
        onlineLibDebug("Failed to open the Fixture Database located at ", path);
        return;
    }
    QString text = QStringLiteral("SELECT manuId, modelId, modeId, name, filename, revision, generatorRev, "
                                  "class, modeName FROM fixtures");
    if (m_database.record(QStringLiteral("fixtures")).contains(QStringLiteral("orbisk")))
        text += QStringLiteral(" WHERE orbisk=1");
    QSqlQuery query(m_database);
    query.setForwardOnly(false);
    query.exec(text);
    m_indexQuery = query;
}

QUrl OnlineFixtureLibrary::address(const QString &path) const
{
    QUrl url(m_baseAddress);
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

QNetworkRequest OnlineFixtureLibrary::request(const QString &path) const
{
    QNetworkRequest request(address(path));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

void OnlineFixtureLibrary::requestListFile(const QString &relativePath)
{
    QString etag;
    if (QFileInfo::exists(m_downloadsFolder + relativePath))
        etag = VersionedSettings::instance().value(relativePath).toString();
    QNetworkRequest listRequest = request(m_versionPath + relativePath);
    listRequest.setRawHeader("If-None-Match", etag.toLatin1());
    m_network->get(listRequest);
}

QString OnlineFixtureLibrary::relativePathOf(const QUrl &url) const
{
    // An encoded slash would turn into a separator once decoded.
    if (url.path(QUrl::FullyEncoded).contains(QLatin1String("%2f"), Qt::CaseInsensitive))
        return QString();
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(m_versionPath + QLatin1Char('/')))
        return QString();
    const QString relative = path.mid(m_versionPath.size());
    const QStringList parts = relative.mid(1).split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.first() != QLatin1String("fixtures"))
        return QString();
    for (const QString &part : parts) {
        if (!onlineLibSafeName(part))
            return QString();
    }
    return relative;
}

void OnlineFixtureLibrary::networkReplyFinished(QNetworkReply *reply)
{
    const QString requestPath = reply->request().url().path();
    if (reply->error() == QNetworkReply::NoError) {
        takeAnswer(reply->request().url(), reply->url(),
                   reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                   reply->rawHeader("ETag"));
    } else {
        if (reply->error() != QNetworkReply::ContentNotFoundError &&
            requestPath.contains(QLatin1String(IndexPath)))
            emit onlineFixtureLibraryError(IndexUnavailable);
        onlineLibDebug("Error server responded with the following ", reply->errorString());
    }
    reply->deleteLater();
}

bool OnlineFixtureLibrary::takeAnswer(const QUrl &requestUrl, const QUrl &finalUrl, int status,
                                      const QByteArray &body, const QByteArray &etagHeader)
{
    if (!QUrl(m_baseAddress).isParentOf(finalUrl)) {
        emit onlineFixtureLibraryError(IndexUnavailable);
        onlineLibDebug("Fixture library request redirected to ", finalUrl.toString());
        return false;
    }
    if (status != 200)
        return false;
    const QString relative = relativePathOf(requestUrl);
    if (relative.isEmpty()) {
        onlineLibDebug("Refused to store the fixture library file ", requestUrl.path());
        return false;
    }
    const bool isIndex = relative.contains(QLatin1String(IndexPath));
    if (isIndex)
        closeIndex();
    const QString local = m_downloadsFolder + relative;
    static const QRegularExpression lastTwo(QStringLiteral("([^\\/]+)\\/([^\\/]+)$"));
    const QString folder = lastTwo.match(local).captured(1);
    if (!storeBody(local, folder, body)) {
        // The previous index stays in use.
        if (isIndex)
            openIndex();
        return false;
    }
    if (listFiles().contains(relative)) {
        QString etag = QString::fromLatin1(etagHeader);
        etag.remove(QStringLiteral("-gzip"));
        VersionedSettings::instance().setValue(relative, etag);
        if (isIndex)
            openIndex();
    } else {
        emit newFixtureDownloaded(local);
    }
    return true;
}

bool OnlineFixtureLibrary::storeBody(const QString &localPath, const QString &folder, const QByteArray &body)
{
    if (!folder.isEmpty() && folder != QLatin1String("fixtures") && folder != QLatin1String("gobos")) {
        const QString path = m_downloadsFolder + QStringLiteral("/fixtures/") + folder;
        if (!QFileInfo(path).isDir() && !QDir().mkdir(path)) {
            onlineLibDebug("Error creating directory ", folder);
            return false;
        }
    }
    if (body.isEmpty())
        return false;
    // A front that answers with a page of its own, or an answer cut short,
    // must not replace the index in use: it would empty the list, and with
    // its ETag kept the server would not be asked again.
    if (localPath.endsWith(QLatin1String(IndexPath)) && !onlineLibWholeDatabase(body)) {
        onlineLibDebug("Refused to store the fixture library file ", localPath);
        return false;
    }
    const bool existed = QFileInfo::exists(localPath);
    Os::DurableFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        onlineLibDebug(existed ? "Error updating the following file "
                               : "Error writing to the following file ",
                       localPath);
        return false;
    }
    if (file.write(body) != body.size() || !file.commit()) {
        file.discard();
        onlineLibDebug(existed ? "Error updating the following file "
                               : "Error writing to the following file ",
                       localPath);
        return false;
    }
    return true;
}

QString OnlineFixtureLibrary::downloadFixture(const FixtureLibrary &library, const FixtureModelKey &key,
                                              ProgressHandler *progress)
{
    struct StageGuard
    {
        ProgressHandler *progress;
        ~StageGuard()
        {
            if (progress)
                progress->endStage();
        }
    };
    if (progress)
        progress->beginStage(1);
    StageGuard stage{progress};
    start();

    const QString indexPath = m_downloadsFolder + QLatin1String(IndexPath);
    if (!m_database.isOpen()) {
        m_database.setDatabaseName(indexPath);
        if (!QFileInfo::exists(indexPath) || !m_database.open()) {
            onlineLibDebug("Failed to open the Fixture Database located at ", indexPath);
            return QString();
        }
    }
    const QString folder =
        library.manufacturerName(key.manufacturerId()).toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    if (!onlineLibSafeName(folder))
        return QString();

    QSqlQuery lookup(m_database);
    if (!lookup.prepare(
            QStringLiteral("SELECT filename FROM fixtures WHERE manuId = ? AND modelId = ? AND modeId = ?")))
        return QString();
    lookup.addBindValue(uint(key.manufacturerId()));
    lookup.addBindValue(uint(key.modelId()));
    lookup.addBindValue(uint(key.modeId()));
    if (!lookup.exec())
        return QString();
    const QString fileName = lookup.next() ? lookup.value(0).toString() : QString();
    if (!onlineLibSafeName(fileName))
        return QString();

    if (progress)
        progress->setText(tr("Downloading %1").arg(fileName));
    const QString relative = QLatin1Char('/') + folder + QLatin1Char('/') + fileName;
    const QString local = m_downloadsFolder + QStringLiteral("/fixtures") + relative;
    // The manager's client can take a connection that ends inside a chunked
    // body for the end of the answer; this one knows the answer's framing.
    const QUrl url = address(m_versionPath + QStringLiteral("/fixtures") + relative);
    HttpGet get(url, m_proxy);
    bool finished = false;
    connect(&get, &HttpGet::finished, this, [&finished] { finished = true; });
    get.start();
    // Wakes the wait so a cancel from the progress display is seen.
    QTimer tick;
    tick.start(50);
    // A server that accepts and then stays silent must not hold the caller
    // for good.
    QElapsedTimer waited;
    waited.start();
    while (!finished) {
        if (progress && progress->isCancelled()) {
            get.abort();
            return QString();
        }
        if (waited.hasExpired(m_downloadTimeout)) {
            get.abort();
            return QString();
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!get.errorText().isEmpty()) {
        onlineLibDebug("Error server responded with the following ", get.errorText());
        return QString();
    }
    // A 200 whose body could not be stored (an empty one) must not hand back
    // the previous file as if it had just arrived.
    if (!takeAnswer(url, get.url(), get.status(), get.body(), get.rawHeader("ETag")))
        return QString();
    return local;
}
