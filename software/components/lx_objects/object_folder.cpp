/*
 * Keeps an ordered list of object tags and moves the folder to and from a stream. insertItem and
 * removeItem both look their item up through indexOf, so ObjectTag's equality decides what counts
 * as the same entry. read and write have to keep one sequence: name, tagged items, linkId, tagged
 * ids, with each list led by its count.
 */
#include "lx_objects/object_folder.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

namespace {
constexpr quint32 QLIST_TAG = 31;
constexpr quint32 OBJECT_TAG = Archive::ObjectTag::TypeCode;
} // namespace

int ObjectFolder::indexOf(const Archive::ObjectTag &item, int start) const
{
    // With 5 items a start of -2 begins at index 3, and -9 is clamped to 0. A start past the end
    // skips the loop and gives -1.
    if (start < 0)
        start = std::max(0, items.size() + start);
    for (int i = start; i < items.size(); ++i)
        if (items[i] == item)
            return i;
    return -1;
}

int ObjectFolder::insertItem(const Archive::ObjectTag &item, int position)
{
    // An item that is already present keeps its place: position is ignored and the existing index
    // is returned.
    const int existing = indexOf(item);
    if (existing >= 0)
        return existing;
    const int index = std::min(std::max(position, 0), items.size());
    items.insert(index, item);
    return index;
}

// Returns the index the item had before removal, or -1 if it was absent and nothing changed.
int ObjectFolder::removeItem(const Archive::ObjectTag &item)
{
    const int index = indexOf(item);
    if (index >= 0)
        items.removeAt(index);
    return index;
}

void ObjectFolder::read(InStream &in)
{
    in >> name;
    items.clear();
    in.beginTag(QLIST_TAG);
    const quint32 count = StreamCount::read(in, "folder items");
    for (quint32 i = 0; i < count; ++i) {
        Archive::ObjectTag item;
        in.beginTag(OBJECT_TAG);
        item.stream(in);
        in.endTag(OBJECT_TAG);
        items.append(item);
    }
    in.endTag(QLIST_TAG);
    in >> linkId;
    idList.clear();
    in.beginTag(QLIST_TAG);
    const quint32 ids = StreamCount::read(in, "folder ids");
    for (quint32 i = 0; i < ids; ++i) {
        quint32 id = 0;
        in >> id;
        idList.append(id);
    }
    in.endTag(QLIST_TAG);
}

void ObjectFolder::write(OutStream &out) const
{
    out << name;
    out.beginTag(QLIST_TAG, true);
    out << quint32(items.size());
    for (const Archive::ObjectTag &item : items) {
        out.beginTag(OBJECT_TAG, false);
        item.stream(out);
        out.endTag(OBJECT_TAG);
    }
    out.endTag(QLIST_TAG);
    out << linkId;
    out.beginTag(QLIST_TAG, true);
    out << quint32(idList.size());
    for (quint32 id : idList)
        out << id;
    out.endTag(QLIST_TAG);
}
