/*
 * Builds small fixture-model elements for the tests, giving every listed function a single range
 * with the same limits.
 */
#pragma once

#include "lx_objects/fixture_model.h"

// A fixture-model element with the named functions, each one range
// low..high (inverted when asked).
inline FixtureModelElement presetsModelElement(quint16 flags, std::initializer_list<quint32> functions,
                                               quint16 low = 0, quint16 high = 255,
                                               quint32 invertedFunction = 0xFFFFFFFF)
{
    FixtureModelElement element;
    element.flags = flags;
    for (quint32 function : functions) {
        Parameter parameter;
        ParamRange range;
        range.low = low;
        range.high = high;
        // The default invertedFunction, 0xFFFFFFFF, matches none of the small function numbers the
        // tests list, so no range is inverted unless a caller names one.
        range.flags = ParamRange::Proportional | (function == invertedFunction ? ParamRange::Inverted : 0);
        parameter.ranges.append(range);
        element.parameters.insert(function, parameter);
    }
    return element;
}
