#pragma once

#include <QRegExp>

// The typed-duration patterns, built once before main. The first checks what
// may be typed; the other two take a finished text apart.
extern const QRegExp naturalTimePattern;
extern const QRegExp clockTimeRegExp;
extern const QRegExp unitTimeRegExp;
