#pragma once

namespace VastelOperations {

// Base of the undo records that the project operations hand to commands.
class UndoData
{
public:
    virtual ~UndoData();
};

} // namespace VastelOperations
