/*
 * Loads, saves and compares compositions, adjustments, content targets and their masks, and hands
 * out the one-byte ids that address a composition's instances. The readers branch on the stream
 * version and bring older layouts to the current form, while the writers emit the newest layout
 * without any check, so a field added to a writer needs a version test in its reader. Mask pixels
 * are stored without dimensions: an area's size must be read first and reaches the mask through a
 * context value of the stream. An instance id holds the target number in its high four bits and
 * the slot in its low four.
 */
#include "lx_objects/composition.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QVariant>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

using ModelStreams::MAP_TAG;

// Goes from cheap to costly: shared storage settles the answer at once, and equal size, format and
// byte count guarantee that the byte comparison stays inside both buffers.
bool samePixels(const Image &a, const Image &b)
{
    if (a.sharesWith(b))
        return true;
    if (a.width() != b.width() || a.height() != b.height() || a.format() != b.format()
        || a.byteCount() != b.byteCount())
        return false;
    // Two empty images are equal; they are settled before memcmp, which must not be given a null
    // pointer even for zero bytes.
    return a.byteCount() == 0 || std::memcmp(a.bits(), b.bits(), size_t(a.byteCount())) == 0;
}

// The old form has no tag around it, so the caller must know the order: compositions stored the
// name first, adjustments the number.
UserObjectId readOldUserId(InStream &in, bool nameFirst)
{
    quint32 number = 0;
    QString name;
    if (nameFirst)
        in >> name >> number;
    else
        in >> number >> name;
    return UserObjectId(number, name);
}

// From version 300 on the id has one tagged form for both classes and the order flag has no
// effect.
UserObjectId readUserId(InStream &in, bool nameFirstBefore300)
{
    if (in.version() < 300)
        return readOldUserId(in, nameFirstBefore300);
    UserObjectId id;
    id.readTagged(in);
    return id;
}

using ModelStreams::writeUserId;

// A mask's size comes from the stream: it must fit in what is left of it, and
// in the largest plane an image holds, before any memory is taken for it.
void requireMaskFits(const QSize &size, const InStream &in)
{
    // The product with the height is taken in 64 bits, so that a huge size from a damaged stream
    // is caught by the limit below instead of wrapping round to a small number. An empty or
    // invalid size needs no bytes and passes.
    const qint64 needed = size.isValid() && !size.isEmpty()
                              ? qint64(Image::defaultBytesPerLine(size.width(), 24)) * size.height()
                              : 0;
    if (needed < 0 || needed > qint64(0x7FFFFFFF) || quint64(needed) > in.bytesRemaining())
        throw std::runtime_error("Output mask of " + std::to_string(size.width()) + "x" +
                                 std::to_string(size.height()) + " pixels is larger than the stream");
}

} // namespace

// Leaves the mask with nothing of the resource form: name and uuid are cleared, and flag alone
// keeps its value.
void OutputMask::setLegacy(const QSize &size, quint8 a, quint8 b)
{
    kind = Legacy;
    legacyA = a;
    legacyB = b;
    name.clear();
    uuid = QUuid();
    // An image that already has the right size and format is kept and just filled again.
    if (QSize(image.width(), image.height()) != size || image.format() != 24 || image.isNull())
        image = Image(size.width(), size.height(), 24);
    if (image.byteCount() > 0)
        std::memset(image.bits(), 255, size_t(image.byteCount()));
}

// The order matters: setLegacy clears the uuid, so the new one can be set only afterwards.
void setUpAdjustmentMask(OutputMask &mask, quint8 a, quint8 b, const QSize &size)
{
    mask.setLegacy(size, a, b);
    mask.uuid = QUuid::createUuid();
}

void OutputMask::read(InStream &in)
{
    in >> kind >> flag;
    if (kind == Legacy) {
        in >> legacyA >> legacyB;
    } else if (kind == Resource) {
        // Streams below 178 hold a name only; the reset keeps a uuid from an earlier use of this
        // object from surviving the read.
        uuid = QUuid();
        if (in.version() >= 178)
            in >> uuid;
        in >> name;
    }
    // Other kinds have no pixels in the stream, so reading on would eat the fields that follow.
    if (kind != Legacy && kind != Resource)
        return;
    const QSize size = in.contextValue(SIZE_CONTEXT_KEY).toSize();
    requireMaskFits(size, in);
    image = Image(size.width(), size.height(), 24);
    // No length is stored in front of the pixels. It follows from the image just made, so reader
    // and writer depend on the same row layout for a given size.
    const quint32 length = quint32(image.byteCount());
    if (length > 0 && in.readRaw(image.bits(), length) != length)
        throw std::runtime_error("Output mask pixels end early");
}

