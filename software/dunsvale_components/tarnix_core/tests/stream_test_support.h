#pragma once

// Small helpers shared by the stream tests.

#include "tarnix_core/util/date_time.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace StreamTest {

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The text of the runtime_error the action throws, or "no error".
inline std::string errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return "no error";
}

// Every field different.
inline Tarnix::DateTime sampleDateTime()
{
    Tarnix::DateTime value;
    value.second = 1;
    value.minute = 2;
    value.hour = 3;
    value.weekday = 4;
    value.day = 5;
    value.month = 6;
    value.year = 21;
    return value;
}

} // namespace StreamTest
