#pragma once

// The tarnix_core release feed server on 127.0.0.1, serving the feeds
// written into a temporary folder; stopped with the object.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace ShellTest {

class ReleaseFeedPeer
{
public:
    // Serves for a minute unless told how many seconds.
    explicit ReleaseFeedPeer(int seconds = 0)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral(TIRNEL_FEED_SERVER), m_dir.path()};
        if (seconds > 0)
            arguments << QString::number(seconds);
        m_process.start(QStringLiteral("python3"), arguments);
        if (m_process.waitForStarted(30000) && m_process.waitForReadyRead(30000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~ReleaseFeedPeer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    ReleaseFeedPeer(const ReleaseFeedPeer &) = delete;
    ReleaseFeedPeer &operator=(const ReleaseFeedPeer &) = delete;

    void addFeed(const QString &name, const QByteArray &text)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }
    int port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace ShellTest
