#include "orbisk/shell/lumek_length_strategy.h"

int LumekLengthStrategy::unit() const { return m_unit == 0 ? 2 : m_unit; }

bool LumekLengthStrategy::setUnit(int unit)
{
    if (uint16_t(unit) == m_unit)
        return false;
    m_unit = uint16_t(unit);
    emit unitChanged();
    return true;
}

int LumekLengthStrategy::decimals() const
{
    switch (m_unit) {
    case 2: return 1;
    case 3: return 3;
    case 4: return 2;
    default: return 0;
    }
}

QString LumekLengthStrategy::unitSuffix() const
{
    switch (m_unit) {
    case 1: return QStringLiteral("mm");
    case 2: return QStringLiteral("cm");
    case 3: return QStringLiteral("m");
    case 4: return QStringLiteral("ft");
    case 5: return QString(QChar(0x2033));
    default: return QString();
    }
}