void OutputMask::write(OutStream &out) const
{
    out << kind << flag;
    if (kind == Legacy)
        out << legacyA << legacyB;
    else if (kind == Resource)
        out << uuid << name;
    if ((kind == Legacy || kind == Resource) && image.byteCount() > 0)
        out.writeRaw(image.bits(), quint32(image.byteCount()));
}

// The pixels come last, so a difference in any small field spares the comparison of whole images.
bool OutputMask::operator==(const OutputMask &o) const
{
    return kind == o.kind && flag == o.flag && legacyA == o.legacyA && legacyB == o.legacyB && name == o.name
        && uuid == o.uuid && samePixels(image, o.image);
}

bool DruTargetBase::operator==(const DruTargetBase &o) const
{
    return size == o.size && rotation == o.rotation && position == o.position && mask == o.mask;
}

QPointF DruTargetBase::centreFromCorner(const QSize &size, const QPointF &corner)
{
    return QPointF(0.5 - size.width() * 0.5 + corner.x(), 0.5 - size.height() * 0.5 + corner.y());
}

void DruTargetBase::readMask(InStream &in)
{
    // The mask takes its dimensions from this value, so size must be read before this call, and
    // the value is set anew for each area.
    in.setContextValue(OutputMask::SIZE_CONTEXT_KEY, QVariant(size));
    in.beginTag(OutputMask::TYPE_CODE);
    mask.read(in);
    in.endTag(OutputMask::TYPE_CODE);
}

void DruTargetBase::writeMask(OutStream &out) const
{
    out.beginTag(OutputMask::TYPE_CODE, true);
    mask.write(out);
    out.endTag(OutputMask::TYPE_CODE);
}

// Takes the lowest free slot, so a freed number is used again: with 0, 1 and 3 taken it returns 2.
// The slot is occupied by a default instance at once, and -1 means that all eight are taken.
int ContentTarget::allocateInstanceSlot()
{
    for (quint8 slot = 0; slot < SLOTS; ++slot) {
        if (instances.count(slot) == 0) {
            instances[slot] = ContentTargetInstance();
            return slot;
        }
    }
    return -1;
}

void ContentTarget::read(InStream &in)
{
    const quint16 v = in.version();
    in >> size >> rotation >> position;
    // Versions below 150 count in another unit: a stored 2 becomes 720.
    if (v < 150)
        rotation *= 360;
    if (v < 175)
        position = centreFromCorner(size, position);
    // A field that the stream is too old to hold is left alone and so keeps its default in a newly
    // made target.
    if (v >= 120)
        in >> flagA >> flagB;
    if (v >= 176)
        in >> valueC;
    if (v >= 300)
        in >> valueD;
    if (v >= 174)
        readMask(in);
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "content target instances");
    instances.clear();
    for (quint32 i = 0; i < count; ++i) {
        quint8 slot = 0;
        in >> slot;
        // A slot that occurs twice in the stream yields the same entry again, and the later values
        // win.
        ContentTargetInstance &instance = instances[slot];
        in.beginTag(ContentTargetInstance::TYPE_CODE);
        in >> instance.position >> instance.valueE;
        in.endTag(ContentTargetInstance::TYPE_CODE);
    }
    in.endTag(MAP_TAG);
}

