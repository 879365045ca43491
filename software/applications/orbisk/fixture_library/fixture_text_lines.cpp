#include "orbisk/fixture_library/fixture_text_lines.h"

#include "tarnix_core/util/local_text.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QTextCodec>

FixtureTextLines::FixtureTextLines(QIODevice &device) : m_device(device) {}

void FixtureTextLines::start()
{
    m_started = true;
    const QByteArray head = m_device.peek(4);
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_device.read(3);
        return;
    }
    const bool utf16 = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
    const bool utf32 = head.startsWith(QByteArray("\xFF\xFE\0\0", 4)) || head.startsWith(QByteArray("\0\0\xFE\xFF", 4));
    if (!utf16 && !utf32)
        return;
    // Wide encodings cannot be split at a newline byte; such files are small.
    QTextCodec *codec = QTextCodec::codecForUtfText(head);
    const QString text = codec->toUnicode(m_device.readAll());
    m_lines = text.split(QLatin1Char('\n'));
    m_wide = true;
}

bool FixtureTextLines::next(QString &line)
{
    if (!m_started)
        start();
    if (m_wide) {
        if (m_nextLine >= m_lines.size())
            return false;
        line = m_lines[m_nextLine++];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (m_nextLine == m_lines.size() && line.isEmpty())
            return false;
        return true;
    }
    if (m_device.atEnd())
        return false;
    QByteArray bytes = m_device.readLine();
    if (bytes.isEmpty() && m_device.atEnd())
        return false;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = Tarnix::decodeLocalText(bytes);
    return true;
}

QString preparedLine(const QString &line)
{
    const int comment = line.indexOf(QLatin1String("//"));
    return (comment < 0 ? line : line.left(comment)).trimmed();
}

QString libraryTr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}
