/*
 * Helpers that put model values into the property pages' editors and turn edited positions back
 * into model values. The two show functions fill an editor without letting its signals out, so
 * that a value coming from the model is not taken for the user's edit. The label helpers give a
 * status line its look and switch its warning colour, leaving the palette alone when it already
 * fits.
 */
#include "orbisk/widgets/properties/property_page_parts.h"

#include "orbisk/widgets/account_edit_widgets.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/widgets/user_number_spin_box.h"

#include <QApplication>

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVariant>

#include <cmath>
#include <limits>

QLabel *newStatusLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The lines carry names that controllers and the cloud service report:
    // markup in them is shown as typed, never obeyed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPointSizeF(11.25);
    label->setFont(font);
    return label;
}

void setWarningPalette(QLabel &label, bool warning)
{
    // Models re-announce often; a palette set again costs more than the check.
    if (!warning) {
        // Setting a default QPalette also clears WA_SetPalette, so a second call with false finds
        // nothing to do.
        if (label.testAttribute(Qt::WA_SetPalette))
            label.setPalette(QPalette());
        return;
    }
    QColor negative;
    if (const auto *style = qobject_cast<const LumekStyle *>(QApplication::style()))
        negative = style->palette().colour(LumekStyle::Negative);
    const QPalette &current = label.palette();
    if (label.testAttribute(Qt::WA_SetPalette) && current.color(QPalette::Active, QPalette::WindowText) == negative &&
        current.color(QPalette::Inactive, QPalette::WindowText) == negative &&
        current.color(QPalette::Disabled, QPalette::WindowText) == negative)
        return;
    setNegativeText(label);
}

void showNameValue(QLineEdit &edit, const QVariant &value, bool asPlaceholder)
{
    // The former state is put back at the end, so a caller that had already blocked the signals
    // keeps them blocked.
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

void showUserNumber(UserNumberSpinBox &box, const QVariant &value)
{
    const bool blocked = box.blockSignals(true);
    if (value.isValid()) {
        box.ownNumber = int(value.toUInt());
        box.setValue(int(value.toUInt()));
    } else {
        // setValue() writes the number into the field, so clear() has to come last: it empties the
        // text while the value stays at the minimum.
        box.ownNumber = -1;
        box.setValue(box.minimum());
        box.clear();
    }
    box.blockSignals(blocked);
}

quint32 wholeMillimetres(double millimetres)
{
    // The negated comparison also catches NaN, which gives 0 just as zero and negative input do.
    if (!(millimetres > 0))
        return 0;
    // Halves round away from zero: 2.5 gives 3, while 0.4 gives 0.
    const double rounded = std::round(millimetres);
    // Larger values are capped at 4294967295, since converting a double beyond the range of
    // quint32 is undefined.
    return rounded >= double(std::numeric_limits<quint32>::max()) ? std::numeric_limits<quint32>::max()
                                                                   : quint32(rounded);
}
