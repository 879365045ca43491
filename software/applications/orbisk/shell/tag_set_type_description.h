#pragma once

#include <QString>

// The sentence that tells how a tag set of the kind becomes active.
QString tagSetTypeDescription(int kind);
