/*
 * Streams trigger actions, whose parameters depend on a kind byte, across many stream versions.
 * Reading takes the owner, then the kind and scope, then the kind's fields through
 * streamParameters, which also does the writing. There, fields that an old stream lacks get
 * defaults, and stored fields with no slot are dropped. Kind 48 turns into kind 44 on the way, so
 * m_type can change during a read. legacyAreaField and its setter are a second route to some of
 * the same data, addressed by old byte positions.
 */
#include "lx_objects/programming/trigger_action.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

// Stands in for 16-bit fields that a stream is too old to hold. It fits in two bytes, so it
// survives being written and read again.
constexpr quint32 NO_VARIABLE = 0xFFFF;
constexpr quint32 ACTION_NONE = 0xFFFFFFFF;
constexpr qint32 ACTION_DALI_SCOPE = -5;
constexpr qint32 ACTION_IO_MODULE_SCOPE = -7;
constexpr qint32 DEFAULT_SCOPE = -2;
constexpr quint16 RELEASE_ARGUMENTS_VERSION = 461;
constexpr quint16 LEGACY_CONTENT_ID_VERSION = 85;
constexpr qint32 LEGACY_CONTENT_KIND = 48;
constexpr qint32 CONTENT_KIND = 44;
constexpr quint32 LEGACY_CONTENT_TARGET = 253;
constexpr quint8 AUDIO_KEY_KIND = 105;

bool isDali(qint32 type)
{
    return (type >= 24 && type <= 28) || type == 40;
}

// Where the fields of the old shared parameter area live now; a byte
// position names the slot that took its place:
//
//   kinds      byte  width  now held by
//   13-15      0     1      params[0]  target kind (4: a content target)
//   13-15      4     1      params[1]  low byte of the 32-bit target
//   16-17      18    1      params[2]  target kind
//   16-17      4     1      params[3]  low byte of the 32-bit target
//   24-28, 40  0-3   1      address bytes: interface, address, kind, fade code
//   34         0     4      params[0]  page number
//   44-45      0     2      params[0]  composition number
//   44-45      4     1      params[2]  content target
//
// Kinds 16 and 17 keep their target at byte 4, as kinds 13-15 do, and its
// kind at byte 18.
enum class AreaHolder : quint8
{
    Params,
    Address
};

struct AreaField
{
    qint32 firstType;
    qint32 lastType;
    int position;
    int width;
    AreaHolder holder;
    int index;
};

// Kind 40 does not adjoin 24 to 28 and therefore repeats their four rows. No two rows share a
// kind, position and width, so the first match in areaField is the only one.
constexpr AreaField AREA_FIELDS[] = {
    {13, 15, 0, 1, AreaHolder::Params, 0},  {13, 15, 4, 1, AreaHolder::Params, 1},
    {16, 17, 18, 1, AreaHolder::Params, 2}, {16, 17, 4, 1, AreaHolder::Params, 3},
    {24, 28, 0, 1, AreaHolder::Address, 0}, {24, 28, 1, 1, AreaHolder::Address, 1},
    {24, 28, 2, 1, AreaHolder::Address, 2}, {24, 28, 3, 1, AreaHolder::Address, 3},
    {40, 40, 0, 1, AreaHolder::Address, 0}, {40, 40, 1, 1, AreaHolder::Address, 1},
    {40, 40, 2, 1, AreaHolder::Address, 2}, {40, 40, 3, 1, AreaHolder::Address, 3},
    {34, 34, 0, 4, AreaHolder::Params, 0},  {44, 45, 0, 2, AreaHolder::Params, 0},
    {44, 45, 4, 1, AreaHolder::Params, 2},
};

// Position and width must both match exactly. For kind 17, position 4 with width 1 finds
// params[3], while position 4 with width 4 finds nothing and gives null. The result points into
// the constant table, so the caller does not own it.
const AreaField *areaField(qint32 type, int position, int width)
{
    for (const AreaField &field : AREA_FIELDS) {
        if (type >= field.firstType && type <= field.lastType && field.position == position && field.width == width)
            return &field;
    }
    return nullptr;
}

quint32 areaMask(int width)
{
    // Width 1 gives 0xFF and width 2 gives 0xFFFF. Width 4 needs its own branch because shifting a
    // 32-bit value by 32 bits is undefined.
    return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1u;
}

} // namespace

