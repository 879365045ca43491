/*
 * Turns typed durations into milliseconds and writes them back in one uniform format. QLineEdit
 * validates each edit before it emits textEdited, so the validator parses first and stores the
 * result, and the widget then picks it up from there. While the user types, the text is left
 * alone; it is rewritten from the stored time once editing finishes. Typed times are clamped one
 * below NoTime, so typing cannot produce the no-time value.
 */
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include "tarnix_core/util/duration_text.h"
#include "tarnix_core/util/time_patterns.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace Tarnix {

namespace {

// Digit runs of any length: saturate far above the clamp instead of wrapping.
int64_t naturalTimeDigits(const QString &digits)
{
    // With value at most 2^50, value * 10 + 9 still fits in 64 bits.
    constexpr int64_t ceiling = int64_t(1) << 50;
    int64_t value = 0;
    for (const QChar c : digits) {
        if (!c.isDigit())
            break;
        // Needs ASCII digits, which parseTime provides by converting the text first.
        value = std::min(ceiling, value * 10 + (c.unicode() - '0'));
    }
    return value;
}

// Gives milliseconds from at most two decimals: "5" is 500, "45" is 450, and "456" is also 450
// because further digits are ignored.
int64_t naturalTimeFraction(const QString &digits)
{
    if (digits.isEmpty())
        return 0;
    if (digits.size() == 1)
        return (digits[0].unicode() - '0') * 100;
    return ((digits[0].unicode() - '0') * 10 + (digits[1].unicode() - '0')) * 10;
}

// Hours or minutes with a fraction, as whole seconds, bounded before the
// multiplication so that a long run of digits cannot overflow.
int64_t naturalTimeScaledSeconds(const QString &text, int64_t secondsPerUnit)
{
    if (text.isEmpty() || text == QLatin1String("."))
        return 0;
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return 0;
    value = std::min(value, 1e9);
    // Cuts off part seconds: 2.5 minutes give 150, and 0.51 minutes (30.6 s) give 30.
    return int64_t(std::trunc(value * double(secondsPerUnit)));
}

// Saturates at LongestTime. The limits on the parts keep the integer sum within 64 bits, and the
// comparison in double comes before the narrowing, so the cast to int32_t only sees values that
// fit.
int32_t naturalTimeTotal(int64_t hours, int64_t minutes, int64_t seconds, int64_t fraction)
{
    hours = std::min<int64_t>(hours, int64_t(1) << 30);
    minutes = std::min<int64_t>(minutes, int64_t(1) << 40);
    seconds = std::min<int64_t>(seconds, int64_t(1) << 50);
    const double total = ((double(hours) * 60 + double(minutes)) * 60 + double(seconds)) * 1000 + double(fraction);
    if (total >= double(NaturalTimeValidator::LongestTime))
        return NaturalTimeValidator::LongestTime;
    return int32_t(((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction);
}

} // namespace

NaturalTimeValidator::NaturalTimeValidator(QObject *parent) : QRegExpValidator(naturalTimePattern, parent) {}

QValidator::State NaturalTimeValidator::validate(QString &text, int &position) const
{
    const State state = QRegExpValidator::validate(text, position);
    // Text that is only intermediate leaves the previously parsed time in place. The member is
    // mutable because validate is const in Qt.
    if (state == Acceptable)
        m_parsedTime = parseTime(text);
    return state;
}

// QLineEdit calls this when editing ends on text that is not acceptable. Text matching neither
// pattern parses as 0 and is replaced by the text for zero.
void NaturalTimeValidator::fixup(QString &text) const
{
    m_parsedTime = parseTime(text);
    text = durationText(m_parsedTime, 2, false, true);
}

int32_t NaturalTimeValidator::parseTime(const QString &typed)
{
    // The patterns take the decimal digits of every script; each counts as
    // its value, as the same text in ASCII digits would.
    QString text = typed;
    for (QChar &c : text)
        if (c.isDigit() && c.unicode() > 0x7F)
            c = QChar(u'0' + c.digitValue());
    // A local copy, since exactMatch stores its captures in the QRegExp it is called on.
    QRegExp clock = clockTimeRegExp;
    if (clock.exactMatch(text)) {
        int64_t hours = 0;
        int64_t minutes = 0;
        const int colons = text.count(QLatin1Char(':'));
        // The meaning of the first group depends on the colons: with two it holds the hours, with
        // one the minutes.
        const bool first = colons >= 1;
        const bool second = colons >= 2;
        if (first && second) {
            hours = naturalTimeDigits(clock.cap(1));
            minutes = naturalTimeDigits(clock.cap(2));
        } else if (first) {
            minutes = naturalTimeDigits(clock.cap(1));
        }
        int64_t seconds = naturalTimeDigits(clock.cap(3));
        // Without a colon the digits are split in pairs from the right: 12345 is 1 h 23 min 45 s.
        // The parts have no upper bound of 59, so 175 is 1 min 75 s, or 135000 ms.
        if (!first) {
            hours = seconds / 10000;
            minutes = seconds % 10000 / 100;
            seconds %= 100;
        }
        return naturalTimeTotal(hours, minutes, seconds, naturalTimeFraction(clock.cap(4)));
    }
    QRegExp unit = unitTimeRegExp;
    if (unit.exactMatch(text)) {
        const bool hasHours = text.contains(QLatin1Char('h'));
        const bool hasMinutes = text.contains(QLatin1Char('m'));
        // Hours and minutes are already reduced to seconds here: 1h30m gives 3600 + 1800 = 5400.
        int64_t seconds = naturalTimeScaledSeconds(unit.cap(1), 3600) + naturalTimeScaledSeconds(unit.cap(2), 60);
        int64_t digits = naturalTimeDigits(unit.cap(3));
        int64_t hours = 0;
        int64_t minutes = 0;
        // Only digits with no unit at all are split in pairs as in clock notation; otherwise they
        // count as plain seconds.
        if (!hasHours && !hasMinutes && unit.cap(5).isEmpty()) {
            hours = digits / 10000;
            minutes = digits % 10000 / 100;
            digits %= 100;
        }
        return naturalTimeTotal(hours, minutes, seconds + digits, naturalTimeFraction(unit.cap(4)));
    }
    return 0;
}

NaturalTimeEditWidget::NaturalTimeEditWidget(QWidget *parent)
    : QLineEdit(parent), m_validator(new NaturalTimeValidator(this))
{
    setValidator(m_validator);
    refreshText();
    // textEdited is emitted for user edits only, so the texts set by refreshText do not come back
    // through onTextEdited.
    connect(this, &QLineEdit::textEdited, this, &NaturalTimeEditWidget::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &NaturalTimeEditWidget::onEditingFinished);
}

void NaturalTimeEditWidget::setDecimals(int decimals)
{
    if (decimals == m_decimals)
        return;
    m_decimals = decimals;
    refreshText();
}

// Emits no timeChanged. Recording the value as already emitted means that typing this same time
// later does not emit either. During editing the typed text stays, and the stored time is shown
// when editing finishes.
void NaturalTimeEditWidget::setTime(int newTime)
{
    m_time = newTime;
    m_lastEmittedTime = newTime;
    if (!m_editing)
        refreshText();
}

void NaturalTimeEditWidget::clear()
{
    QLineEdit::clear();
    m_time = NoTime;
    m_lastEmittedTime = NoTime;
}

// Hides the base class slot and ignores the text, so code in this class must call
// QLineEdit::setText explicitly to change what is shown.
void NaturalTimeEditWidget::setText(const QString &) {}

void NaturalTimeEditWidget::refreshText()
{
    if (m_time == NoTime)
        QLineEdit::setText(QString());
    else
        QLineEdit::setText(durationText(m_time, uint32_t(m_decimals), false, true));
}

void NaturalTimeEditWidget::onTextEdited()
{
    m_editing = true;
    m_time = m_validator->parsedTime();
    // Different texts can mean the same time, such as 90 and 130; only a changed value is
    // reported.
    if (m_time != m_lastEmittedTime) {
        m_lastEmittedTime = m_time;
        emit timeChanged(m_time);
    }
}

void NaturalTimeEditWidget::onEditingFinished()
{
    m_editing = false;
    refreshText();
}

void NaturalTimeEditWidget::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_selectAllOnRelease = true;
}

void NaturalTimeEditWidget::focusOutEvent(QFocusEvent *event)
{
    // Must run first: the base class normally emits editingFinished here, which clears m_editing.
    // When it does not, m_editing may still be set and the typed text is kept.
    QLineEdit::focusOutEvent(event);
    m_lastEmittedTime = m_time;
    if (!m_editing)
        refreshText();
}

void NaturalTimeEditWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // Selecting has to wait for the release, because the press that gives focus also places the
    // cursor and would undo a selection made in focusInEvent. The flag is cleared so that later
    // clicks can position the cursor.
    if (m_selectAllOnRelease) {
        selectAll();
        m_selectAllOnRelease = false;
    }
}

QSize NaturalTimeEditWidget::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    const QMargins contents = contentsMargins();
    const QMargins text = textMargins();
    // Measured on a fixed sample with three decimals, so the width does not change with the time
    // or with setDecimals.
    const int width = metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + contents.left() + contents.right() +
                      text.left() + text.right() + 4;
    const int height = std::max(metrics.height(), 14) + contents.top() + contents.bottom() + text.top() +
                       text.bottom() + 2;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                     QSize(width, height).expandedTo(QApplication::globalStrut()), this);
}

} // namespace Tarnix
