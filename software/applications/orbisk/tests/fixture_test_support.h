#pragma once

#include "orbisk/fixture_library/fixture_definition_reader.h"

#include "qt_test_print.h"

#include <QBuffer>
#include <QByteArray>

#include <map>
#include <ostream>

// The built-in function table as the library would hold it after loading.
struct TestFunctions
{
    std::vector<Function> functions;
    FunctionNameIndex index;
    std::map<quint16, FixtureLibraryTypes::Manufacturer> manufacturers;
    std::map<quint32, FixtureModel> models;

    TestFunctions()
    {
        const char *names[] = {"Intensity",   "Cyan",       "Magenta",    "Yellow",       "Colour Temperature",
                               "Amber",       "White",      "Strobe",     "Pan",          "Tilt",
                               "Colour Mode", "Colour",     "Colour Mode 2", "Colour 2", "Gobo",
                               "Gobo Rotation", "Gobo 2",   "Gobo 2 Rotation", "Gobo 3", "Gobo 3 Rotation",
                               "Gobo Shake", "Prism",       "Iris",       "Warm White",   "Cool White",
                               "Hue",         "Saturation", "Brightness", "Beam Fx <>",   "Control"};
        for (const char *name : names)
            append(QString::fromLatin1(name), 0x08);
        functions[index.value(QStringLiteral("Control"))].setCategories(0x80);
        for (int t = 0; t < 10; ++t)
            append(QStringLiteral("Hue Table %1").arg(t), 0x80);
    }
    void append(const QString &name, qint32 kind)
    {
        index.insert(name, quint16(functions.size()));
        functions.emplace_back(name, kind);
    }
    quint32 id(const char *name) const { return index.value(QLatin1String(name), NO_FUNCTION); }

    ReaderServices services() const
    {
        ReaderServices s;
        s.functions = &functions;
        s.functionIndex = &index;
        s.manufacturer = [this](quint16 id) -> const FixtureLibraryTypes::Manufacturer * {
            auto it = manufacturers.find(id);
            return it == manufacturers.end() ? nullptr : &it->second;
        };
        s.model = [this](const FixtureModelKey &key) -> const FixtureModel * {
            auto it = models.find(key.word());
            return it == models.end() ? nullptr : &it->second;
        };
        return s;
    }

    std::pair<FixtureModel, QString> read(const QByteArray &text) const
    {
        QByteArray copy = text;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        return readFixtureDefinition(buffer, services());
    }
};
