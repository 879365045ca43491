/*
 * Declares the base class of the tag sets and the kinds built on it. The base keeps the settings
 * and the ordered tag ids, while its virtual methods answer what a kind allows, so callers can
 * work through a TagSet pointer. All kinds but HardwareInputTagSet derive through the TagSetKind
 * template, which supplies type code and copying. Kinds pass their starting values to the
 * protected constructor or keep the field defaults, and those with extra stored fields override
 * read and write as a pair. The specialisations at the end put the kinds they name into one shared
 * array.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/user_object_id.h"
#include "lx_objects/value_records.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>
#include <QTime>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

// Forward declarations are enough, since the streams appear here only as references.
class InStream;
class OutStream;

// The tags of which exactly one is active at a time, with the rules for
// changing between them. The kind decides how its tags are scheduled.
class TagSet : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 444;
    static constexpr Archive::ArrayId ARRAY_ID = 46;

    // Not the same numbers as the type codes: Occupancy is 0 here, while its TYPE_CODE is 501.
    // writeBody does not store this value.
    enum Type : quint8
    {
        Occupancy = 0,
        DayNight = 1,
        TwentyFourHourRhythm = 2,
        TypeOfDay = 3,
        OpeningTimes = 4,
        Emergency = 5,
        Season = 6,
        Daylight = 7,
        RotaryDial = 8,
        HardwareInput = 9,
        Custom = 254,
        Plain = 255
    };

    // The number goes into the stream as one byte, so changing a value would change the meaning of
    // stored sets. The field is a plain quint8, and reading does not check that it is one of
    // these.
    enum SceneRecallType : quint8
    {
        ResetLevels = 0,
        KeepLevels = 1,
        EmergencyRecall = 2
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    // The plain set is only a base: it makes no copy of itself.
    TagSet *clone() const override { return nullptr; }

    virtual Type getType() const { return Plain; }
    // Ask this method, not the field, for the rule of a kind. TwentyFourHourRhythmTagSet starts
    // with the field false and still answers true here.
    virtual bool allowsScheduleEdits() const { return allowScheduleEdits; }
    // Where this is false, getDefaultTag() returns -1 however many tags there are.
    virtual bool hasDefaultTag() const { return true; }
    // False hides the default tag from tag lists.
    virtual bool listsDefaultTag() const { return true; }
    virtual bool isDialKind() const { return false; }
    // Every kind's tags can be edited; nothing is stored for it.
    virtual bool isEditable() const { return true; }
    // Whether the schedule counts the occurrences of its events as valid; no
    // kind refuses them.
    virtual bool occurrencesValid() const { return true; }

    void insertTag(qint32 tagId, qint32 index);
    qint32 removeTag(qint32 tagId);
    std::pair<qint32, qint32> moveTag(qint32 from, qint32 to);
    // Ids are stored unsigned but returned signed, so that -1 can stand for no tag.
    qint32 getTagAt(quint32 index) const;
    qint32 getDefaultTag() const;

    // For the one-property commands of the editors.
    void setName(const QString &name) { id.setName(name); }
    void setTimeout(quint32 seconds) { timeout = seconds; }
    void setFadeTime(quint32 hundredths) { fadeTime = hundredths; }
    void setSceneRecallType(quint8 type) { sceneRecallType = type; }
    void setColour(quint32 argb) { colour = argb; }
    void setAllowManualOverrides(bool allow) { allowManualOverrides = allow; }
    // Changes only the stored flag; kinds that override allowsScheduleEdits() go on answering
    // true.
    void setAllowScheduleEdits(bool allow) { allowScheduleEdits = allow; }

    UserObjectId id;
    bool enabled = true;
    quint32 timeout = 0;  // seconds
    quint32 fadeTime = 0; // hundredths of a second
    quint8 sceneRecallType = ResetLevels;
    quint32 colour = 0;
    bool allowManualOverrides = true;
    bool allowScheduleEdits = true;
    // The order counts: the first id is the default tag in kinds that have one.
    std::vector<quint32> tagIds;

    TagSet() = default;

protected:
    // Fade comes before timeout, the reverse of the field order, and the units differ: a fade of
    // 30000 is 300 seconds, a timeout of 900 is 15 minutes.
    TagSet(quint32 fade, quint8 recall, quint32 timeoutSecs, bool manualOverrides, bool scheduleEdits);
    // Not virtual: a derived read() calls this first and then takes its own fields.
    void readBody(InStream &in);
    void writeBody(OutStream &out) const;
};

// Kind must be the very class that derives from this template, or the cast in clone() would be
// wrong. Each kind also has to declare its own TYPE_CODE; without one, the name would resolve to
// the 444 inherited from TagSet and still compile.
template <class Kind> class TagSetKind : public TagSet
{
public:
    using TagSet::TagSet;
    quint32 typeCode() const override { return Kind::TYPE_CODE; }
    // The cast passes the object on as its real kind, so that fields such as openPeriods belong to
    // the type being copied.
    TagSet *clone() const override { return cloneWithoutId(static_cast<const Kind &>(*this)); }
};

class OccupancyTagSet : public TagSetKind<OccupancyTagSet>
{
public:
    static constexpr quint32 TYPE_CODE = 501;
    // Starts with a fade of 2 seconds and a timeout of 15 minutes. Schedule edits begin switched
    // off, but the stored flag decides, as this kind does not override allowsScheduleEdits().
    OccupancyTagSet() : TagSetKind(200, ResetLevels, 900, true, false) {}
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    Type getType() const override { return Occupancy; }

    void setBlinkWarning(bool blink) { blinkWarning = blink; }

    bool blinkWarning = true;
};

// Has no stored fields of its own, so the read and write of TagSet serve it unchanged.
class DayNightTagSet : public TagSetKind<DayNightTagSet>
{
public:
    static constexpr quint32 TYPE_CODE = 458;
    DayNightTagSet() : TagSetKind(30000, ResetLevels, 0, true, true) {}
    Type getType() const override { return DayNight; }
    bool allowsScheduleEdits() const override { return true; }
};

class TwentyFourHourRhythmTagSet : public TagSetKind<TwentyFourHourRhythmTagSet>
{
public:
    static constexpr quint32 TYPE_CODE = 463;
    // The only kind here that starts with KeepLevels.
    TwentyFourHourRhythmTagSet() : TagSetKind(30000, KeepLevels, 0, true, false) {}
    Type getType() const override { return TwentyFourHourRhythm; }
    bool allowsScheduleEdits() const override { return true; }
    bool hasDefaultTag() const override { return false; }
};

class TypeOfDayTagSet : public TagSetKind<TypeOfDayTagSet>
{
public:
    static constexpr quint32 TYPE_CODE = 506;
    TypeOfDayTagSet() : TagSetKind(30000, ResetLevels, 0, true, true) {}
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    Type getType() const override { return TypeOfDay; }
    bool allowsScheduleEdits() const override { return true; }
    bool hasDefaultTag() const override { return false; }

    // QTime(0, 0) is a valid midnight, whereas a default QTime would be invalid.
    QTime updateTime = QTime(0, 0);
};

class OpeningTimesTagSet : public TagSetKind<OpeningTimesTagSet>
{
public:
    static constexpr quint32 TYPE_CODE = 512;
    OpeningTimesTagSet() : TagSetKind(30000, ResetLevels, 0, true, true) {}
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    Type getType() const override { return OpeningTimes; }
    bool allowsScheduleEdits() const override { return true; }

    void addOpenPeriod(quint8 openDay, const QTime &openTime, quint8 closeDay, const QTime &closeTime);
    // Returns a copy, so changes to it do not reach the set; use findTagEntry for those.
    std::optional<OpenPeriod> findOpenPeriod(quint32 eventId) const;
    // The period itself, for change in place; null when the set lacks it.
    OpenPeriod *findTagEntry(quint32 eventId);
    void removeOpenPeriod(quint32 eventId);

    // Kept in the order of adding or reading, not sorted by day or time.
    std::vector<OpenPeriod> openPeriods;
};

class EmergencyTagSet : public TagSetKind<EmergencyTagSet>
{
public:
    static constexpr quint32 TYPE_CODE = 462;
    EmergencyTagSet() : TagSetKind(100, EmergencyRecall, 0, true, false) {}
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    Type getType() const override { return Emergency; }
    // Only hides the tag from lists: hasDefaultTag() stays true, so getDefaultTag() still returns
    // the first tag.
    bool listsDefaultTag() const override { return false; }

    void setExitFadeTime(quint32 seconds) { exitFadeTime = seconds; }

    // Unlike fadeTime this is not in hundredths. The set starts with a fade of 100, which is 1
    // second, and an exit fade of 5 seconds, so a value copied between the two must be converted.
    quint32 exitFadeTime = 5; // seconds
};

class SeasonTagSet : public TagSetKind<SeasonTagSet>
{
public:
    static constexpr quint32 TYPE_CODE = 508;
    SeasonTagSet() : TagSetKind(30000, ResetLevels, 0, true, true) {}
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    Type getType() const override { return Season; }
    bool allowsScheduleEdits() const override { return true; }
    bool hasDefaultTag() const override { return false; }

    QTime updateTime = QTime(0, 0);
};

class RotaryDialTagSet : public TagSetKind<RotaryDialTagSet>
{
public:
    static constexpr quint32 TYPE_CODE = 503;
    // The only kind that starts with manual overrides off.
    RotaryDialTagSet() : TagSetKind(100, ResetLevels, 0, false, false) {}
    Type getType() const override { return RotaryDial; }
    bool listsDefaultTag() const override { return false; }
    bool isDialKind() const override { return true; }
};

// Only read from old projects: it is never written back and makes no copy.
class HardwareInputTagSet : public TagSet
{
public:
    static constexpr quint32 TYPE_CODE = 519;
    HardwareInputTagSet() = default;
    void read(InStream &in) override;
    void write(OutStream &) const override {}
    // This kind derives from TagSet directly, so it has to give its type code itself.
    quint32 typeCode() const override { return TYPE_CODE; }
    TagSet *clone() const override { return nullptr; }
    Type getType() const override { return HardwareInput; }
};

class CustomTagSet : public TagSetKind<CustomTagSet>
{
public:
    static constexpr quint32 TYPE_CODE = 457;
    // Keeps the field defaults of TagSet: no fade, no timeout, and both manual overrides and
    // schedule edits allowed.
    CustomTagSet() = default;
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    Type getType() const override { return Custom; }
    void setDescription(const QString &text) { description = text; }

    // Stored after the common body.
    QString description;
};

// A specialisation holds for exactly one type and is not inherited, so a kind needs its own even
// though it derives from TagSet. Each one here yields 46, and a new kind that is to be found in
// this array needs another.
template <> struct Archive::ArrayOf<TagSet>
{
    static constexpr ArrayId value = TagSet::ARRAY_ID;
};

template <> struct Archive::ArrayOf<OccupancyTagSet>
{
    static constexpr ArrayId value = TagSet::ARRAY_ID;
};

template <> struct Archive::ArrayOf<DayNightTagSet>
{
    static constexpr ArrayId value = TagSet::ARRAY_ID;
};

template <> struct Archive::ArrayOf<TwentyFourHourRhythmTagSet>
{
    static constexpr ArrayId value = TagSet::ARRAY_ID;
};

template <> struct Archive::ArrayOf<TypeOfDayTagSet>
{
    static constexpr ArrayId value = TagSet::ARRAY_ID;
};

template <> struct Archive::ArrayOf<EmergencyTagSet>
{
    static constexpr ArrayId value = TagSet::ARRAY_ID;
};

template <> struct Archive::ArrayOf<SeasonTagSet>
{
    static constexpr ArrayId value = TagSet::ARRAY_ID;
};

template <> struct Archive::ArrayOf<RotaryDialTagSet>
{
    static constexpr ArrayId value = TagSet::ARRAY_ID;
};

template <> struct Archive::ArrayOf<CustomTagSet>
{
    static constexpr ArrayId value = TagSet::ARRAY_ID;
};

template <> struct Archive::ArrayOf<OpeningTimesTagSet>
{
    static constexpr ArrayId value = TagSet::ARRAY_ID;
};
