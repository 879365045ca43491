/*
 * Streams triggers, their conditions and their scripts to and from versioned binary records. Each
 * read follows the stream version through older layouts, while write lays out each head in a
 * single way, the newest that read accepts. A spec's kind decides which fields follow the head, so
 * setType has to run before streamParameters. That method serves both directions through a SpecIo,
 * which makes the order and width of the calls in a case the stored format itself: changing one
 * shifts everything after it in the record.
 */
#include "lx_objects/programming/trigger.h"
#include "lx_objects/stream_values.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

using ModelStreams::LIST_TAG;
constexpr quint16 TYPE_FIRST_VERSION = 99;     // up to it the type byte leads the record
constexpr quint16 LOOSE_ID_VERSION = 300;      // below it the name and number are loose fields
constexpr quint16 EXTRA_FLAG_VERSION = 150;
constexpr quint16 INVERTED_FLAG_LAST = 154;
constexpr quint16 SCOPE_DETAIL_VERSION = 140;
constexpr quint16 IO_SCOPE_VERSION = 142;
constexpr quint16 WIDE_DALI_VERSION = 444;
constexpr quint16 DALI_ADDRESS_CAP_VERSION = 445;
constexpr qint32 DALI_SCOPE = -5;
constexpr qint32 IO_MODULE_SCOPE = -7;

// Replaces ids with the tagged list, a count followed by that many 32-bit ids. Stored order and
// duplicates are kept.
void readIdList(InStream &in, QList<quint32> &ids, const char *what)
{
    in.beginTag(LIST_TAG);
    const quint32 count = StreamCount::read(in, what);
    ids.clear();
    ids.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        quint32 id = 0;
        in >> id;
        ids.push_back(id);
    }
    in.endTag(LIST_TAG);
}

// Mirrors readIdList. An empty list still writes its tags and a zero count, so the reader finds
// the same structure.
void writeIdList(OutStream &out, const QList<quint32> &ids)
{
    out.beginTag(LIST_TAG, true);
    out << quint32(ids.size());
    for (quint32 id : ids)
        out << id;
    out.endTag(LIST_TAG);
}

// Takes out a single match: removing 5 from 5, 7, 5 leaves 7, 5 and sets index to 0. When id is
// not in the list, index becomes -1 and the list stays as it was.
void removeFirst(QList<quint32> &ids, quint32 id, int &index)
{
    index = ids.indexOf(id);
    if (index >= 0)
        ids.removeAt(index);
}

void readUserId(InStream &in, UserObjectId &id)
{
    id.readTagged(in);
}

void writeTriggerUserId(OutStream &out, const UserObjectId &id)
{
    id.writeTagged(out);
}

} // namespace

void TriggerEventSpec::setType(qint32 type)
{
    // retype needs both the old and the new kind, so it has to run before m_type is overwritten.
    // The params slots are not cleared and hold their former values until something is streamed or
    // assigned over them.
    ioModule.retype(m_type, type, TRIGGER_IO_MODULE);
    m_type = type;
}

