#pragma once

#include "tarnix_widgets/proxy_widget.h"
#include "tarnix_widgets/tarnix_double_spin_box.h"

#include <memory>

namespace Tarnix {

class LengthStrategy;

// Edits a length held in whole millimetres, shown in the strategy's unit.
class LengthSpinBox : public ProxyWidget<TarnixDoubleSpinBox>
{
    Q_OBJECT
public:
    explicit LengthSpinBox(std::shared_ptr<LengthStrategy> strategy, QWidget *parent = nullptr);

    void setRange(double minimum, double maximum);
    void setValue(double millimetres);
    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

    // Millimetres per displayed unit; 0 for an unknown unit.
    static double showingFactor(int unit);
    static double readingFactor(int unit);

signals:
    void valueChanged(double value);

private:
    void applyUnit();
    void applyRange();
    void onEdited(double shown);
    void onUnitChanged();

    std::shared_ptr<LengthStrategy> m_strategy;
    double m_minimum = 0;
    double m_maximum = 1000;
    double m_value = 0;
};


} // namespace Tarnix

using Tarnix::LengthSpinBox;
