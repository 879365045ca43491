#include "orbisk/widgets/spacers.h"

#include "tarnix_widgets/dpi.h"

#include <QSpacerItem>

QSpacerItem *newSectionSpacer()
{
    return new QSpacerItem(0, qRound(dpiScaled(10)), QSizePolicy::Preferred, QSizePolicy::Fixed);
}
