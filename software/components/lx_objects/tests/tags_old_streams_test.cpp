#include "lx_objects/custom_preset.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_in_stream.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include "stream_writer_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString text(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

QString describeTag(const Tag &t)
{
    return QString("tag id=%1:%2 text=%3").arg(t.id.number()).arg(t.id.name(), t.text);
}

QString describeAstro(const AstroOrActualTimeTag &t)
{
    const QTime time = t.getActualTime();
    return QString("astro type=%1 time=%2 offset=%3 event=%4")
        .arg(t.astroType())
        .arg(time.isValid() ? time.toString("HH:mm") : QString("none"))
        .arg(t.getAstroOffset())
        .arg(t.scheduledEventId);
}

QString describeSet(const TagSet &s)
{
    QStringList tags;
    for (quint32 id : s.tagIds)
        tags << QString::number(id);
    QString d = QString("set id=%1:%2 enabled=%3 timeout=%4 fade=%5 recall=%6 colour=%7 overrides=%8 edits=%9 tags=%10")
                    .arg(s.id.number())
                    .arg(s.id.name())
                    .arg(int(s.enabled))
                    .arg(s.timeout)
                    .arg(s.fadeTime)
                    .arg(s.sceneRecallType)
                    .arg(s.colour)
                    .arg(int(s.allowManualOverrides))
                    .arg(int(s.allowScheduleEdits))
                    .arg(tags.join(','));
    if (auto *o = dynamic_cast<const OccupancyTagSet *>(&s))
        d += QString(" blink=%1").arg(int(o->blinkWarning));
    if (auto *e = dynamic_cast<const EmergencyTagSet *>(&s))
        d += QString(" exit=%1").arg(e->exitFadeTime);
    if (auto *t = dynamic_cast<const TypeOfDayTagSet *>(&s))
        d += " update=" + t->updateTime.toString("HH:mm");
    if (auto *t = dynamic_cast<const SeasonTagSet *>(&s))
        d += " update=" + t->updateTime.toString("HH:mm");
    if (auto *c = dynamic_cast<const CustomTagSet *>(&s))
        d += " description=" + c->description;
    if (auto *o = dynamic_cast<const OpeningTimesTagSet *>(&s)) {
        QStringList periods;
        for (const OpenPeriod &p : o->openPeriods)
            periods << QString("%1@%2-%3@%4#%5")
                           .arg(p.openDay)
                           .arg(p.openTime.toString("HH:mm"))
                           .arg(p.closeDay)
                           .arg(p.closeTime.toString("HH:mm"))
                           .arg(qint32(p.scheduledEventId));
        d += " periods=" + periods.join(';');
    }
    return d;
}

QString describeExtent(const Scheduling::Extent &e)
{
    QString d = "start=" + text(e.startDate);
    if (e.startIsAstro)
        d += QString(" astro=%1/%2").arg(int(e.startAstro.kind)).arg(e.startAstro.offset);
    else
        d += " " + e.startTime.toString("HH:mm");
    switch (e.endType) {
    case Scheduling::EventEndType::Duration:
        return d + QString(" end=duration %1").arg(e.duration);
    case Scheduling::EventEndType::DateTime:
        return d + " end=" + text(e.endDate) + " " + e.endTime.toString("HH:mm");
    case Scheduling::EventEndType::Astronomical:
        return d + " end=" + text(e.endDate) + QString(" astro=%1/%2").arg(int(e.endAstro.kind)).arg(e.endAstro.offset);
    default:
        return d + " end=none";
    }
}

QString describeEvent(const Scheduling::Event &e)
{
    QString d = describeExtent(e.extent);
    for (const auto &moved : e.exceptions)
        d += " moved=" + text(moved.first) + ">" + text(moved.second.startDate) + " " +
             moved.second.startTime.toString("HH:mm");
    d += QString(" rec=%1/%2").arg(int(e.recurrence.type)).arg(e.recurrence.parameter);
    if (e.recurrence.isRepeating()) {
        if (e.recurrenceEnd.kind == Scheduling::RecurrenceEnd::OnDate)
            d += " until=" + text(e.recurrenceEnd.endDate);
        else if (e.recurrenceEnd.kind == Scheduling::RecurrenceEnd::AfterCount)
            d += QString(" count=%1").arg(e.recurrenceEnd.count);
        QStringList ranges;
        for (const auto &range : e.excludedRanges)
            ranges << text(range.first) + ".." + text(range.last);
        d += " except=" + ranges.join(',');
    }
    d += QString(" target=%1").arg(e.targetId);
    if (auto *l = dynamic_cast<const Lumek::SchedulingEvent *>(&e))
        d += QString(" array=%1").arg(l->targetArray);
    return d;
}

QString describePreset(const CustomPreset &p)
{
    QString d = "preset " + p.name + "/" + p.detail;
    for (const auto &entry : p.parameters.values)
        d += QString(" %1=%2:%3").arg(entry.first).arg(entry.second.parameterId).arg(entry.second.kind);
    return d;
}

// Reads the object the registry makes for the code, as the array loader does.
QString readAndDescribe(quint32 code, const QString &path)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    in.setContextValue(0, 0u);
    std::unique_ptr<Archive::ObjectBase> object(Archive::Registry::createObject(code));
    object->read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    if (auto *s = dynamic_cast<TagSet *>(object.get()))
        return describeSet(*s);
    if (auto *e = dynamic_cast<Scheduling::Event *>(object.get()))
        return describeEvent(*e);
    if (auto *p = dynamic_cast<CustomPreset *>(object.get()))
        return describePreset(*p);
    if (auto *a = dynamic_cast<AstroOrActualTimeTag *>(object.get()))
        return describeAstro(*a);
    if (auto *t = dynamic_cast<DaysOfWeekTag *>(object.get()))
        return QString("days=%1 event=%2").arg(t->days()).arg(t->scheduledEventId);
    if (auto *t = dynamic_cast<AnnualEventTag *>(object.get()))
        return QString("annual=%1/%2 event=%3").arg(t->day).arg(t->month).arg(t->scheduledEventId);
    if (auto *t = dynamic_cast<ComplexScheduleTag *>(object.get())) {
        QStringList ids;
        for (quint32 id : t->scheduledEventIds)
            ids << QString::number(id);
        return "events=" + ids.join(',');
    }
    return describeTag(*static_cast<Tag *>(object.get()));
}

quint32 codeForFile(const QString &name)
{
    static const std::vector<std::pair<QString, quint32>> prefixes = {
        {"tag_", 443},       {"astro_", 459},     {"days_", 505},      {"annual_", 507},
        {"complex_", 515},   {"event354_", 354},  {"event509_", 509},  {"preset_", 182},
    };
    for (const auto &prefix : prefixes) {
        if (name.startsWith(prefix.first))
            return prefix.second;
    }
    if (name.startsWith("set"))
        return name.mid(3, 3).toUInt();
    return 0;
}

} // namespace

TEST(TagOldStreams, VersionMatrixThroughRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(StreamWriterScript::run("write_tag_streams.py", dir.path()));

    int checked = 0;
    for (const StreamWriterScript::Expectation &e : StreamWriterScript::expectations(dir.path())) {
        const quint32 code = codeForFile(e.file);
        ASSERT_NE(code, 0u) << e.file.toStdString();
        if (e.description == "error")
            EXPECT_THROW(readAndDescribe(code, dir.filePath(e.file)), std::runtime_error) << e.file.toStdString();
        else
            EXPECT_EQ(readAndDescribe(code, dir.filePath(e.file)).toStdString(), e.description.toStdString())
                << e.file.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 200);
}
