#pragma once

#include "tarnix_core/util/length_strategy.h"

#include <cstdint>

// Lengths shown in the project's unit: 0 none (read as centimetres), 1 mm,
// 2 cm, 3 m, 4 feet, 5 inches.
class LumekLengthStrategy : public Tarnix::LengthStrategy
{
    Q_OBJECT
public:
    int unit() const override;
    bool setUnit(int unit) override;
    int decimals() const override;
    // The suffix of the stored code, so a strategy without a unit shows none.
    QString unitSuffix() const override;

private:
    uint16_t m_unit = 0;
};
