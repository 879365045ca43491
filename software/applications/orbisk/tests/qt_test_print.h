#pragma once

// How the tests' failure messages show Qt texts.

#include <QString>
#include <QStringList>

#include <ostream>

// The command tests' round-trip header has the same printer; one build
// batch may bring in both.
#ifndef TIRNEL_TEST_PRINTS_QSTRING
#define TIRNEL_TEST_PRINTS_QSTRING
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
#endif

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}
