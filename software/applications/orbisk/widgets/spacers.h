#pragma once

class QSpacerItem;

// The gap between two sections of a properties page; the caller's layout
// takes ownership.
QSpacerItem *newSectionSpacer();