// The order here has to match what read takes from a stream of version 300 or above.
void ContentTarget::write(OutStream &out) const
{
    out << size << rotation << position << flagA << flagB << valueC << valueD;
    writeMask(out);
    out.beginTag(MAP_TAG, true);
    out << quint32(instances.size());
    for (const auto &entry : instances) {
        out << entry.first;
        out.beginTag(ContentTargetInstance::TYPE_CODE, true);
        out << entry.second.position << entry.second.valueE;
        out.endTag(ContentTargetInstance::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

bool ContentTarget::operator==(const ContentTarget &o) const
{
    return DruTargetBase::operator==(o) && flagA == o.flagA && flagB == o.flagB && valueC == o.valueC
        && valueD == o.valueD && instances == o.instances;
}

void Composition::read(InStream &in)
{
    const quint16 v = in.version();
    userId = readUserId(in, true);
    in >> controllerId;
    // Streams below 62 end here and have no map of targets.
    if (v < 62)
        return;
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "content targets");
    contentTargets.clear();
    for (quint32 i = 0; i < count; ++i) {
        quint8 number = 0;
        in >> number;
        in.beginTag(ContentTarget::TYPE_CODE);
        contentTargets[number].read(in);
        in.endTag(ContentTarget::TYPE_CODE);
    }
    in.endTag(MAP_TAG);
}

void Composition::write(OutStream &out) const
{
    writeUserId(out, userId);
    out << controllerId;
    out.beginTag(MAP_TAG, true);
    out << quint32(contentTargets.size());
    for (const auto &entry : contentTargets) {
        out << entry.first;
        out.beginTag(ContentTarget::TYPE_CODE, true);
        entry.second.write(out);
        out.endTag(ContentTarget::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

// The caller takes over the new object. Its id is cleared because two objects must not claim the
// same place in an array.
Composition *Composition::clone() const
{
    auto *copy = new Composition(*this);
    copy->setObjectId(Archive::INVALID_OBJECT);
    return copy;
}

// The size counts only when the target is new; an existing target keeps its own. Target 2 with
// slot 3 gives 0x23. Targets must stay below 16 to fit the high four bits, and as slots end at 7
// no such id equals NO_INSTANCE, which is returned when the target is full.
quint8 Composition::addInstance(quint8 target, const QSize &size, const QPointF &position)
{
    auto found = contentTargets.find(target);
    if (found == contentTargets.end()) {
        found = contentTargets.emplace(target, ContentTarget()).first;
        found->second.size = size;
    }
    const int slot = found->second.allocateInstanceSlot();
    if (slot < 0)
        return NO_INSTANCE;
    found->second.instances[quint8(slot)].position = position;
    return quint8((target << 4) | slot);
}

// The maps are sorted, so this is the lowest slot of the lowest target that has any instance;
// empty targets are passed over.
quint8 Composition::firstInstanceId() const
{
    for (const auto &entry : contentTargets) {
        if (!entry.second.instances.empty())
            return quint8((entry.first << 4) | entry.second.instances.begin()->first);
    }
    return NO_INSTANCE;
}

// Continues the walk begun by firstInstanceId: with 0x10, 0x13 and 0x21 present, 0x10 leads to
// 0x13, then 0x21, then NO_INSTANCE. The slot in id may have been removed meanwhile, but its
// target must still exist or the walk ends.
quint8 Composition::nextInstanceId(quint8 id) const
{
    auto target = contentTargets.find(quint8(id >> 4));
    if (target == contentTargets.end())
        return NO_INSTANCE;
    const auto &instances = target->second.instances;
    auto slot = instances.upper_bound(quint8(id & 0xF));
    if (slot != instances.end())
        return quint8((target->first << 4) | slot->first);
    for (++target; target != contentTargets.end(); ++target) {
        if (!target->second.instances.empty())
            return quint8((target->first << 4) | target->second.instances.begin()->first);
    }
    return NO_INSTANCE;
}

// The pointer leads into the map: adding other targets leaves it valid, removing this one or
// reading the composition again does not.
const ContentTarget *Composition::contentTarget(quint8 number) const
{
    auto found = contentTargets.find(number);
    return found == contentTargets.end() ? nullptr : &found->second;
}

void Adjustment::read(InStream &in)
{
    const quint16 v = in.version();
    userId = readUserId(in, false);
    in >> linkedId >> offset >> size >> rotation >> position;
    if (v < 175)
        position = centreFromCorner(size, position);
    if (v >= 174) {
        readMask(in);
    } else {
        // Below 174 the mask is just two numbers, and two zeros stand for no mask at all.
        quint32 a = 0, b = 0;
        in >> a >> b;
        mask = OutputMask();
        if (a != 0 || b != 0) {
            // Older streams hold no pixels for this mask; its size is bounded
            // as the newer form's is, so a few damaged bytes cannot ask for
            // gigabytes.
            requireMaskFits(size, in);
            mask.setLegacy(size, quint8(a), quint8(b));
        }
    }
    for (float &factor : factors)
        in >> factor;
    if (v >= 300)
        in >> option;
}

void Adjustment::write(OutStream &out) const
{
    writeUserId(out, userId);
    out << linkedId << offset << size << rotation << position;
    writeMask(out);
    for (float factor : factors)
        out << factor;
    out << option;
}

Adjustment *Adjustment::clone() const
{
    auto *copy = new Adjustment(*this);
    copy->setObjectId(Archive::INVALID_OBJECT);
    return copy;
}
