/*
 * Translates between an editable function value and its packed Lkel entry. Both directions treat
 * an effect kind of 0 as a plain level and stop before the effect fields, and a type of 1 marks a
 * release instead of a value.
 */
#include "lx_engine/editor/param_edit.h"

#include "lx_objects/programming/lkel.h"

void ParamEdit::toLkel(Lkel &lkel, quint32 elementId, quint32 functionId) const
{
    // Clearing first lets callers reuse one Lkel without effect bits of the previous function
    // staying in it.
    lkel.clear();
    lkel.setFixelId(quint16(elementId));
    lkel.setChannel(quint8(functionId));
    lkel.setValue(value);
    lkel.setSourceFlags(quint8(layer & 0xF));
    if (effectKind == 0)
        return;
    lkel.setFiveBitField(quint8(effectKind & 0x1F));
    // Only the upper byte of the depth is stored: 0x1280 becomes 0x12 and is read back as 0x1200.
    // Negative depths become 0, and those from 65536 up become 255.
    lkel.setParam(depth < 65536 ? quint32(depth >= 0 ? depth : 0) >> 8 : 255);
    lkel.setScaledValues(cycle, offset, length);
    lkel.setNibble(quint8(spreadMode & 0xF));
    lkel.setSmallField(quint8(direction & 0x7));
    lkel.setLowBits(quint8((flagA ? 0x01 : 0) | (flagB ? 0x02 : 0) | (flagC ? 0x10 : 0)));
}

void ParamEdit::fromLkel(const Lkel &lkel)
{
    // A release leaves the value and effect fields as they were, so the state must be looked at
    // first.
    if (lkel.getType() == 1) {
        state = Released;
        return;
    }
    state = Set;
    // Only a plain level carries a value in these bits; other kinds are not
    // written by the editor and are read as they lie.
    value = lkel.rawValue();
    layer = lkel.sourceFlags();
    const quint8 effect = lkel.getFiveBitField();
    if (effect == 0) {
        // Resetting the kind is enough to make toLkel omit the effect fields, whose old contents
        // remain.
        effectKind = 0;
        return;
    }
    effectKind = effect;
    depth = qint32(lkel.getParam()) << 8;
    cycle = quint32(lkel.getScaledValue());
    offset = quint32(lkel.getSecondaryScaled());
    length = quint32(lkel.getPrimaryScaled());
    spreadMode = lkel.getNibble();
    direction = qint16(lkel.getSmallField());
    const quint8 bits = lkel.lowBits();
    flagA = bits & 0x01;
    flagB = bits & 0x02;
    flagC = bits & 0x10;
    state |= EffectValid;
}

void ParamEdit::releaseLkel(Lkel &lkel, quint32 elementId, quint32 functionId)
{
    lkel.clear();
    lkel.setChannel(quint8(functionId));
    lkel.setType(1);
    lkel.setFixelId(quint16(elementId));
}

bool ParamEdit::operator==(const ParamEdit &o) const
{
    return value == o.value && state == o.state && layer == o.layer && effectKind == o.effectKind &&
           depth == o.depth && cycle == o.cycle && offset == o.offset && length == o.length &&
           spreadMode == o.spreadMode && direction == o.direction && flagA == o.flagA && flagB == o.flagB &&
           flagC == o.flagC;
}
