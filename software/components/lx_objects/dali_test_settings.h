#pragma once

#include <QtGlobal>

class InStream;
class OutStream;

// When an emergency test runs: two leading bytes, a kind and the fields of
// that kind. Nothing here interprets the fields; the stream form is binding.
struct DaliTestSchedule
{
    static constexpr quint32 TYPE_CODE = 188;

    quint8 byteA = 0;
    quint8 byteB = 0;
    quint8 kind = 2;
    // The fields of the kinds, in the order each kind streams them:
    // 0 word; 1 first, second; 2 first, subKind, then second, third or value;
    // 3 first, word, subKind, then second (and third for sub-kind 1).
    quint8 first = 1;
    quint8 subKind = 0;
    quint8 second = 1;
    quint8 third = 0;
    quint16 word = 0;
    quint32 value = 0;

    // Inside tag 188.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const DaliTestSchedule &o) const;
    bool operator!=(const DaliTestSchedule &o) const { return !(*this == o); }
};

// The emergency-test settings of a DALI line or of the project: the function
// test and the duration test.
struct DaliTestSettings
{
    static constexpr quint32 TYPE_CODE = 206;

    bool firstTestEnabled = false;
    bool secondTestEnabled = false;
    DaliTestSchedule functionTest;
    DaliTestSchedule durationTest;

    // Inside tag 206, each schedule inside its own tag.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const DaliTestSettings &o) const;
    bool operator!=(const DaliTestSettings &o) const { return !(*this == o); }
};
