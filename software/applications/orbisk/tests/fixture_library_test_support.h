#pragma once

// A fixture library over real folders in a temporary directory.

#include "orbisk/fixture_library/fixture_library.h"

#include "qt_test_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace LibraryTestSupport {


const char FUNCTIONS[] = "Intensity = i\nCyan = c\nMagenta = c\nYellow = c\nColour Temperature = c\nWhite = c\n"
                         "Strobe = b\nPan = p\nTilt = p\n";

inline QByteArray definition(const char *name, int manufacturer, int model, const char *extra = "")
{
    return QByteArray("fixture = ") + name + "\nmanuid = " + QByteArray::number(manufacturer) +
           "\nmodelid = " + QByteArray::number(model) + "\nclass = led\n" + extra +
           "patchgroup = fixture\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n";
}

const char WHITE_MIXER[] = "patchgroup = fixture\nparameter = Cyan\ntype = ltp8bit\nrange = 0, 255, %\n"
                           "parameter = Magenta\ntype = ltp8bit\nrange = 0, 255, %\n"
                           "parameter = Yellow\ntype = ltp8bit\nrange = 0, 255, %\n"
                           "parameter = White\ntype = ltp8bit\nrange = 0, 255, %\n";

class LibraryTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString system() const { return root.path() + QStringLiteral("/system"); }
    QString user() const { return root.path() + QStringLiteral("/user"); }
    QString downloads() const { return root.path() + QStringLiteral("/downloads"); }

    void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeLists()
    {
        write(system() + "/fixtures/manufacturers.txt", "Maker = 42 ; ESTAId = 4A50\nOther = 7\nCustom = 100\n");
        write(system() + "/fixtures/functions.txt", FUNCTIONS);
        write(user() + "/Fixtures/manufacturers.txt", "Maker Renamed = 42 ; ESTAId = 4A50\n");
    }
    static QStringList texts(const MultipleAnnotatedMessageHandler &messages)
    {
        QStringList out;
        for (const auto &m : messages.messages())
            out << m.text;
        return out;
    }
};

} // namespace LibraryTestSupport
