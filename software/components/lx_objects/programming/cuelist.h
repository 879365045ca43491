#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/programming/cue_macro.h"
#include "lx_objects/programming/look.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <vector>

// A look to reach at a time, with the macros fired there.
struct Cue
{
    static constexpr quint32 TYPE_CODE = 174;
    static constexpr qint32 NO_TIME = 2147483647;

    Cue() { look.setFadeTime(200); }

    Look look;
    std::vector<CueMacro> macros;
    // Hundredths of a second.
    qint32 time = NO_TIME;

    void read(InStream &in);
    void write(OutStream &out) const;
    bool operator==(const Cue &o) const { return look == o.look && macros == o.macros && time == o.time; }
};

// The cues the programming build made for the timeline of the same ObjectId,
// in ascending cue time.
class Cuelist : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 176;
    static constexpr quint32 ARRAY_ID = 15;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Cuelist *clone() const override { return cloneWithoutId(*this); }

    const std::vector<Cue> &cues() const { return m_cues; }
    Cue &cueAt(size_t position) { return m_cues.at(position); }
    void clear() { m_cues.clear(); }
    // The position of the first cue at or after the time (the end when none).
    size_t findCue(qint32 time) const;
    size_t insertCue(size_t position, qint32 time);
    void removeCue(size_t position);

private:
    std::vector<Cue> m_cues;
};

template <> struct Archive::ArrayOf<Cuelist>
{
    static constexpr ArrayId value = Cuelist::ARRAY_ID;
};
