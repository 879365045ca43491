/*
 * Copies playlists and moves them to and from the tagged stream. Reading takes the scalar fields,
 * a tagged list of actions, a tagged list of ids and then the trailing fields, some of them only
 * from a certain version on. Each action entry carries its own tag, which makeAction turns into an
 * object that reads its own body. Writing has one layout, the newest that read knows, so its
 * output can only be read back as version 300 or later.
 */
#include "lx_objects/yix_playlist.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/clone.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <stdexcept>
#include <string>

namespace Yix {

namespace {

using ModelStreams::VECTOR_TAG;

// The cast at the end checks nothing at run time, so the code test has to come first. A playlist's
// own tag, 355, ends in the exception.
std::unique_ptr<PlayAction> makeAction(quint32 code)
{
    // Any other registered kind would be taken for an action; refuse it as
    // the registry refuses an unknown code. The abstract base is left to the
    // registry's own refusal.
    if (!PlayAction::isPlayActionCode(code) && code != PlayAction::TYPE_CODE)
        throw std::runtime_error("Bad registry lookup, id " + std::to_string(code));
    return std::unique_ptr<PlayAction>(static_cast<PlayAction *>(Archive::Registry::create(code)));
}

} // namespace

Playlist::Playlist(const Playlist &other)
    : Archive::ObjectBase(other), id(other.id), setting1(other.setting1), reference1(other.reference1),
      setting2(other.setting2), setting3(other.setting3), setting4(other.setting4), idList(other.idList),
      setting5(other.setting5), setting6(other.setting6), reference2(other.reference2), uuid(other.uuid),
      text(other.text), colour(other.colour)
{
    actions.reserve(other.actions.size());
    // Empty entries are copied as empty, so every action keeps its position.
    for (const auto &action : other.actions)
        actions.push_back(action ? action->cloneOwned() : nullptr);
}

Playlist &Playlist::operator=(const Playlist &other)
{
    if (this == &other)
        return *this;
    // All cloning happens here, before this list is touched, so a clone that throws leaves it as
    // it was.
    Playlist copy(other);
    id = copy.id;
    setting1 = copy.setting1;
    reference1 = copy.reference1;
    setting2 = copy.setting2;
    setting3 = copy.setting3;
    setting4 = copy.setting4;
    // The old actions end up in copy and are destroyed with it on return.
    actions.swap(copy.actions);
    idList = copy.idList;
    setting5 = copy.setting5;
    setting6 = copy.setting6;
    reference2 = copy.reference2;
    uuid = copy.uuid;
    text = copy.text;
    colour = copy.colour;
    return *this;
}

void Playlist::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        id.readTagged(in);
    } else {
        // Read into a local first: as arguments of one call, the two reads could run in either
        // order.
        const quint32 number = readStreamValue<quint32>(in);
        id = UserObjectId(number, readStreamValue<QString>(in));
    }
    in >> setting1 >> reference1 >> setting2 >> setting3 >> setting4;

    actions.clear();
    idList.clear();
    in.beginTag(VECTOR_TAG);
    quint32 count = StreamCount::read(in, "playlist actions");
    for (quint32 i = 0; i < count; ++i) {
        const quint32 tag = in.peekTag();
        if (tag == EMPTY_ENTRY_TAG) {
            in.beginTag(EMPTY_ENTRY_TAG);
            in.endTag(EMPTY_ENTRY_TAG);
            actions.push_back(nullptr);
            continue;
        }
        std::unique_ptr<PlayAction> action = makeAction(tag);
        in.beginTag(tag);
        action->read(in);
        in.endTag(tag);
        actions.push_back(std::move(action));
    }
    in.endTag(VECTOR_TAG);

    in.beginTag(VECTOR_TAG);
    count = StreamCount::read(in, "playlist ids");
    idList.resize(count);
    for (quint32 &value : idList)
        in >> value;
    in.endTag(VECTOR_TAG);

    in >> setting5 >> setting6;
    // Defaults go in before the version tests, since this object may hold values from earlier use.
    // A version 193 stream supplies these three fields but no colour.
    reference2 = 0xFFFFFFFF;
    uuid = QUuid();
    text.clear();
    if (v >= 191)
        in >> reference2 >> uuid >> text;
    colour = 0xFF000000;
    if (v >= 196)
        in >> colour;
}

void Playlist::write(OutStream &out) const
{
    id.writeTagged(out);
    out << setting1 << reference1 << setting2 << setting3 << setting4;

    out.beginTag(VECTOR_TAG, true);
    out << quint32(actions.size());
    for (const auto &action : actions) {
        // An empty entry becomes tag 18 with nothing inside, which read turns back into a null
        // pointer.
        const quint32 tag = action ? action->typeCode() : EMPTY_ENTRY_TAG;
        out.beginTag(tag, false);
        if (action)
            action->write(out);
        out.endTag(tag);
    }
    out.endTag(VECTOR_TAG);

    out.beginTag(VECTOR_TAG, true);
    out << quint32(idList.size());
    for (quint32 value : idList)
        out << value;
    out.endTag(VECTOR_TAG);

    out << setting5 << setting6 << reference2 << uuid << text << colour;
}

Playlist *Playlist::clone() const
{
    return cloneWithoutId(*this);
}

} // namespace Yix
