#pragma once

class QSpacerItem;

// The fixed gap between a page's header and its control, or between two
// sections of a properties page; the caller's layout takes ownership.
QSpacerItem *createScaledSpacer();
