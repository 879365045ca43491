#include "tarnix_core/archive/edit_undo_data.h"

namespace Archive {

EditUndoData::ArrayMap &EditUndoData::arraysForWriting()
{
    if (!m_arrays)
        m_arrays = std::make_unique<ArrayMap>();
    return *m_arrays;
}

} // namespace Archive
