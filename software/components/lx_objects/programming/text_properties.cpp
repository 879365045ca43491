/*
 * Applies partial changes to text settings and streams them. A change starts from unsetChange, the
 * caller fills in the fields to alter, and merge copies just those into the target.
 */
#include "lx_objects/programming/text_properties.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

// The marker is converted to the field's own type before comparing, so both sides have the same
// width and sign.
template <typename T, typename U> void take(T &field, const T &change, U unset)
{
    if (change != T(unset) && change != field)
        field = change;
}

} // namespace

TextProperties TextProperties::unsetChange()
{
    // Default construction isn't enough here: its values, such as 4 for setting9, are real
    // settings that merge would apply.
    TextProperties change;
    change.font = UNSET_FONT;
    change.setting1 = UNSET_SETTING1;
    change.setting2 = UNSET_SETTING2;
    change.setting3 = UNSET_SETTING3;
    change.setting4 = UNSET_SETTING4;
    change.setting5 = UNSET_SETTING5;
    change.setting6 = UNSET_SETTING6;
    change.setting7 = UNSET_SETTING7;
    change.setting8 = UNSET_SETTING8;
    change.setting9 = UNSET_SETTING9;
    return change;
}

void TextProperties::merge(const TextProperties &change)
{
    // The marker differs from the all-ones value for no font, so a change can still remove the
    // font.
    take(font, change.font, UNSET_FONT);
    take(setting1, change.setting1, UNSET_SETTING1);
    take(setting2, change.setting2, UNSET_SETTING2);
    take(setting3, change.setting3, UNSET_SETTING3);
    take(setting4, change.setting4, UNSET_SETTING4);
    take(setting5, change.setting5, UNSET_SETTING5);
    take(setting6, change.setting6, UNSET_SETTING6);
    take(setting7, change.setting7, UNSET_SETTING7);
    take(setting8, change.setting8, UNSET_SETTING8);
    take(setting9, change.setting9, UNSET_SETTING9);
}

void TextProperties::read(InStream &in)
{
    // These four settings are 32 bits wide in memory but one byte in the stream, so they are read
    // through byte variables.
    quint8 s1 = 0, s3 = 0, s4 = 0, s8 = 0;
    in >> font >> s1 >> setting2 >> s3 >> s4 >> setting5 >> setting6 >> setting7 >> s8 >> setting9;
    setting1 = s1;
    setting3 = s3;
    setting4 = s4;
    setting8 = s8;
}

void TextProperties::write(OutStream &out) const
{
    // The casts keep only the low 8 bits: 300 would come back as 44.
    out << font << quint8(setting1) << setting2 << quint8(setting3) << quint8(setting4) << setting5
        << setting6 << setting7 << quint8(setting8) << setting9;
}

bool TextProperties::operator==(const TextProperties &o) const
{
    return font == o.font && setting1 == o.setting1 && setting2 == o.setting2 && setting3 == o.setting3 &&
           setting4 == o.setting4 && setting5 == o.setting5 && setting6 == o.setting6 &&
           setting7 == o.setting7 && setting8 == o.setting8 && setting9 == o.setting9;
}