void TriggerActionSpec::readType(qint32 type)
{
    // The previous kind is an input to retype, so m_type changes last. Besides read, the kind 48
    // case calls this in the middle of streaming.
    ioModule.retype(m_type, type, TRIGGER_ACTION_IO_MODULE);
    m_type = type;
}

// Start Timeline and Start Scene end with the arguments of a Release All.
void TriggerActionSpec::streamStartRelease(SpecIo &io, quint32 flags)
{
    auto &p = params;
    io.num<quint32>(p[0]);
    io.num<quint16>(p[1]);
    // Streams below 461 end after the first two fields, except that kind 41 has one more 32-bit
    // value to skip. The missing arguments get 200, the caller's flags (17 for kind 0, 18 for kind
    // 41), all bits set, and 0.
    if (io.version() < RELEASE_ARGUMENTS_VERSION) {
        if (m_type == 41)
            io.drop<qint32>();
        io.absent(p[2], 200);
        io.absent(p[3], flags);
        io.absent(p[4], ACTION_NONE);
        io.absent(p[5], 0);
        return;
    }
    io.num<quint32>(p[2]);
    io.num<quint8>(p[3]);
    io.num<quint32>(p[4]);
    io.flag(p[5]);
}

void TriggerActionSpec::streamLegacyComposition(SpecIo &io, quint16 legacyBelow)
{
    // Below the given version the record has a 32-bit object id where later ones have a 16-bit
    // composition number. The id is kept whole in legacyObjectId and the number is set to 0.
    // Writing takes the other branch, whatever the version.
    if (io.reading() && io.version() < legacyBelow) {
        io.num<quint32>(legacyObjectId);
        params[0] = 0;
    } else {
        io.num<quint16>(params[0]);
    }
}

// Kind 44 from its subkind on; the legacy kind 48 joins here.
void TriggerActionSpec::streamContentAfterSubkind(SpecIo &io)
{
    const quint16 v = io.version();
    auto &p = params;
    io.num<quint16>(p[3]);
    // p[3] selects the form of the next value: 32 bits for 1, 16 bits for 2 and 3, each with a
    // 16-bit field after it. For other values nothing is stored here, and p[4] and p[5] stay as
    // they were.
    if (p[3] == 1) {
        io.num<qint32>(p[4]);
        io.num<quint16>(p[5]);
    } else if (p[3] == 2 || p[3] == 3) {
        io.num<qint16>(p[4]);
        io.num<quint16>(p[5]);
    }
    // This range overlaps the next one. Version 67 has the two dropped words but not p[6] and
    // p[7], version 80 has all four, and version 120 has just p[6] and p[7].
    if (v >= 65 && v <= 99) {
        io.drop<quint16>();
        io.drop<quint16>();
    }
    if (v >= 71) {
        io.num<quint16>(p[6]);
        io.num<quint16>(p[7]);
    } else {
        io.absent(p[6], 0);
        io.absent(p[7], NO_VARIABLE);
    }
    io.num<qint32>(p[8]);
    io.num<quint16>(p[9]);
    io.num<qint32>(p[10]);
    io.num<quint16>(p[11]);
    io.flag(p[12]);
}

