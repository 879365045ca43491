/*
 * Edits two lists of suggestion ids as sets and streams them. Both lists carry the same tag in the
 * stream, so only their order tells them apart: read and write must both handle the ignored list
 * first and the done list second.
 */
#include "lx_objects/onboarding_state.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

using ModelStreams::VECTOR_TAG;

void readUuids(InStream &in, QList<QUuid> &list)
{
    list.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "suggestions");
    for (quint32 i = 0; i < count; ++i) {
        QUuid id;
        in >> id;
        list.append(id);
    }
    in.endTag(VECTOR_TAG);
}

void writeUuids(OutStream &out, const QList<QUuid> &list)
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(list.size());
    for (const QUuid &id : list)
        out << id;
    out.endTag(VECTOR_TAG);
}

} // namespace

// Adding an id that is present or removing one that is absent changes nothing, so repeated calls
// add no duplicate.
void OnboardingState::setMember(QList<QUuid> &list, const QUuid &id, bool member)
{
    if (!member)
        list.removeOne(id);
    else if (!list.contains(id))
        list.append(id);
}

void OnboardingState::read(InStream &in)
{
    readUuids(in, ignoredSuggestions);
    readUuids(in, doneSuggestions);
}

void OnboardingState::write(OutStream &out) const
{
    writeUuids(out, ignoredSuggestions);
    writeUuids(out, doneSuggestions);
}
