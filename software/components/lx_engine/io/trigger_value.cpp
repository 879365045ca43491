#include "lx_engine/io/trigger_value.h"

#include "tarnix_core/util/log.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t TRIGGER_VALUE_LOG_AREA = 5;
constexpr int32_t TRIGGER_VALUE_LOG_LEVEL = 2;

char *triggerValueCopyText(const char *text, size_t length)
{
    char *copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

int32_t triggerValueSaturate(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

bool triggerValueFail(const char **error, const char *text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

TriggerValue::TriggerValue(const TriggerValue &other)
    : m_type(other.m_type), m_value(other.m_value), m_range(other.m_range)
{
    if (m_type == String && other.m_text)
        m_text = triggerValueCopyText(other.m_text, std::strlen(other.m_text));
}

TriggerValue::TriggerValue(TriggerValue &&other) noexcept
    : m_type(other.m_type), m_value(other.m_value), m_text(other.m_text), m_range(other.m_range)
{
    other.m_text = nullptr;
    other.m_type = Empty;
    other.m_range = -1;
}

TriggerValue &TriggerValue::operator=(const TriggerValue &other)
{
    if (this == &other)
        return *this;
    // Copy first: the other value may own the only text we are about to free.
    char *text = other.m_type == String && other.m_text
                     ? triggerValueCopyText(other.m_text, std::strlen(other.m_text))
                     : nullptr;
    release();
    m_type = other.m_type;
    m_value = other.m_value;
    m_text = text;
    m_range = other.m_range;
    return *this;
}

TriggerValue &TriggerValue::operator=(TriggerValue &&other) noexcept
{
    if (this == &other)
        return *this;
    release();
    m_type = other.m_type;
    m_value = other.m_value;
    m_text = other.m_text;
    m_range = other.m_range;
    other.m_text = nullptr;
    other.m_type = Empty;
    other.m_range = -1;
    return *this;
}

TriggerValue::~TriggerValue()
{
    release();
}

void TriggerValue::release()
{
    delete[] m_text;
    m_text = nullptr;
}

void TriggerValue::setInteger(int32_t value, int32_t range)
{
    release();
    m_type = Integer;
    m_value = value;
    m_range = range;
}

void TriggerValue::setReal(int32_t value)
{
    release();
    m_type = Real;
    m_value = value;
    m_range = 0;
}

void TriggerValue::setIpAddress(uint32_t address)
{
    release();
    m_type = IpAddress;
    m_value = int32_t(address);
    m_range = 0;
}

void TriggerValue::setString(const char *text, int32_t length)
{
    // The text may be our own: copy before freeing.
    char *copy = nullptr;
    if (text)
        copy = triggerValueCopyText(text, length < 0 ? std::strlen(text) : strnlen(text, size_t(length)));
    release();
    m_type = String;
    m_value = 0;
    m_text = copy;
    m_range = -1;
}

bool TriggerValue::toInteger(int32_t &out, const char **error) const
{
    switch (m_type) {
    case Integer:
    case IpAddress:
        out = m_value;
        return true;
    case Real:
        out = m_value / 65536;
        return true;
    case String:
        return triggerValueFail(error, "Can't convert string to integer");
    default:
        return triggerValueFail(error, "Can't convert unknown type to integer");
    }
}

bool TriggerValue::toReal(int32_t &out, const char **error) const
{
    switch (m_type) {
    case Integer:
        out = triggerValueSaturate(int64_t(m_value) * 65536);
        return true;
    case Real:
    case IpAddress:
        out = m_value;
        return true;
    case String:
        return triggerValueFail(error, "Can't convert string to real");
    default:
        return triggerValueFail(error, "Can't convert unknown type to real");
    }
}

bool TriggerValue::toFraction(int32_t &out, const char **error) const
{
    switch (m_type) {
    case Integer:
        if (m_range == -1)
            return triggerValueFail(error, "Can't convert unbound integer to fraction");
        if (m_range == 0)
            return triggerValueFail(error, "Can't convert integer of range 0 to fraction");
        // IO modules hand over full 16-bit scales: the product needs 64 bits.
        out = triggerValueSaturate(int64_t(m_value) * 65536 / m_range);
        return true;
    case Real:
        out = m_value;
        return true;
    case String:
        return triggerValueFail(error, "Can't convert string to fraction");
    case IpAddress:
        return triggerValueFail(error, "Can't convert ip address to fraction");
    default:
        return triggerValueFail(error, "Can't convert unknown type to fraction");
    }
}

bool TriggerValue::toIpAddress(uint32_t &out, const char **error) const
{
    switch (m_type) {
    case Integer:
    case IpAddress:
        out = uint32_t(m_value);
        return true;
    case Real:
        return triggerValueFail(error, "Can't convert real to ip address");
    case String:
        return triggerValueFail(error, "Can't convert string to ip address");
    default:
        return triggerValueFail(error, "Can't convert unknown type to ip address");
    }
}

bool TriggerValue::toString(std::string &out, const char **error) const
{
    char buffer[48];
    switch (m_type) {
    case Integer:
        std::snprintf(buffer, sizeof buffer, "%d", m_value);
        out = buffer;
        return true;
    case Real: {
        const bool negative = m_value < 0;
        const int64_t magnitude = negative ? -int64_t(m_value) : int64_t(m_value);
        const int64_t whole = magnitude / 65536;
        const int64_t thousandths = (magnitude % 65536) * 1000 / 65536;
        std::string decimals = "0";
        if (thousandths != 0) {
            std::snprintf(buffer, sizeof buffer, "%03d", int(thousandths));
            decimals = buffer;
            while (decimals.size() > 1 && decimals.back() == '0')
                decimals.pop_back();
        }
        std::snprintf(buffer, sizeof buffer, "%s%lld.", negative ? "-" : "", static_cast<long long>(whole));
        out = std::string(buffer) + decimals;
        return true;
    }
    case String:
        out = m_text ? m_text : "";
        return true;
    case IpAddress: {
        const uint32_t a = uint32_t(m_value);
        std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                      a & 0xFF);
        out = buffer;
        return true;
    }
    default:
        return triggerValueFail(error, "Can't convert unknown type to string");
    }
}

bool TriggerValue::equals(const TriggerValue &other) const
{
    if (m_type != other.m_type || m_range != other.m_range)
        return false;
    switch (m_type) {
    case Integer:
    case Real:
    case IpAddress:
        return m_value == other.m_value;
    case String:
        if (!m_text || !other.m_text)
            return m_text == other.m_text;
        return std::strcmp(m_text, other.m_text) == 0;
    case Empty:
        return true;
    default:
        return false;
    }
}

std::string triggerLogText(const QString &text)
{
    std::string out;
    for (char c : text.toUtf8().toStdString()) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

bool capturedTime(const TriggerValueList &variables, uint16_t index, const char *timeName,
                  const char *actionName, int64_t &hundredths)
{
    const std::string action = triggerLogText(QString::fromUtf8(actionName));
    if (index >= variables.size()) {
        engineLog(TRIGGER_VALUE_LOG_AREA, TRIGGER_VALUE_LOG_LEVEL,
                  "ACTION %s: Couldn't find %s time - insufficient captured variables", action.c_str(),
                  timeName);
        return false;
    }
    const TriggerValue &value = variables[index];
    if (value.type() == TriggerValue::Integer) {
        hundredths = int64_t(value.rawValue()) * 100;
        return true;
    }
    const char *error = nullptr;
    int32_t real = 0;
    if (value.toReal(real, &error) && real < 0)
        error = "Value out of range";
    if (error) {
        engineLog(TRIGGER_VALUE_LOG_AREA, TRIGGER_VALUE_LOG_LEVEL,
                  "ACTION %s: Variable type unsuitable for %s time (%s)", action.c_str(), timeName, error);
        return false;
    }
    hundredths = int64_t(real >> 9) * 100 / 128;
    return true;
}

bool capturedText(const TriggerValueList &variables, uint16_t index, const char *actionName,
                  const char *purpose, QString &text)
{
    const std::string action = triggerLogText(QString::fromUtf8(actionName));
    if (index >= variables.size()) {
        engineLog(TRIGGER_VALUE_LOG_AREA, TRIGGER_VALUE_LOG_LEVEL,
                  "ACTION %s: Insufficient captured variables to set %s", action.c_str(), purpose);
        return false;
    }
    std::string converted;
    const char *error = nullptr;
    if (!variables[index].toString(converted, &error)) {
        engineLog(TRIGGER_VALUE_LOG_AREA, TRIGGER_VALUE_LOG_LEVEL,
                  "ACTION %s: Variable type unsuitable for setting %s (%s)", action.c_str(), purpose, error);
        return false;
    }
    text = QString::fromStdString(converted);
    return true;
}

std::string UniverseAddress::toText() const
{
    char buffer[64];
    switch (kind) {
    case 1:
        std::snprintf(buffer, sizeof buffer, "DMX output %u", universe + 1);
        break;
    case 4:
        std::snprintf(buffer, sizeof buffer, "Art-Net universe %u", universe);
        break;
    case 128:
        std::snprintf(buffer, sizeof buffer, "WVK %d number %d, output %d", modelCode == 109 ? 20 : 10,
                      int(deviceNumber), int(outputIndex) + 1);
        break;
    default:
        return "unknown universe";
    }
    return buffer;
}

uint32_t UniverseAddress::number() const
{
    if (kind == 1 || kind == 4)
        return universe;
    if (kind == 128)
        return outputIndex;
    return 0;
}

std::string rdmUidToString(const RdmUid &uid)
{
    char buffer[40];
    char sub[16] = "";
    if (uid.subDevice != 0)
        std::snprintf(sub, sizeof sub, ":%d", int(uid.subDevice));
    std::snprintf(buffer, sizeof buffer, "%04x:%08x%s", unsigned(uid.manufacturer), unsigned(uid.device),
                  sub);
    return buffer;
}