void TriggerActionSpec::streamParameters(SpecIo &io)
{
    const quint16 v = io.version();
    auto &p = params;
    switch (m_type) {
    case 0:
        streamStartRelease(io, 17);
        break;
    case 41:
        streamStartRelease(io, 18);
        break;
    case 1:
    case 2:
    case 42:
    case 43:
        io.num<quint32>(p[0]);
        io.num<quint16>(p[1]);
        io.num<quint32>(p[2]);
        break;
    case 3:
        io.num<quint32>(p[0]);
        if (v < 9)
            io.absent(p[1], 1);
        else
            io.num<quint8>(p[1]);
        // Below version 131, having bit 2 or bit 3 set also sets bits 0 and 1: 4 becomes 7, while
        // 1 stays 1. This must come after p[1] is filled above; the default of 1 passes through
        // unchanged.
        if (v < 131 && (p[1] & 0x0C))
            p[1] |= 0x03;
        if (v < 11)
            io.absent(p[2], ACTION_NONE);
        else
            io.num<quint32>(p[2]);
        break;
    case 4:
    case 5:
        io.num<quint32>(p[0]);
        io.num<quint16>(p[1]);
        break;
    case 8:
    case 9:
        io.num<quint32>(p[0]);
        io.num<quint16>(p[1]);
        io.num<quint32>(p[2]);
        io.num<quint16>(p[3]);
        break;
    case 10:
        io.num<quint16>(p[0]);
        io.num<quint16>(p[1]);
        io.flag(p[2]);
        break;
    case 11:
        io.num<quint32>(p[0]);
        break;
    case 13:
    case 14:
    case 15:
        // Only versions 197 to 262 have these two words ahead of the target kind. For the same
        // kinds and versions, read resets the scope to -2.
        if (v >= 197 && v <= 262) {
            io.drop<quint16>();
            io.drop<quint16>();
        }
        io.num<quint8>(p[0]);
        io.num<quint32>(p[1]);
        io.num<quint16>(p[2]);
        io.num<quint8>(p[3]);
        io.num<quint16>(p[4]);
        io.num<qint32>(p[5]);
        io.num<quint16>(p[6]);
        io.num<qint32>(p[7]);
        io.num<quint16>(p[8]);
        break;
    case 16:
    case 17:
        // A missing pair gets 0 for its value and NO_VARIABLE for its partner. The same pattern
        // returns below for p[14] and p[15] before version 9, and for p[16] and p[17] before
        // version 100.
        if (v < 188) {
            io.absent(p[0], 0);
            io.absent(p[1], NO_VARIABLE);
        } else {
            io.num<quint16>(p[0]);
            io.num<quint16>(p[1]);
        }
        io.num<quint8>(p[2]);
        io.num<quint32>(p[3]);
        io.num<quint16>(p[4]);
        io.num<qint32>(p[5]);
        io.num<quint16>(p[6]);
        if (v < 16)
            io.absent(p[7], 0);
        else
            io.num<quint16>(p[7]);
        for (int i = 8; i < 11; ++i)
            io.num<quint8>(p[i]);
        for (int i = 11; i < 14; ++i)
            io.num<quint16>(p[i]);
        if (v < 9) {
            io.absent(p[14], 0);
            io.absent(p[15], NO_VARIABLE);
        } else {
            io.num<quint8>(p[14]);
            io.num<quint16>(p[15]);
        }
        if (v < 100) {
            io.absent(p[16], 0);
            io.absent(p[17], NO_VARIABLE);
        } else {
            io.num<quint8>(p[16]);
            io.num<quint16>(p[17]);
        }
        io.num<quint8>(p[18]);
        break;
    case 18:
        io.serial(serial);
        io.num<quint16>(p[0]);
        io.num<quint16>(p[1]);
        io.text(text);
        break;
    case 19:
        io.num<quint8>(p[0]);
        io.num<quint8>(p[1]);
        io.num<qint32>(p[2]);
        break;
    case 20:
        io.key(key);
        io.num<quint8>(p[0]);
        io.serial(serial);
        break;
    case 21:
        io.num<quint8>(p[0]);
        io.serial(serial);
        io.num<quint32>(p[1]);
        // The text sits in the middle of the record. Below version 20 it is not stored, and the
        // string keeps its current content.
        if (v >= 20)
            io.text(text);
        io.num<quint16>(p[2]);
        io.num<quint16>(p[3]);
        io.num<quint16>(p[4]);
        io.num<quint8>(p[5]);
        io.num<quint8>(p[6]);
        break;
    case 22:
        io.key(key);
        io.midi(midi);
        break;
    case 23:
        io.key(key);
        io.num<quint8>(p[0]);
        // The slot holds a flag below version 256 and a byte-sized number from then on.
        if (v < 256)
            io.flag(p[1]);
        else
            io.num<quint8>(p[1]);
        // Records below 157 lack the three variable fields, and their key variant 0 is raised to
        // 1. From 157 on, a variant of 0 is left alone.
        if (v < 157) {
            for (int i = 2; i < 5; ++i)
                io.absent(p[i], NO_VARIABLE);
            if (key.variant == 0)
                key.variant = 1;
        } else {
            for (int i = 2; i < 5; ++i)
                io.num<quint16>(p[i]);
        }
        break;
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 40:
        io.dali(address);
        io.num<quint16>(p[0]);
        io.num<quint16>(p[1]);
        // Versions 252, 253 and 258 each append fields, so an older record simply ends sooner.
        // Version 252, for instance, holds p[2] to p[6] but gets 8 for p[7] and NO_VARIABLE for
        // p[8].
        for (int i = 2; i < 7; ++i) {
            if (v < 252)
                io.absent(p[i], NO_VARIABLE);
            else
                io.num<quint16>(p[i]);
        }
        if (v < 253)
            io.absent(p[7], 8);
        else
            io.num<quint8>(p[7]);
        if (v < 258)
            io.absent(p[8], NO_VARIABLE);
        else
            io.num<quint16>(p[8]);
        break;
    case 29: {
        // Only the variant byte of the key is stored. The local starts from the current variant so
        // that the same call can write it; after a read, the fixed key type is put back along with
        // the new variant.
        quint32 number = key.variant;
        io.num<quint8>(number);
        if (io.reading()) {
            key.type = AUDIO_KEY_KIND;
            key.variant = quint8(number);
        }
        io.flag(p[0]);
        break;
    }
    case 30:
        io.key(key);
        io.num<quint16>(p[0]);
        io.num<quint8>(p[1]);
        io.num<quint16>(p[2]);
        io.num<quint8>(p[3]);
        io.num<quint16>(p[4]);
        io.num<quint8>(p[5]);
        io.num<quint8>(p[6]);
        io.flag(p[7]);
        break;
    case 31:
        io.serial(serial);
        io.num<quint8>(p[0]);
        io.num<quint16>(p[1]);
        io.num<qint32>(p[2]);
        io.num<quint16>(p[3]);
        if (v < 52)
            io.absent(p[4], 0);
        else
            io.flag(p[4]);
        break;
    case 32:
    case 33:
        io.serial(serial);
        io.text(text);
        io.num<quint16>(p[0]);
        break;
    case 34:
        // Below version 5 the record has a serial string instead of the page fields. It must be
        // consumed although nothing keeps it, and both slots are set to 0.
        if (io.reading() && v < 5) {
            SerialString discarded;
            io.serial(discarded);
            p[0] = 0;
            p[1] = 0;
        } else {
            // Versions 5 to 58, 62 and 63 hold a 32-bit object id here, while 59 to 61 and 64
            // onwards hold the page number. The two forms alternate, so a single version limit
            // cannot separate them.
            if (io.reading() && ((v >= 5 && v <= 58) || v == 62 || v == 63)) {
                io.num<quint32>(legacyObjectId);
                p[0] = 0;
            } else {
                io.num<quint16>(p[0]);
            }
            io.num<quint16>(p[1]);
        }
        if (v < 150)
            io.absent(p[2], 2);
        else
            io.num<quint8>(p[2]);
        break;
    case 35:
    case 37:
        io.flag(p[0]);
        break;
    case 36:
        io.num<quint8>(p[0]);
        io.num<quint16>(p[1]);
        break;
    case 38:
        io.flag(p[0]);
        io.num<quint8>(p[1]);
        break;
    case 39:
        io.num<quint16>(p[0]);
        io.num<quint32>(p[1]);
        io.num<quint16>(p[2]);
        io.num<quint32>(p[3]);
        io.num<quint16>(p[4]);
        io.num<quint8>(p[5]);
        io.num<quint16>(p[6]);
        io.num<quint32>(p[7]);
        io.num<quint16>(p[8]);
        break;
    case CONTENT_KIND:
        streamLegacyComposition(io, LEGACY_CONTENT_ID_VERSION);
        io.num<quint16>(p[1]);
        io.num<quint8>(p[2]);
        streamContentAfterSubkind(io);
        break;
    case 45:
        streamLegacyComposition(io, LEGACY_CONTENT_ID_VERSION);
        io.num<quint16>(p[1]);
        io.num<quint8>(p[2]);
        io.num<quint16>(p[3]);
        io.num<quint16>(p[4]);
        io.num<qint32>(p[5]);
        io.num<quint16>(p[6]);
        io.num<qint32>(p[7]);
        io.num<quint16>(p[8]);
        break;
    case TRIGGER_ACTION_IO_MODULE:
        io.iom(ioModule);
        break;
    case 47:
        io.num<quint16>(p[0]);
        io.flag(p[1]);
        break;
    case LEGACY_CONTENT_KIND:
        // Only ever read: it becomes kind 44 aimed at the legacy content target.
        io.num<quint8>(p[0]);
        io.num<quint16>(p[1]);
        // The switch has already chosen its case, so changing m_type does not redirect this pass;
        // it makes a later write emit kind 44. Kind 48 stores no target byte, which is why p[2] is
        // set by hand before the shared tail.
        readType(CONTENT_KIND);
        p[2] = LEGACY_CONTENT_TARGET;
        streamContentAfterSubkind(io);
        break;
    case 49:
        io.num<quint8>(p[0]);
        io.num<quint16>(p[1]);
        break;
    case 50:
        io.serial(serial);
        io.num<quint16>(p[0]);
        io.num<quint8>(p[1]);
        break;
    case 51:
        io.serial(serial);
        io.num<quint8>(p[0]);
        io.num<quint16>(p[1]);
        break;
    case 52:
        io.serial(serial);
        io.text(text);
        break;
    case 53:
        io.serial(serial);
        io.flag(p[0]);
        break;
    default:
        // 6, 7, 12 and unknown kinds carry nothing.
        break;
    }
}

