#include "orbisk/widgets/properties/property_page_parts.h"

#include "orbisk/widgets/account_edit_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVariant>

#include <cmath>
#include <limits>

QLabel *newStatusLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPointSizeF(11.25);
    label->setFont(font);
    return label;
}

void setWarningPalette(QLabel &label, bool warning)
{
    if (warning)
        setNegativeText(label);
    else
        label.setPalette(QPalette());
}

void showNameValue(QLineEdit &edit, const QVariant &value, bool asPlaceholder)
{
    const bool blocked = edit.blockSignals(true);
    if (asPlaceholder) {
        edit.setText(QString());
        edit.setPlaceholderText(value.toString());
    } else {
        edit.setText(value.toString());
        edit.setPlaceholderText(QString());
    }
    edit.setModified(false);
    edit.blockSignals(blocked);
}

quint32 wholeMillimetres(double millimetres)
{
    if (!(millimetres > 0))
        return 0;
    const double rounded = std::round(millimetres);
    return rounded >= double(std::numeric_limits<quint32>::max()) ? std::numeric_limits<quint32>::max()
                                                                   : quint32(rounded);
}