void TriggerEventSpec::streamParameters(SpecIo &io)
{
    const quint16 v = io.version();
    auto &p = params;
    switch (m_type) {
    case 2:
    case 3:
    case 4:
    case 5:
        io.num<quint32>(p[0]);
        io.num<quint32>(p[1]);
        break;
    case 6:
        io.mask(mask);
        break;
    case 7:
    case 8:
        io.num<quint8>(p[0]);
        io.num<qint16>(p[1]);
        break;
    case 9:
    case 21:
        io.key(key);
        io.num<quint8>(p[0]);
        io.num<quint8>(p[1]);
        break;
    case 10:
        io.key(key);
        for (int i = 0; i < 4; ++i)
            io.num<quint8>(p[i]);
        break;
    case 11:
        io.key(key);
        io.num<quint8>(p[0]);
        io.serial(serial);
        break;
    case 12:
        io.num<quint8>(p[0]);
        io.serial(serial);
        io.num<quint16>(p[1]);
        break;
    case 13:
        io.num<quint16>(p[0]);
        io.num<quint8>(p[1]);
        io.num<quint8>(p[2]);
        io.num<quint8>(p[3]);
        break;
    case 14:
        io.key(key);
        io.midi(midi);
        break;
    case 15:
        io.key(key);
        io.num<quint8>(p[0]);
        io.num<quint8>(p[1]);
        io.flag(p[2]);
        io.num<quint8>(p[3]);
        io.num<quint8>(p[4]);
        io.num<quint8>(p[5]);
        break;
    case 16:
        io.num<quint32>(p[0]);
        io.num<quint8>(p[1]);
        // This field is one byte below version 444 and two bytes from then on; the slot is the
        // same.
        if (v < WIDE_DALI_VERSION)
            io.num<quint8>(p[2]);
        else
            io.num<quint16>(p[2]);
        // p[1], streamed just above, decides the tail: 0 and 3 carry two more bytes, 1, 2 and 4
        // carry one, and 5 or more carry none.
        if (p[1] == 0 || p[1] == 3) {
            io.num<quint8>(p[3]);
            io.num<quint8>(p[4]);
        } else if (p[1] <= 4) {
            io.num<quint8>(p[3]);
        }
        break;
    case 17:
        io.num<quint32>(p[0]);
        io.num<quint8>(p[1]);
        break;
    case 18:
        // Below version 444 this kind holds a DaliAddress, which is unpacked into the slots of the
        // wide form. Interface 255 becomes 0xFFFFFFFF, which daliInterfaceOf then returns as -1.
        if (v < WIDE_DALI_VERSION) {
            DaliAddress address;
            io.dali(address);
            p[0] = address.interfaceId() == 255 ? 0xFFFFFFFF : address.interfaceId();
            p[1] = address.target();
        } else {
            io.num<quint32>(p[0]);
            io.num<quint16>(p[1]);
        }
        // Below version 445 a target whose low byte is 192 or more becomes 320: 200 turns into
        // 320, while 64 stays. The low byte of 320 is 64, so a replaced value does not match
        // again.
        if (v < DALI_ADDRESS_CAP_VERSION && (p[1] & 0xFF) >= 192)
            p[1] = 320;
        io.num<quint8>(p[2]);
        io.flag(p[3]);
        break;
    case 19:
    case 20:
        io.key(key);
        break;
    case 22:
        io.serial(serial);
        io.num<quint8>(p[0]);
        break;
    case 23:
    case 24:
        io.serial(serial);
        break;
    case 25:
        io.serial(serial);
        io.flag(p[0]);
        break;
    case 26:
        io.serial(serial);
        io.text(text);
        break;
    case 27:
        io.num<quint8>(p[0]);
        io.num<qint16>(p[1]);
        io.num<qint16>(p[2]);
        io.num<quint8>(p[3]);
        break;
    case 28:
    case 35:
    case 36:
        io.flag(p[0]);
        break;
    case 30:
        io.num<quint16>(p[0]);
        // The code in p[0] sets the length: 0x4000 has three more values, 0x4001 to 0x4005 have
        // two, and any other code ends here.
        if (p[0] == 0x4000) {
            io.num<quint32>(p[1]);
            io.num<quint32>(p[2]);
            io.num<quint32>(p[3]);
        } else if (p[0] >= 0x4001 && p[0] <= 0x4005) {
            io.num<quint32>(p[1]);
            io.num<quint32>(p[2]);
        }
        break;
    case 31:
    case 32:
        io.num<quint32>(p[0]);
        break;
    case TRIGGER_IO_MODULE:
        io.iom(ioModule);
        break;
    case 34:
        io.num<quint8>(p[0]);
        break;
    default:
        // 0, 1, 29 and unknown kinds carry nothing.
        break;
    }
}

qint32 TriggerEventSpec::daliInterfaceOf() const
{
    // These kinds all keep the interface in params[0]. A stored 0xFFFFFFFF turns into -1 in the
    // cast, the same answer as for a kind without an interface.
    return m_type >= 16 && m_type <= 18 ? qint32(params[0]) : -1;
}

