#pragma once

#include <QSpinBox>

namespace Tarnix {

// An integer spin box that can show that the edited objects hold different
// values; its steps then become relative steps.
class DeltaSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit DeltaSpinBox(QWidget *parent = nullptr);

    bool isMixed() const { return m_mixed; }
    void setMixed(bool mixed);

    void stepBy(int steps) override;
    QSize sizeHint() const override;

signals:
    void valueStepped(int steps);

protected:
    QString textFromValue(int value) const override;
    StepEnabled stepEnabled() const override;
    bool isSizing() const { return m_sizing; }

private:
    bool m_mixed = false;
    QString m_savedSuffix;
    mutable bool m_sizing = false;
};

// Angles in degrees, shown in -179..180.
class RotationSpinBox : public DeltaSpinBox
{
    Q_OBJECT
public:
    explicit RotationSpinBox(QWidget *parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString &text) const override;
};

} // namespace Tarnix

using Tarnix::DeltaSpinBox;
using Tarnix::RotationSpinBox;
