/*
 * Records two independent facts about each suggestion id, ignored and done. Marking an id done
 * leaves its ignored state alone, so one id can be in both lists, and an id in neither list counts
 * as neither. The setters share setMember, and the queries search the lists linearly.
 */
#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QList>
#include <QUuid>

// Which guidance suggestions the user ignored or has done.
class OnboardingState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 517;
    static constexpr quint32 OBJECT_ID = 13;

    QList<QUuid> ignoredSuggestions;
    QList<QUuid> doneSuggestions;

    bool isSuggestionIgnored(const QUuid &id) const { return ignoredSuggestions.contains(id); }
    bool isSuggestionDone(const QUuid &id) const { return doneSuggestions.contains(id); }
    void setSuggestionIgnored(const QUuid &id, bool ignored) { setMember(ignoredSuggestions, id, ignored); }
    void setSuggestionDone(const QUuid &id, bool done) { setMember(doneSuggestions, id, done); }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    OnboardingState *clone() const override { return cloneWithoutId(*this); }

private:
    // Static because it touches only the list the setter passes in.
    static void setMember(QList<QUuid> &list, const QUuid &id, bool member);
};
