#pragma once

// The value an integration passes from a source to its sinks, and the
// sentences that describe one delivery for the engine log.

#include <QStringList>

#include <cstdint>

class IntegrationValue
{
public:
    enum Kind : uint8_t
    {
        None = 0,
        OnOff = 1,
        Number = 2,
        Level = 3,
        ObjectId = 4,
    };

    IntegrationValue() = default;
    static IntegrationValue none() { return {}; }
    static IntegrationValue onOff(bool on);
    static IntegrationValue number(int32_t number);
    static IntegrationValue level(double level);
    static IntegrationValue objectId(uint32_t id);

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == None; }
    // Each reads its own kind only; another kind answers the zero value.
    bool toOnOff() const { return m_kind == OnOff && m_content.on; }
    int32_t toNumber() const { return m_kind == Number ? m_content.number : 0; }
    double toLevel() const { return m_kind == Level ? m_content.level : 0.0; }
    uint32_t toObjectId() const { return m_kind == ObjectId ? m_content.id : 0xFFFFFFFFu; }

    bool operator==(const IntegrationValue &o) const;
    bool operator!=(const IntegrationValue &o) const { return !(*this == o); }

private:
    Kind m_kind = None;
    union
    {
        bool on;
        int32_t number;
        double level;
        uint32_t id;
    } m_content{};
};

namespace Integration {

constexpr uint32_t NO_OBJECT = 0xFFFFFFFFu;

// Empty texts add nothing; every sentence ends with one full stop.
void appendSentence(QStringList &description, const QString &text);
// One engine-log line (area 4, level 2) of the joined sentences; empties
// the list.
void logDescription(QStringList &description);

} // namespace Integration
