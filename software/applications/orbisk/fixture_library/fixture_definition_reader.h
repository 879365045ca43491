#pragma once

#include "orbisk/fixture_library/fixture_library_types.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/function.h"

#include <QMap>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QIODevice;

using FunctionNameIndex = QMap<QString, quint16>;

// What the reader needs of the library for one call.
struct ReaderServices
{
    const std::vector<Function> *functions = nullptr;
    const FunctionNameIndex *functionIndex = nullptr;
    std::function<const FixtureLibraryTypes::Manufacturer *(quint16)> manufacturer;
    std::function<const FixtureModel *(const FixtureModelKey &)> model;
};

constexpr quint16 NO_FUNCTION = 0xFFFF;

// Exact lookup, with the older "Beam Fx" names mapped to their current ones.
quint16 findFunctionIndex(const QString &name, const FunctionNameIndex &index);

// Reads one fixture definition. On failure the error text is set and the
// model is as far as it got; callers discard it.
std::pair<FixtureModel, QString> readFixtureDefinition(QIODevice &device, const ReaderServices &services);

void readManufacturerLines(QIODevice &device,
                           const std::function<void(const FixtureLibraryTypes::Manufacturer &)> &accept);
void readFunctionLines(QIODevice &device, const std::function<void(const Function &)> &accept);
