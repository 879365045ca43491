/*
 * Defines the virtual destructor through which derived undo records are destroyed.
 */
#include "lx_gui/operations/undo_data.h"

namespace VastelOperations {

UndoData::~UndoData() = default;

} // namespace VastelOperations
