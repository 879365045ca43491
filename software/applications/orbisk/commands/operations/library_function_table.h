#pragma once

// The fixture library's functions as the model operations ask for them.

#include "lx_gui/operations/fixture_model_operations.h"

class FixtureLibrary;

namespace LumekOperations {

class LibraryFunctionTable : public VastelOperations::FixtureFunctionTable
{
public:
    explicit LibraryFunctionTable(const FixtureLibrary *library) : m_library(library) {}
    bool libraryFunction(qint32 index, Entry &entry) const override;

private:
    const FixtureLibrary *m_library;
};

} // namespace LumekOperations
