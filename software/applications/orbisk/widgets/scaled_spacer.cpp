/*
 * Makes a spacer 10 units high, DPI-scaled and rounded, of fixed height.
 */
#include "orbisk/widgets/scaled_spacer.h"

#include "tarnix_widgets/dpi.h"

#include <QSpacerItem>

QSpacerItem *createScaledSpacer()
{
    return new QSpacerItem(0, qRound(dpiScaled(10)), QSizePolicy::Preferred, QSizePolicy::Fixed);
}
