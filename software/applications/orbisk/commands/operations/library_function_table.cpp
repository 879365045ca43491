#include "orbisk/commands/operations/library_function_table.h"

#include "orbisk/fixture_library/fixture_library.h"

#include "lx_objects/function.h"

namespace LumekOperations {

bool LibraryFunctionTable::libraryFunction(qint32 index, Entry &entry) const
{
    if (!m_library || index < 0 || size_t(index) >= m_library->functions().size())
        return false;
    const Function &function = m_library->functions()[size_t(index)];
    entry.name = function.name();
    entry.value = function.categories();
    return true;
}

} // namespace LumekOperations
