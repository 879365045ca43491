/*
 * Holds the value types of the editor: one function's edit with its state bits, and an accumulator
 * that tells whether many items agree.
 */
#pragma once

#include <QtGlobal>

class Lkel;

// The edit of one function of one DMX fixture element.
struct ParamEdit
{
    enum State : quint16
    {
        Unset = 0,
        Set = 0x0001,
        EffectValid = 0x0002,
        Released = 0x0004,
    };

    quint16 value = 0xFFFF;
    // A set of State bits: an effect read from an entry gives Set and EffectValid together,
    // 0x0003, while Released stands alone.
    quint16 state = Unset;
    qint32 layer = 0;
    quint32 effectKind = 0;
    qint32 depth = 0;
    quint32 cycle = 0;
    quint32 offset = 0;
    quint32 length = 0;
    quint16 spreadMode = 0;
    qint16 direction = 0;
    bool flagA = false;
    bool flagB = false;
    bool flagC = false;

    ParamEdit() = default;
    void clear() { *this = ParamEdit(); }
    bool isSet() const { return state & Set; }

    void toLkel(Lkel &lkel, quint32 elementId, quint32 functionId) const;
    void fromLkel(const Lkel &lkel);
    static void releaseLkel(Lkel &lkel, quint32 elementId, quint32 functionId);

    bool operator==(const ParamEdit &o) const;
    bool operator!=(const ParamEdit &o) const { return !(*this == o); }
};

// One value accumulated over many items: none yet, all agreeing, or mixed.
template <class T> class CommonValue
{
public:
    enum Kind
    {
        None,
        One,
        Mixed
    };

    // Adding 5, 5 and 7 goes from One to Mixed at the 7 and keeps 5 as the stored value. Mixed is
    // final; later additions change nothing.
    void add(const T &value)
    {
        if (m_kind == None) {
            m_value = value;
            m_kind = One;
        } else if (m_kind == One && !(m_value == value)) {
            m_kind = Mixed;
        }
    }
    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == None; }
    bool isMixed() const { return m_kind == Mixed; }
    bool hasValue() const { return m_kind == One; }
    // Meaningful as the common value only while hasValue() is true: before the first add it is
    // T{}, and when mixed it is the first value added.
    const T &value() const { return m_value; }

private:
    Kind m_kind = None;
    T m_value{};
};
