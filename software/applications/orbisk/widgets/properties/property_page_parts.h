#pragma once

// What the device and space pages share: the status lines' look, the
// warning colour of the lines that call for attention, and the name and
// position editors' rules.

#include <QtGlobal>

class QLabel;
class QLineEdit;
class QVariant;
class QWidget;
class UserNumberSpinBox;

// Word-wrapped, centred both ways, at 11.25 points.
QLabel *newStatusLabel(QWidget *parent);
// The style's Negative colour for the label's text in every colour group,
// or the label's palette cleared again.
void setWarningPalette(QLabel &label, bool warning);

// Shows a name with the edit's signals blocked: as the placeholder when the
// model marks it so, else as the text. Either way the edit reads unmodified
// afterwards, so that leaving it unchanged sends nothing.
void showNameValue(QLineEdit &edit, const QVariant &value, bool asPlaceholder);
// Shows a user number with the box's signals blocked; the number that
// several objects do not share shows as an empty box, not as the minimum.
void showUserNumber(UserNumberSpinBox &box, const QVariant &value);
// Plan positions go to the models as whole, non-negative millimetres.
quint32 wholeMillimetres(double millimetres);
