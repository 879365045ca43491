#include "tarnix_widgets/length_spin_box.h"

#include "tarnix_core/util/length_strategy.h"

#include <QSignalBlocker>

#include <cmath>

namespace Tarnix {

double LengthSpinBox::showingFactor(int unit)
{
    switch (unit) {
    case 0:
    case 1:
        return 1;
    case 2:
        return 10;
    case 3:
        return 1000;
    case 4:
        return 304.8;
    case 5:
        return 25.4;
    default:
        return 0;
    }
}

double LengthSpinBox::readingFactor(int unit)
{
    switch (unit) {
    case 4:
        return 12 * 2.54 * 10;
    case 5:
        return 2.54 * 10;
    default:
        return showingFactor(unit);
    }
}

LengthSpinBox::LengthSpinBox(std::shared_ptr<LengthStrategy> strategy, QWidget *parent)
    : ProxyWidget(parent), m_strategy(std::move(strategy))
{
    auto *box = new TarnixDoubleSpinBox(this);
    box->setTrimTrailingZeros(true);
    setWidget(box);
    setFocusProxy(box);
    {
        const QSignalBlocker blocker(box);
        applyUnit();
    }
    if (m_strategy)
        connect(m_strategy.get(), &LengthStrategy::unitChanged, this, &LengthSpinBox::onUnitChanged);
    connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &LengthSpinBox::onEdited);
}

void LengthSpinBox::applyRange()
{
    const double factor = showingFactor(m_strategy ? m_strategy->unit() : 0);
    if (factor == 0)
        widget()->setRange(0, 0);
    else
        widget()->setRange(m_minimum / factor, m_maximum / factor);
}

void LengthSpinBox::applyUnit()
{
    applyRange();
    const int decimals = m_strategy ? m_strategy->decimals() : 0;
    widget()->setSuffix(m_strategy ? m_strategy->unitSuffix() : QString());
    widget()->setDecimals(decimals);
    widget()->setSingleStep(1.0 / std::pow(10.0, decimals));
}

void LengthSpinBox::setRange(double minimum, double maximum)
{
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    const QSignalBlocker blocker(this);
    applyRange();
}

void LengthSpinBox::setValue(double millimetres)
{
    const QSignalBlocker blocker(this);
    const double factor = showingFactor(m_strategy ? m_strategy->unit() : 0);
    widget()->setValue(factor == 0 ? 0 : millimetres / factor);
    // The inner box reports only a change; keep the stored value in step
    // with what it shows either way.
    onEdited(widget()->value());
}

void LengthSpinBox::onEdited(double shown)
{
    m_value = std::round(shown * readingFactor(m_strategy ? m_strategy->unit() : 0));
    if (m_value == 0)
        m_value = 0; // no negative zero
    emit valueChanged(m_value);
}

void LengthSpinBox::onUnitChanged()
{
    const QSignalBlocker blocker(this);
    {
        const QSignalBlocker innerBlocker(widget());
        applyUnit();
    }
    const double factor = showingFactor(m_strategy ? m_strategy->unit() : 0);
    const double stored = m_value;
    widget()->setValue(factor == 0 ? 0 : stored / factor);
    onEdited(widget()->value());
    updateGeometry();
}

} // namespace Tarnix
