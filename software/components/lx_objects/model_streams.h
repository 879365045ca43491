#pragma once

#include "lx_objects/user_object_id.h"

#include <QVector>
#include <QtGlobal>

class InStream;
class OutStream;

// Stream forms shared by the model's records: the tagged user id and the
// counted id lists.
namespace ModelStreams {
// The tags of the stream containers the records hold.
constexpr quint32 VECTOR_TAG = 6;
constexpr quint32 LIST_TAG = 7;
constexpr quint32 MAP_TAG = 8;
constexpr quint32 SET_TAG = 9;
constexpr quint32 PAIR_TAG = 16;
constexpr quint32 BITSET_TAG = 19;
constexpr quint32 ARRAY_TAG = 34;
constexpr quint32 KEY_TAG = 127;

UserObjectId readTaggedUserId(InStream &in);
void writeUserId(OutStream &out, const UserObjectId &id);

// Tag 6, count, then the values in order; the list is replaced.
void readIdList(InStream &in, QVector<quint32> &ids, const char *what);
void writeIdList(OutStream &out, const QVector<quint32> &ids);
// The set form older files hold: tag 9, count, values; answered ascending, each once.
QVector<quint32> readIdSet(InStream &in, const char *what);
} // namespace ModelStreams
