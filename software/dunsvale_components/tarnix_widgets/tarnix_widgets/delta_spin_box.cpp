#include "tarnix_widgets/delta_spin_box.h"

#include <QLineEdit>

#include <limits>

namespace Tarnix {

namespace {

int rotationNormalised(int degrees)
{
    while (degrees < -179)
        degrees += 360;
    while (degrees > 180)
        degrees -= 360;
    return degrees;
}

} // namespace

DeltaSpinBox::DeltaSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setKeyboardTracking(false);
}

void DeltaSpinBox::setMixed(bool mixed)
{
    if (mixed == m_mixed)
        return;
    const bool blocked = blockSignals(true);
    m_mixed = mixed;
    if (mixed) {
        m_savedSuffix = suffix();
        setSuffix(QString());
        setValue(std::numeric_limits<int>::max());
        lineEdit()->clear();
    } else {
        setSuffix(m_savedSuffix);
        m_savedSuffix.clear();
        lineEdit()->setText(text());
    }
    blockSignals(blocked);
}

void DeltaSpinBox::stepBy(int steps)
{
    if (m_mixed) {
        emit valueStepped(steps);
        return;
    }
    QAbstractSpinBox::stepBy(steps);
}

QAbstractSpinBox::StepEnabled DeltaSpinBox::stepEnabled() const
{
    // The held value sits at the maximum while mixed; a relative step
    // either way must still reach stepBy.
    if (m_mixed)
        return StepUpEnabled | StepDownEnabled;
    return QSpinBox::stepEnabled();
}

QString DeltaSpinBox::textFromValue(int value) const
{
    if (m_mixed && !m_sizing)
        return QString();
    return QSpinBox::textFromValue(value);
}

QSize DeltaSpinBox::sizeHint() const
{
    // The mixed state must not shrink the box.
    m_sizing = true;
    const QSize size = QAbstractSpinBox::sizeHint();
    m_sizing = false;
    return size;
}

RotationSpinBox::RotationSpinBox(QWidget *parent) : DeltaSpinBox(parent)
{
    setRange(-360, 360);
    setWrapping(true);
    setSuffix(QStringLiteral("\u00B0"));
}

QString RotationSpinBox::textFromValue(int value) const
{
    if (isSizing())
        return QSpinBox::textFromValue(-360);
    if (isMixed())
        return QString();
    return QSpinBox::textFromValue(rotationNormalised(value));
}

int RotationSpinBox::valueFromText(const QString &text) const
{
    return rotationNormalised(QSpinBox::valueFromText(text));
}

} // namespace Tarnix