void TriggerActionSpec::read(InStream &in)
{
    const quint16 v = in.version();
    quint8 type = 0;
    quint32 scope = 0;
    in >> type >> scope;
    readType(type);
    m_scope = qint32(scope);
    // The stored scope has been consumed by now and may be replaced. DALI kinds get -5 at every
    // version, and the IO-module kind gets -7 below 142. Kinds 13 to 15 in versions 197 to 262,
    // and 41 to 43 below 61, fall back to -2.
    if (isDali(type))
        m_scope = ACTION_DALI_SCOPE;
    else if (type == TRIGGER_ACTION_IO_MODULE && v < 142)
        m_scope = ACTION_IO_MODULE_SCOPE;
    else if ((type >= 13 && type <= 15 && v >= 197 && v <= 262) || (type >= 41 && type <= 43 && v < 61))
        m_scope = DEFAULT_SCOPE;
    SpecIo io(in);
    streamParameters(io);
}

void TriggerActionSpec::write(OutStream &out) const
{
    out << quint8(m_type) << quint32(m_scope);
    SpecIo io(out);
    // The method is shared with reading and so is not const, hence the cast.
    const_cast<TriggerActionSpec *>(this)->streamParameters(io);
}

quint32 TriggerActionSpec::legacyAreaField(int position, int width) const
{
    const AreaField *field = areaField(m_type, position, width);
    // An unmapped field reads as 0, just like a stored zero. Only setLegacyAreaField tells the two
    // apart, by returning false.
    if (!field)
        return 0;
    if (field->holder == AreaHolder::Address)
        return address.bytes[size_t(field->index)];
    // Returns just the low bytes of the wider slot: for kind 13 at position 4, a target of
    // 0x12345678 gives 0x78.
    return params[size_t(field->index)] & areaMask(width);
}

