#pragma once

#include "tarnix_core/archive/object_ptr.h"

#include <map>
#include <memory>

namespace Archive {

// Before-images of edited objects: per array and id the version before the
// edit, or an empty handle when the object did not exist. Move-only.
class EditUndoData
{
public:
    using ObjectMap = std::map<ObjectId, ObjectPtr<ObjectBase>>;
    using ArrayMap = std::map<ArrayId, ObjectMap>;

    EditUndoData() = default;
    EditUndoData(EditUndoData &&other) noexcept = default;
    EditUndoData &operator=(EditUndoData &&other) noexcept = default;
    EditUndoData(const EditUndoData &) = delete;
    EditUndoData &operator=(const EditUndoData &) = delete;
    ~EditUndoData() = default;

    bool isEmpty() const { return !m_arrays || m_arrays->empty(); }
    // Null when empty.
    const ArrayMap *arrays() const { return m_arrays.get(); }
    ArrayMap &arraysForWriting();

private:
    std::unique_ptr<ArrayMap> m_arrays;
};

inline EditUndoData takeEditUndoData(EditUndoData &holder)
{
    return std::move(holder);
}

} // namespace Archive
