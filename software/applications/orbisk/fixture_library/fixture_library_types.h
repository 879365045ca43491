#pragma once

#include <QString>
#include <QtGlobal>

namespace FixtureLibraryTypes {

struct Manufacturer
{
    quint16 id = 0;
    quint16 estaId = 0xFFFF;
    QString name;
};

} // namespace FixtureLibraryTypes