bool TriggerActionSpec::setLegacyAreaField(int position, int width, quint32 value)
{
    const AreaField *field = areaField(m_type, position, width);
    if (!field)
        return false;
    if (field->holder == AreaHolder::Address) {
        // Every address row is one byte wide, so the cast keeps the low byte of value and drops
        // the rest.
        address.bytes[size_t(field->index)] = quint8(value);
        return true;
    }
    const quint32 mask = areaMask(width);
    quint32 &slot = params[size_t(field->index)];
    // Bytes above the width are preserved. Writing 0xFF with width 1 into 0x12345678 gives
    // 0x123456FF, so the upper part of a 32-bit target remains.
    slot = (slot & ~mask) | (value & mask);
    return true;
}

qint32 TriggerActionSpec::daliInterfaceOf() const
{
    if (!isDali(m_type))
        return -1;
    // 255 in the address means no interface and is returned as -1, as for kinds that are not DALI.
    return address.interfaceId() == 255 ? -1 : address.interfaceId();
}

bool TriggerActionSpec::operator==(const TriggerActionSpec &o) const
{
    // legacyObjectId takes no part, so specs that differ only in it compare equal.
    return m_type == o.m_type && m_scope == o.m_scope && serial == o.serial && text == o.text && midi == o.midi &&
           key == o.key && address == o.address && ioModule == o.ioModule && params == o.params;
}

// The owner comes before the kind byte and lies outside the spec, so comparing two specs says
// nothing about their owners.
void TriggerAction::read(InStream &in)
{
    in >> owner;
    action.read(in);
}

void TriggerAction::write(OutStream &out) const
{
    out << owner;
    action.write(out);
}
