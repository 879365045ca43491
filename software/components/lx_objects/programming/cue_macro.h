#pragma once

#include "lx_objects/programming/dali_macro.h"

#include <QtGlobal>

#include <memory>

// One action a cue fires besides its look: a numbered kind with a value, or
// (kind 5) a DALI macro.
class CueMacro
{
public:
    static constexpr quint32 TYPE_CODE = 274;
    static constexpr quint16 DALI_KIND = 5;

    CueMacro() = default;
    CueMacro(quint16 kind, quint32 value);
    CueMacro(const CueMacro &o);
    CueMacro &operator=(const CueMacro &o);

    quint16 kind() const { return m_kind; }
    // Releases a held DALI macro; kind 5 gets a new default one.
    void setKind(quint16 kind);
    quint32 value() const { return m_value; }
    void setValue(quint32 value) { m_value = value; }
    // Null unless the kind is 5.
    const DaliMacro *daliMacro() const { return m_dali.get(); }
    void setDaliMacro(const DaliMacro &macro);
    void clear() { setKind(0); m_value = 0; }

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const CueMacro &o) const;
    bool operator!=(const CueMacro &o) const { return !(*this == o); }

private:
    quint16 m_kind = 0;
    quint32 m_value = 0;
    std::unique_ptr<DaliMacro> m_dali;
};
