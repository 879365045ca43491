#pragma once

// Python's regular-expression engine as a second opinion: for each input,
// whether re.fullmatch takes it, once per pattern. Empty when Python did
// not answer (the test's assertion says so).

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

inline QJsonArray pythonFullMatches(const QJsonArray &patterns, const QJsonArray &inputs)
{
    const QByteArray script = "import json, re, sys\n"
                              "d = json.load(sys.stdin)\n"
                              "print(json.dumps([[bool(re.fullmatch(p, s)) for p in d[0]] for s in d[1]]))\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    if (!python.waitForStarted(10000)) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    python.write(QJsonDocument(QJsonArray{patterns, inputs}).toJson());
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}
