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

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Built once at start-up, before any translator is installed.
const std::map<int32_t, QString> &errorTexts()
{
    static const std::map<int32_t, QString> texts = {
        {0, tr("Internal error")},
        {1, tr("Commit failure")},
        {2, tr("Database already present")},
        {3, tr("Database not present")},
        {4, tr("Database not initialised")},
        {5, tr("File open error")},
        {6, tr("Unknown array")},
        {7, tr("File save error")},
        {8, tr("Array not present")},
        {9, tr("Array load error")},
        {10, tr("Recover ID failed")},
        {11, tr("Swap error")},
        {12, tr("Find error")},
        {13, tr("Edit transaction already started")},
        {14, tr("Edit transaction not started")},
        {15, tr("Edit transaction calling transponders")},
        {16, tr("ID allocation failed on add")},
        {17, tr("Added object already exists")},
        {18, tr("Sequence number mismatch on add")},
        {19, tr("Removed invalid object")},
        {20, tr("Sequence number mismatch on remove")},
        {21, tr("Restored object has pending edits")},
        {22, tr("Restored object already esixts")},
        {23, tr("Restored invalid object")},
        {24, tr("ID allocation failed on restore")},
        {25, tr("Replaced object has pending edits")},
        {26, tr("Replaced invalid object")},
        {27, tr("Sequence number mismatch on replace")},
        {28, tr("Directory number already used")},
        // 29 and 30 are raised by nothing; they keep the texts they always had.
        {29, tr("Restored invalid object")},
        {30, tr("Directory number already used")},
        {31, tr("Directory number not used")},
        {32, tr("Archive object not already present")},
        {33, tr("Not recording edits")},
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