bool TriggerEventSpec::operator==(const TriggerEventSpec &o) const
{
    // All eight slots are compared, including those the kind does not stream, so values left from
    // an earlier kind count as a difference.
    return m_type == o.m_type && scope == o.scope && scopeDetail == o.scopeDetail && mask == o.mask &&
           serial == o.serial && text == o.text && midi == o.midi && key == o.key && ioModule == o.ioModule &&
           params == o.params;
}

void TriggerConditionSpec::setType(qint32 type)
{
    ioModule.retype(m_type, type, TRIGGER_CONDITION_IO_MODULE);
    m_type = type;
}

void TriggerConditionSpec::streamParameters(SpecIo &io)
{
    auto &p = params;
    switch (m_type) {
    case 0:
    case 1:
    case 5:
    case 15:
        io.num<quint32>(p[0]);
        break;
    case 2:
        io.mask(mask);
        io.num<quint8>(p[0]);
        break;
    case 3:
        // Each of the two times is a clock time (int16) or, for kind 2, two bytes.
        io.num<quint8>(p[0]);
        io.num<quint8>(p[1]);
        // Part 0 takes its kind from p[0] and its values from p[2] and p[3]; part 1 uses p[1],
        // p[4] and p[5]. With kinds 2 and 0, two bytes go to p[2] and p[3], then one int16 goes to
        // p[4], and p[5] is left alone.
        for (int part = 0; part < 2; ++part) {
            quint32 &first = p[2 + 2 * part];
            if (p[part] == 2) {
                io.num<quint8>(first);
                io.num<quint8>(p[3 + 2 * part]);
            } else {
                io.num<qint16>(first);
            }
        }
        break;
    case 4:
        io.num<quint8>(p[0]);
        io.num<quint8>(p[1]);
        break;
    case 6:
    case 11:
        io.key(key);
        io.num<quint8>(p[0]);
        io.num<quint8>(p[1]);
        break;
    case 7:
    case 8:
        io.key(key);
        io.num<quint8>(p[0]);
        io.num<quint8>(p[1]);
        io.num<quint8>(p[2]);
        break;
    case 9:
        io.key(key);
        io.num<quint16>(p[0]);
        io.num<quint8>(p[1]);
        io.num<quint8>(p[2]);
        break;
    case 10:
        io.key(key);
        break;
    case 12:
        io.num<quint8>(p[0]);
        break;
    case 13:
        io.num<quint32>(p[0]);
        io.num<quint8>(p[1]);
        break;
    case 14:
        io.dali(address);
        io.num<quint16>(p[0]);
        io.num<quint8>(p[1]);
        io.flag(p[2]);
        break;
    case TRIGGER_CONDITION_IO_MODULE:
        io.iom(ioModule);
        break;
    case 18:
        io.num<quint16>(p[0]);
        break;
    case 21:
        io.serial(serial);
        break;
    default:
        // 17, 19, 20 and unknown kinds carry nothing.
        break;
    }
}

qint32 TriggerConditionSpec::daliInterfaceOf() const
{
    if (m_type == 13)
        return qint32(params[0]);
    // Kind 14 marks a missing interface with 255 inside its address, whereas kind 13 has a full
    // 32-bit slot. Both reach the caller as -1 when there is none.
    if (m_type == 14)
        return address.interfaceId() == 255 ? -1 : address.interfaceId();
    return -1;
}

bool TriggerConditionSpec::operator==(const TriggerConditionSpec &o) const
{
    return m_type == o.m_type && mask == o.mask && serial == o.serial && key == o.key && address == o.address &&
           ioModule == o.ioModule && params == o.params;
}

