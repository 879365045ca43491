#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// Library messages are translated in the generic context.
QString libraryTr(const char *text);

// Physical lines of a library text file. A byte-order mark selects its
// encoding; without one each line is read as local 8-bit text.
class FixtureTextLines
{
public:
    explicit FixtureTextLines(QIODevice &device);
    bool next(QString &line);

private:
    QIODevice &m_device;
    bool m_wide = false;
    bool m_started = false;
    QStringList m_lines;
    int m_nextLine = 0;
    void start();
};

// Comment cut at "//" and white space trimmed: what every reader parses.
QString preparedLine(const QString &line);
