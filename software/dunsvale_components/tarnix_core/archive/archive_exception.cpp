#include "tarnix_core/archive/archive_exception.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>

namespace Archive {

archive_exception::archive_exception(int32_t code, uint32_t objectId, uint32_t arrayId, uint32_t dbId)
    : std::runtime_error(std::string()), m_code(code), m_dbId(dbId), m_arrayId(arrayId), m_objectId(objectId)
{}

archive_exception::~archive_exception() = default;

const char *archive_exception::what() const noexcept
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Archive error %d (ObjId %u, ArrayId %u, dbId %u)", m_code,
                  m_objectId, m_arrayId, m_dbId);
    m_message = buffer;
    return m_message.c_str();
}

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Built once at start-up, before any translator is installed.
const std::map<int32_t, QString> &errorTexts()
{
    static const std::map<int32_t, QString> texts = {
        {0, translated("Internal error")},
        {1, translated("Commit failure")},
        {2, translated("Database already present")},
        {3, translated("Database not present")},
        {4, translated("Database not initialised")},
        {5, translated("File open error")},
        {6, translated("Unknown array")},
        {7, translated("File save error")},
        {8, translated("Array not present")},
        {9, translated("Array load error")},
        {10, translated("Recover ID failed")},
        {11, translated("Swap error")},
        {12, translated("Find error")},
        {13, translated("Edit transaction already started")},
        {14, translated("Edit transaction not started")},
        {15, translated("Edit transaction calling transponders")},
        {16, translated("ID allocation failed on add")},
        {17, translated("Added object already exists")},
        {18, translated("Sequence number mismatch on add")},
        {19, translated("Removed invalid object")},
        {20, translated("Sequence number mismatch on remove")},
        {21, translated("Restored object has pending edits")},
        {22, translated("Restored object already esixts")},
        {23, translated("Restored invalid object")},
        {24, translated("ID allocation failed on restore")},
        {25, translated("Replaced object has pending edits")},
        {26, translated("Replaced invalid object")},
        {27, translated("Sequence number mismatch on replace")},
        {28, translated("Directory number already used")},
        // 29 and 30 are raised by nothing; they keep the texts they always had.
        {29, translated("Restored invalid object")},
        {30, translated("Directory number already used")},
        {31, translated("Directory number not used")},
        {32, translated("Archive object not already present")},
        {33, translated("Not recording edits")},
    };
    return texts;
}

[[maybe_unused]] const bool errorTextsBuilt = !errorTexts().empty();

} // namespace

QString errorText(int32_t code)
{
    const auto &texts = errorTexts();
    auto found = texts.find(code);
    return found != texts.end() ? found->second : QCoreApplication::translate("QObject", "Unknown error");
}

} // namespace Archive
