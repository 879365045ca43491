#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Archive {

// The one exception the database raises for its own failures.
class archive_exception : public std::runtime_error
{
public:
    archive_exception(int32_t code, uint32_t objectId, uint32_t arrayId, uint32_t dbId);
    archive_exception(const archive_exception &other) = default;
    ~archive_exception() override;

    // "Archive error %d (ObjId %u, ArrayId %u, dbId %u)"
    const char *what() const noexcept override;

    int32_t code() const { return m_code; }
    uint32_t dbId() const { return m_dbId; }
    uint32_t arrayId() const { return m_arrayId; }
    uint32_t objectId() const { return m_objectId; }

private:
    int32_t m_code;
    uint32_t m_dbId;
    uint32_t m_arrayId;
    uint32_t m_objectId;
    mutable std::string m_message;
};

// The user-facing text of an error code, or "Unknown error".
QString errorText(int32_t code);

} // namespace Archive
