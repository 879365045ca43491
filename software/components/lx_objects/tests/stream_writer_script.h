#pragma once

// The independent writers of old stream forms (tests/data/write_*.py): each
// writes its files into a folder with an expectations.txt that names every
// file and what a correct reader makes of it, one "file<TAB>description" line
// each ("error" where the read must fail).

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace StreamWriterScript {

inline ::testing::AssertionResult run(const char *script, const QString &folder)
{
    QProcess python;
    python.start("python3", {QStringLiteral(TIRNEL_TEST_DATA_DIR "/") + QLatin1String(script), folder});
    if (!python.waitForFinished(60000))
        return ::testing::AssertionFailure() << script << ": " << python.errorString().toStdString();
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return ::testing::AssertionFailure() << script << ": " << python.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

struct Expectation
{
    QString file;
    QString description;
};

inline std::vector<Expectation> expectations(const QString &folder)
{
    std::vector<Expectation> result;
    QFile file(folder + QStringLiteral("/expectations.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream lines(&file);
    while (!lines.atEnd()) {
        const QStringList parts = lines.readLine().split('\t');
        EXPECT_EQ(parts.size(), 2);
        if (parts.size() == 2)
            result.push_back({parts[0], parts[1]});
    }
    return result;
}

using Reader = std::function<QString(const QString &path)>;
using Readers = std::vector<std::pair<QString, Reader>>;

// Reads every expected file with the reader of its name's prefix and answers
// how many were checked.
inline int checkAll(const QString &folder, const Readers &readers)
{
    int checked = 0;
    for (const Expectation &e : expectations(folder)) {
        const QString path = folder + QLatin1Char('/') + e.file;
        for (const auto &reader : readers) {
            if (!e.file.startsWith(reader.first))
                continue;
            ++checked;
            if (e.description == QLatin1String("error")) {
                EXPECT_THROW(reader.second(path), std::runtime_error) << e.file.toStdString();
            } else {
                EXPECT_EQ(reader.second(path).toStdString(), e.description.toStdString()) << e.file.toStdString();
            }
        }
    }
    return checked;
}

} // namespace StreamWriterScript
