/*
 * Builds tagged values for passing between integrations and gathers the sentences that describe a
 * delivery until they leave as one log line. The factories set the kind together with the union
 * member that belongs to it, and equality relies on that pairing to choose which member to
 * compare.
 */
#include "lx_engine/playback/integration_value.h"

#include "tarnix_core/util/log.h"

IntegrationValue IntegrationValue::onOff(bool on)
{
    IntegrationValue v;
    v.m_kind = OnOff;
    v.m_content.on = on;
    return v;
}

IntegrationValue IntegrationValue::number(int32_t number)
{
    IntegrationValue v;
    v.m_kind = Number;
    v.m_content.number = number;
    return v;
}

IntegrationValue IntegrationValue::level(double level)
{
    IntegrationValue v;
    v.m_kind = Level;
    v.m_content.level = level;
    return v;
}

IntegrationValue IntegrationValue::objectId(uint32_t id)
{
    IntegrationValue v;
    v.m_kind = ObjectId;
    v.m_content.id = id;
    return v;
}

bool IntegrationValue::operator==(const IntegrationValue &o) const
{
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case None: return true;
    case OnOff: return m_content.on == o.m_content.on;
    case Number: return m_content.number == o.m_content.number;
    // Levels compare exactly, with no tolerance; a NaN level differs even from itself.
    case Level: return m_content.level == o.m_content.level;
    case ObjectId: return m_content.id == o.m_content.id;
    }
    return false;
}

void Integration::appendSentence(QStringList &description, const QString &text)
{
    if (text.isEmpty())
        return;
    description.append(text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.'));
}

void Integration::logDescription(QStringList &description)
{
    if (description.isEmpty())
        return;
    // Held in a named local because constData() points into it while the line is logged.
    const QByteArray line = description.join(QLatin1Char(' ')).toUtf8();
    engineLog(4, 2, "%s", line.constData());
    description.clear();
}
