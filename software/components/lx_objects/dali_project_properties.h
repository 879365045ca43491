/*
 * Wraps one set of DALI test settings as an archive object with its own type code and object id;
 * reading and writing pass straight through to the settings, which bring their own tag.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/dali_test_settings.h"

#include "tarnix_core/archive/object_base.h"

// The project-wide DALI emergency-test settings.
class DaliProjectProperties : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 181;
    static constexpr quint32 OBJECT_ID = 9;

    DaliTestSettings testSettings;

    void read(InStream &in) override { testSettings.read(in); }
    void write(OutStream &out) const override { testSettings.write(out); }
    quint32 typeCode() const override { return TYPE_CODE; }
    DaliProjectProperties *clone() const override { return cloneWithoutId(*this); }
};
