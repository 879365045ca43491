/*
 * Streams the map from node key to log-in data. Reading accepts two forms, with and without user
 * names, and writing produces the one with user names. Keys and credentials are tagged records
 * inside a counted map.
 */
#include "lx_objects/yix_password_store.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/clone.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace Yix {

namespace {

using ModelStreams::MAP_TAG;

NodeKey readNodeKey(InStream &in)
{
    NodeKey key;
    in.beginTag(NodeKey::TYPE_CODE);
    in >> key.deviceType >> key.serial;
    in.endTag(NodeKey::TYPE_CODE);
    return key;
}

} // namespace

void PasswordStore::read(InStream &in)
{
    entries.clear();
    // From version 367 on the value is a tagged record of user name and password. Version 366
    // holds a bare password without a tag, so the begin and end tags belong to the first branch
    // alone.
    const bool withUserNames = in.version() >= 367;
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "password store");
    for (quint32 i = 0; i < count; ++i) {
        const NodeKey key = readNodeKey(in);
        // Creates the entry or returns the existing one, so a repeated key ends with the values
        // read last.
        Credentials &credentials = entries[key];
        if (withUserNames) {
            in.beginTag(Credentials::TYPE_CODE);
            in >> credentials.userName >> credentials.password;
            in.endTag(Credentials::TYPE_CODE);
        } else {
            credentials.userName = QString::fromLatin1(LEGACY_USER_NAME);
            in >> credentials.password;
        }
    }
    in.endTag(MAP_TAG);
}

void PasswordStore::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(entries.size());
    // Entries go out in the map's key order, each as two tagged records, key first.
    for (const auto &entry : entries) {
        out.beginTag(NodeKey::TYPE_CODE, false);
        out << entry.first.deviceType << entry.first.serial;
        out.endTag(NodeKey::TYPE_CODE);
        out.beginTag(Credentials::TYPE_CODE, false);
        out << entry.second.userName << entry.second.password;
        out.endTag(Credentials::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

PasswordStore *PasswordStore::clone() const
{
    return cloneWithoutId(*this);
}

} // namespace Yix
