#pragma once

#include <QDoubleSpinBox>

namespace Tarnix {

// The kit's number field: an empty "no value" state, optional trimming of
// trailing fraction zeros, text selected on focus.
class TarnixDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit TarnixDoubleSpinBox(QWidget *parent = nullptr);

    bool isCleared() const { return m_cleared; }
    bool trimTrailingZeros() const { return m_trimTrailingZeros; }
    void setTrimTrailingZeros(bool trim) { m_trimTrailingZeros = trim; }

    void clear() override;
    QValidator::State validate(QString &text, int &position) const override;
    void stepBy(int steps) override;
    QString textFromValue(double value) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reportTypedOverEmpty();

    mutable bool m_cleared = false;
    // A number typed into the empty field, not yet reported.
    bool m_typedOverEmpty = false;
    unsigned m_changes = 0;
    mutable bool m_trimTrailingZeros = false;
};

} // namespace Tarnix

using Tarnix::TarnixDoubleSpinBox;
