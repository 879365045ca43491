#include "tarnix_widgets/tarnix_double_spin_box.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace Tarnix {

namespace {

// Restores the trimming switch also when the size computation throws.
class DoubleSpinTrimSuspender
{
public:
    explicit DoubleSpinTrimSuspender(bool &flag) : m_flag(flag), m_saved(flag) { m_flag = false; }
    ~DoubleSpinTrimSuspender() { m_flag = m_saved; }
    DoubleSpinTrimSuspender(const DoubleSpinTrimSuspender &) = delete;
    DoubleSpinTrimSuspender &operator=(const DoubleSpinTrimSuspender &) = delete;

private:
    bool &m_flag;
    bool m_saved;
};

} // namespace

TarnixDoubleSpinBox::TarnixDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
}

void TarnixDoubleSpinBox::clear()
{
    m_cleared = true;
    QAbstractSpinBox::clear();
}

QValidator::State TarnixDoubleSpinBox::validate(QString &text, int &position) const
{
    const QValidator::State state = QDoubleSpinBox::validate(text, position);
    if (state == QValidator::Acceptable)
        m_cleared = false;
    return state;
}

void TarnixDoubleSpinBox::stepBy(int steps)
{
    if (!m_cleared) {
        QAbstractSpinBox::stepBy(steps);
        return;
    }
    // A step on an empty field starts at the minimum, reported even when the
    // value does not change.
    m_cleared = false;
    const bool blocked = blockSignals(true);
    setValue(minimum());
    blockSignals(blocked);
    lineEdit()->setText(textFromValue(value()).prepend(prefix()).append(suffix()));
    emit valueChanged(value());
    // Older receivers still listen to the text form.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    emit valueChanged(text());
    QT_WARNING_POP
}

QString TarnixDoubleSpinBox::textFromValue(double value) const
{
    QString text = QDoubleSpinBox::textFromValue(value);
    if (!m_trimTrailingZeros)
        return text;
    static const QRegularExpression pattern(QStringLiteral("(?<dot>\\.)(?<nonzero>\\d*?)(?<zero>0+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        const int cut = match.capturedLength(QStringLiteral("nonzero")) > 0 ? match.capturedStart(QStringLiteral("zero"))
                                                                          : match.capturedStart(QStringLiteral("dot"));
        text.truncate(cut);
    }
    return text;
}

QSize TarnixDoubleSpinBox::sizeHint() const
{
    DoubleSpinTrimSuspender suspend(m_trimTrailingZeros);
    return QAbstractSpinBox::sizeHint();
}

QSize TarnixDoubleSpinBox::minimumSizeHint() const
{
    DoubleSpinTrimSuspender suspend(m_trimTrailingZeros);
    return QAbstractSpinBox::minimumSizeHint();
}

void TarnixDoubleSpinBox::focusInEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusInEvent(event);
    selectAll();
}

} // namespace Tarnix
