// The release feed as the checker fetches it, here from a file address so
// that nothing leaves the machine: releases, notes, platforms and links,
// judged against the running version.
//
// Input: four bytes of the running version (major, minor, build, release),
// then the feed.

#include "tarnix_core/network/version_checker.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct FeedFuzzSetup
{
    std::unique_ptr<QTemporaryDir> root = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    int argc = 1;
    char name[20] = "release_feed_fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QString feed = root->path() + QStringLiteral("/orbisk_notifications.xml");
};

FeedFuzzSetup &feedFuzzSetup()
{
    static FeedFuzzSetup setup;
    return setup;
}

// Only web addresses are ever offered as links.
void feedFuzzCheckLink(const QUrl &url)
{
    if (!url.isEmpty() && url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    feedFuzzSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const FeedFuzzSetup &setup = feedFuzzSetup();
    {
        QFile file(setup.feed);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data) + 4, qint64(size - 4)) != qint64(size - 4))
            abort();
    }
    const SoftwareVersion running = SoftwareVersion::fromByteArray(QByteArray(reinterpret_cast<const char *>(data), 4));
    VersionChecker checker(running, QUrl::fromLocalFile(setup.feed));
    QEventLoop loop;
    bool answered = false;
    QObject::connect(&checker, &VersionChecker::releaseDataAvailable, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!answered)
        abort();
    for (int kind : {VersionChecker::Update, VersionChecker::Upgrade, VersionChecker::PreRelease}) {
        const SoftwareVersion offered = checker.availableVersion(kind);
        if (offered.isNull())
            continue;
        // Only releases newer than the running one are offered.
        if (!(running < offered))
            abort();
        feedFuzzCheckLink(checker.downloadPage(offered));
        (void)checker.releaseNotes(offered);
    }
    return 0;
}
