#include "orbisk/widgets/geo_coord_edit_widget.h"

#include "tarnix_core/util/display_utils.h"

#include <QRegularExpressionValidator>

namespace {

struct Dms
{
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
};

// Multiplies the fraction 0.digits by 60 in place and returns the whole part
// of the product. Decimal digits are kept exactly, so 12.345 gives 42
// seconds rather than the 41 that binary floating point would.
int timesSixty(QString &digits)
{
    int carry = 0;
    for (int index = digits.size() - 1; index >= 0; --index) {
        const int product = (digits.at(index).unicode() - '0') * 60 + carry;
        digits[index] = QChar('0' + product % 10);
        carry = product / 10;
    }
    return carry;
}

Dms decimalDegrees(const QString &text, int limit, bool &negative)
{
    QString body = text;
    negative = body.startsWith(QLatin1Char('-'));
    if (body.startsWith(QLatin1Char('-')) || body.startsWith(QLatin1Char('+')))
        body.remove(0, 1);
    const int point = body.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? body : body.left(point);
    QString fraction = point < 0 ? QString() : body.mid(point + 1);
    bool ok = false;
    const qlonglong degrees = whole.size() > 9 ? -1 : whole.toLongLong(&ok);
    const bool anyFraction = fraction.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (!ok || degrees > limit || (degrees == limit && anyFraction))
        return {limit, 0, 0};
    if (degrees == 0 && !anyFraction)
        negative = false;
    Dms result;
    result.degrees = int(degrees);
    result.minutes = timesSixty(fraction);
    result.seconds = timesSixty(fraction);
    return result;
}

int cappedGroup(const QString &text, int cap)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong value = text.size() > 9 ? -1 : text.toLongLong(&ok);
    return !ok || value > cap ? cap : int(value);
}

} // namespace

QString GeoCoordEditWidget::pattern(int kind)
{
    return QStringLiteral("^(?<di>[+-]?\\d+)?[\\s\\x{00b0}]\\s*(?<m>\\d+)?[\\s'\\x{2032}]\\s*(?<s>\\d+)?[\\\"\\x{2033}]?"
                          "\\s*(?<h>[%1])?|(?<df>[+-]?\\d+(?:\\.\\d+)?)$")
        .arg(kind == Latitude ? QStringLiteral("NS") : QStringLiteral("EW"));
}

QString GeoCoordEditWidget::text(GeoCoord coordinate, int kind)
{
    GeoCoordinate shown;
    shown.hemisphere = coordinate.hemisphere == 1 ? 1 : 0;
    shown.degrees = coordinate.degrees;
    shown.minutes = coordinate.minutes;
    shown.seconds = coordinate.seconds;
    return Tarnix::coordinateText(shown, kind == Latitude ? Tarnix::AXIS_LATITUDE : Tarnix::AXIS_LONGITUDE);
}

GeoCoord GeoCoordEditWidget::parse(const QString &text, int kind, const QRegularExpression &expression)
{
    const int limit = kind == Latitude ? 90 : 180;
    const QRegularExpressionMatch match = expression.match(text);
    Dms dms;
    bool negative = false;
    const QString decimal = match.captured(QStringLiteral("df"));
    if (!decimal.isEmpty()) {
        dms = decimalDegrees(decimal, limit, negative);
    } else {
        const QString di = match.captured(QStringLiteral("di"));
        const bool minus = di.startsWith(QLatin1Char('-'));
        QString digits = di;
        if (minus || di.startsWith(QLatin1Char('+')))
            digits.remove(0, 1);
        dms.degrees = cappedGroup(digits, limit);
        if (dms.degrees < limit) {
            dms.minutes = cappedGroup(match.captured(QStringLiteral("m")), 59);
            dms.seconds = cappedGroup(match.captured(QStringLiteral("s")), 59);
        }
        const QString letter = match.captured(QStringLiteral("h"));
        negative = minus || letter == QLatin1String("S") || letter == QLatin1String("W");
    }
    GeoCoord result;
    result.hemisphere = negative ? 1 : 0;
    result.degrees = quint8(dms.degrees);
    result.minutes = quint8(dms.minutes);
    result.seconds = quint8(dms.seconds);
    return result;
}

GeoCoordEditWidget::GeoCoordEditWidget(int kind, QWidget *parent)
    : ProxyWidget<QLineEdit>(parent), m_kind(kind), m_expression(pattern(kind)),
      m_validator(new QRegularExpressionValidator(m_expression, this))
{
    auto *edit = new QLineEdit;
    edit->setValidator(m_validator);
    setWidget(edit);
    setFocusProxy(edit);
    edit->setText(text(m_coordinate, m_kind));
    connect(edit, &QLineEdit::editingFinished, this, &GeoCoordEditWidget::onEditingFinished);
}

GeoCoordEditWidget::~GeoCoordEditWidget()
{
    // The edit's last focus change comes while its children go, after this
    // part of the widget is gone.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        disconnect(edit, nullptr, this, nullptr);
}

void GeoCoordEditWidget::setCoordinate(GeoCoord coordinate)
{
    if (coordinate == m_coordinate)
        return;
    m_coordinate = coordinate;
    widget()->setText(text(m_coordinate, m_kind));
    emit coordinateChanged(m_coordinate);
}

void GeoCoordEditWidget::onEditingFinished()
{
    m_coordinate = parse(widget()->text(), m_kind, m_expression);
    widget()->setText(text(m_coordinate, m_kind));
    emit coordinateChanged(m_coordinate);
}
