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
    // Connected before any user of the box, so a change reported the usual
    // way is seen first.
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] {
        m_typedOverEmpty = false;
        ++m_changes;
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, &TarnixDoubleSpinBox::reportTypedOverEmpty);
}

void TarnixDoubleSpinBox::clear()
{
    m_cleared = true;
    m_typedOverEmpty = false;
    QAbstractSpinBox::clear();
}

void TarnixDoubleSpinBox::keyPressEvent(QKeyEvent *event)
{
    const bool wasEmpty = m_cleared;
    const unsigned changes = m_changes;
    QDoubleSpinBox::keyPressEvent(event);
    // A step on the empty field reports itself.
    if (wasEmpty && !m_cleared && changes == m_changes)
        m_typedOverEmpty = true;
}

void TarnixDoubleSpinBox::reportTypedOverEmpty()
{
    // The empty field still holds a value underneath; a number typed over it
    // that happens to equal that value is the user's all the same, as a
    // step on the empty field is.
    if (!m_typedOverEmpty)
        return;
    m_typedOverEmpty = false;
    emit valueChanged(value());
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    emit valueChanged(text());
    QT_WARNING_POP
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
