/*
 * Declares a preset object whose public fields are used directly, with stream methods for
 * archiving and a compile-time link to its array.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/programming/content_values.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QByteArray>
#include <QString>

// Forward declarations are enough here, since the streams appear only as references; the source
// file includes the full types.
class InStream;
class OutStream;

// A named, stored set of effect parameter values.
class CustomPreset : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 182;
    static constexpr Archive::ArrayId ARRAY_ID = 10;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    CustomPreset *clone() const override { return cloneWithoutId(*this); }

    QString name;
    QString detail;
    // Copied with the preset, never saved.
    QByteArray cachedBytes;
    CustomPresetMap parameters;
};

template <> struct Archive::ArrayOf<CustomPreset>
{
    static constexpr ArrayId value = CustomPreset::ARRAY_ID;
};
