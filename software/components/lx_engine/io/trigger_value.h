#pragma once

// The tagged value that triggers, IO modules, trigger scripts and controller
// messages hand each other, and the readers that actions share for the
// captured variables of an event.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class TriggerValue
{
public:
    enum Type : int32_t
    {
        Integer = 0,
        Real = 1,
        String = 2,
        IpAddress = 3,
        Empty = 4,
    };

    TriggerValue() = default;
    TriggerValue(const TriggerValue &other);
    TriggerValue(TriggerValue &&other) noexcept;
    TriggerValue &operator=(const TriggerValue &other);
    TriggerValue &operator=(TriggerValue &&other) noexcept;
    ~TriggerValue();

    Type type() const { return m_type; }
    int32_t range() const { return m_range; }
    // The 32-bit payload of Integer, Real (16.16) and IpAddress.
    int32_t rawValue() const { return m_value; }
    // String only; may be null.
    const char *text() const { return m_type == String ? m_text : nullptr; }

    void setInteger(int32_t value, int32_t range);
    void setReal(int32_t value);
    void setIpAddress(uint32_t address);
    // length -1 takes the text up to its NUL; a null text stays null.
    void setString(const char *text, int32_t length = -1);

    // The failure texts are static: callers on any thread may keep them.
    bool toInteger(int32_t &out, const char **error = nullptr) const;
    bool toReal(int32_t &out, const char **error = nullptr) const;
    bool toFraction(int32_t &out, const char **error = nullptr) const;
    bool toIpAddress(uint32_t &out, const char **error = nullptr) const;
    bool toString(std::string &out, const char **error = nullptr) const;

    bool equals(const TriggerValue &other) const;

private:
    void release();

    Type m_type = Empty;
    int32_t m_value = 0;
    char *m_text = nullptr; // owned, String only
    int32_t m_range = -1;
};

using TriggerValueList = std::vector<TriggerValue>;

// The captured-variable index that means "use the stored parameter".
constexpr uint16_t NO_CAPTURED_VARIABLE = 0xFFFF;

// A time in hundredths of a second from a captured variable; failures are
// logged against the action and answer false.
bool capturedTime(const TriggerValueList &variables, uint16_t index, const char *timeName,
                  const char *actionName, int64_t &hundredths);
// The text of a captured variable, as UTF-8.
bool capturedText(const TriggerValueList &variables, uint16_t index, const char *actionName,
                  const char *purpose, QString &text);

// Doubles every % so that an inserted name survives a later use as a format.
std::string triggerLogText(const QString &text);

// Where an RDM device sits, as IO modules see it.
struct UniverseAddress
{
    uint16_t kind = 0;
    uint32_t universe = 0;    // kinds 1 and 4
    uint16_t modelCode = 0;   // kind 128
    uint8_t deviceNumber = 0; // kind 128
    uint8_t outputIndex = 0;  // kind 128

    std::string toText() const;
    uint32_t number() const;
};

struct RdmUid
{
    uint16_t manufacturer = 0;
    uint16_t subDevice = 0;
    uint32_t device = 0;
};

std::string rdmUidToString(const RdmUid &uid);