void Trigger::read(InStream &in)
{
    const quint16 v = in.version();
    // The type byte leads the record up to version 99 and follows the two id lists after that, so
    // exactly one of the two setType calls runs. Either way the kind is set before
    // streamParameters chooses its fields.
    if (v <= TYPE_FIRST_VERSION)
        event.setType(readStreamValue<quint8>(in));
    if (v < LOOSE_ID_VERSION) {
        // The name is read into a local because it precedes the number in the stream, with the
        // text between them. Inside one constructor call the order of the two reads would be
        // unspecified.
        const QString name = readStreamValue<QString>(in);
        in >> text;
        id = UserObjectId(readStreamValue<quint32>(in), name);
    } else {
        readUserId(in, id);
        in >> text;
    }
    in >> extraByte >> exclusive >> enabled;
    if (v >= EXTRA_FLAG_VERSION) {
        in >> extraFlag;
        // Versions 150 to 154 store this flag with the opposite sense; from 155 on it is taken as
        // stored.
        if (v <= INVERTED_FLAG_LAST)
            extraFlag = !extraFlag;
    }
    readIdList(in, conditionIds, "the conditions of a trigger");
    readIdList(in, actionIds, "the actions of a trigger");
    if (v > TYPE_FIRST_VERSION)
        event.setType(readStreamValue<quint8>(in));
    event.scope = qint32(readStreamValue<quint32>(in));
    // Below version 140 there is no such word, and scopeDetail keeps its current value, -6 on a
    // new trigger.
    if (v >= SCOPE_DETAIL_VERSION)
        event.scopeDetail = qint32(readStreamValue<quint32>(in));
    SpecIo io(in);
    event.streamParameters(io);
    const qint32 type = event.type();
    // The stored scope is read even when it is replaced here, because it occupies its place in the
    // record. Kinds 16 to 18 end up with -5 at every version, the IO-module kind with -7 only
    // below 142.
    if (type >= 16 && type <= 18)
        event.scope = DALI_SCOPE;
    else if (type == TRIGGER_IO_MODULE && v < IO_SCOPE_VERSION)
        event.scope = IO_MODULE_SCOPE;
}

void Trigger::write(OutStream &out) const
{
    writeTriggerUserId(out, id);
    out << text << extraByte << exclusive << enabled << extraFlag;
    writeIdList(out, conditionIds);
    writeIdList(out, actionIds);
    // The signed scopes travel as unsigned 32-bit words: -2 goes out as 0xFFFFFFFE and comes back
    // as -2 through the cast in read.
    out << quint8(event.type()) << quint32(event.scope) << quint32(event.scopeDetail);
    SpecIo io(out);
    // streamParameters also reads, so it cannot be const; the cast lets this const method share
    // it.
    const_cast<TriggerEventSpec &>(event).streamParameters(io);
}

void Trigger::removeConditionId(quint32 id, int &index)
{
    removeFirst(conditionIds, id, index);
}

void Trigger::removeActionId(quint32 id, int &index)
{
    removeFirst(actionIds, id, index);
}

void TriggerCondition::read(InStream &in)
{
    const quint16 v = in.version();
    in >> owner;
    // The type byte and the negate flag change places after version 99.
    if (v <= TYPE_FIRST_VERSION) {
        condition.setType(readStreamValue<quint8>(in));
        in >> negate;
    } else {
        in >> negate;
        condition.setType(readStreamValue<quint8>(in));
        // Versions 136 to 139 hold one more 32-bit word here. It is consumed and discarded so that
        // the parameters start at the right position.
        if (v >= 136 && v <= 139)
            readStreamValue<quint32>(in);
    }
    SpecIo io(in);
    condition.streamParameters(io);
}

void TriggerCondition::write(OutStream &out) const
{
    out << owner << negate << quint8(condition.type());
    SpecIo io(out);
    const_cast<TriggerConditionSpec &>(condition).streamParameters(io);
}

void TriggerScript::read(InStream &in)
{
    const quint16 v = in.version();
    if (v < LOOSE_ID_VERSION) {
        const QString name = readStreamValue<QString>(in);
        id = UserObjectId(readStreamValue<quint32>(in), name);
    } else {
        readUserId(in, id);
    }
    in >> source;
    // Up to version 69 a byte array follows the source. Its content is not kept, but it has to be
    // consumed to reach the end of the record.
    if (v <= 69)
        readStreamValue<QByteArray>(in);
}

void TriggerScript::write(OutStream &out) const
{
    writeTriggerUserId(out, id);
    out << source;
}
