#include "lx_objects/audio_buses.h"
#include "lx_objects/custom_properties.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/dali_project_properties.h"
#include "lx_objects/direct_connect_addresses.h"
#include "lx_objects/ethernet_sources.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/hadrel_config_data.h"
#include "lx_objects/io_m_type_tracker.h"
#include "lx_objects/object_folder.h"
#include "lx_objects/onboarding_state.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/project_replication.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/simple_ethernet_api_settings.h"
#include "lx_objects/timecode_buses.h"
#include "lx_objects/timeline_view_state.h"
#include "lx_objects/user_interface_state.h"
#include "lx_objects/view_states.h"
#include "lx_objects/web_interface_properties.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>

#include "stream_writer_script.h"

#include <gtest/gtest.h>

#include <functional>

// Old and current layouts written by an independent Python writer and read
// back through the real binary stream; current ones are also written back.

namespace {

QString hex(quint64 v)
{
    return QString::number(v, 16);
}

QString coord(const GeoCoord &c)
{
    return QString("%1,%2,%3,%4").arg(c.hemisphere).arg(c.degrees).arg(c.minutes).arg(c.seconds);
}

QString rule(const DaylightSavingRule &r)
{
    return QString("%1,%2,%3,%4,%5")
        .arg(r.month)
        .arg(r.weekday)
        .arg(r.day)
        .arg(r.timeReference)
        .arg(r.minuteOfDay);
}

template <typename List> QString joinedProjectValues(const List &values, const char *sep = ",")
{
    QStringList parts;
    for (const auto &v : values)
        parts << QString::number(v);
    return parts.join(QLatin1String(sep));
}

QString setBits(const bitvector &bits)
{
    QStringList parts;
    for (quint32 i = 0; i < bits.size(); ++i)
        if (bits.testBit(i))
            parts << QString::number(i);
    return parts.join(',');
}

QString plans(const ViewStates::PlanMap &map)
{
    QStringList parts;
    for (const auto &e : map)
        parts << QString("%1:%2,%3,%4,%5")
                     .arg(e.first)
                     .arg(e.second.scale)
                     .arg(e.second.position.x())
                     .arg(e.second.position.y())
                     .arg(int(e.second.flag));
    return parts.join(';');
}

QString windows(const ViewStates::TimelineMap &map)
{
    QStringList parts;
    for (const auto &e : map)
        parts << QString("%1:%2-%3").arg(e.first).arg(e.second.first).arg(e.second.second);
    return parts.join(';');
}

QString describe(const ProjectProperties &p)
{
    QString text =
        QString(
            "res=%1 sec=%2 lat=%3 lon=%4 off=%5 zone=%6 dst=%7/%8 flag=%9 locale=%10,%11 npc=%12 aux=%13 ")
            .arg(hex(p.resourceFlags))
            .arg(p.secondaryFlags)
            .arg(coord(p.location.latitude), coord(p.location.longitude))
            .arg(p.location.utcOffsetMinutes)
            .arg(p.location.timeZoneName, rule(p.location.dstStart), rule(p.location.dstEnd))
            .arg(int(p.location.locationFlag))
            .arg(int(p.locale.twelveHourClock))
            .arg(p.locale.dateFormat)
            .arg(p.networkPrimaryController)
            .arg(p.auxiliaryValue);
    text += QString("audio=%1 play=%2 fmt=%3,%4 col=%5,%6 unit=%7 api=%8 cloud=%9,%10,%11,%12 ")
                .arg(int(p.timelineAudioEnabled))
                .arg(p.playbackSetting)
                .arg(p.textTimeFormat, p.textDateFormat, hex(p.colourA), hex(p.colourB))
                .arg(p.lengthUnit)
                .arg(p.scriptApiLevel)
                .arg(p.cloudOriginDomain, p.cloudApiHost, p.cloudSiteName, p.cloudSiteId);
    const LayoutProperties &c = p.canvas;
    text += QString("canvas=%1x%2,%3 bg=%4 grid=%5,%6,%7,%8")
                .arg(c.size.width())
                .arg(c.size.height())
                .arg(hex(c.canvasColour), joinedProjectValues(c.backgroundElements))
                .arg(int(c.showGrid))
                .arg(hex(c.gridColour))
                .arg(c.gridSpacing)
                .arg(c.gridSubdivisions);
    const auto legacy = LegacyBackgrounds::takeAll();
    for (auto it = legacy.cbegin(); it != legacy.cend(); ++it)
        text += QString(" legacy=%1:%2").arg(it.value().resourceId).arg(it.value().option);
    return text;
}

QString describe(const WebInterfaceProperties &w)
{
    return QString("flag=%1 text=%2").arg(int(w.flag)).arg(w.text);
}

QString describe(const CustomProperties &c)
{
    QStringList parts;
    for (const auto &kind : c.kinds)
        for (const auto &name : kind.second) {
            if (name.second.size() > 10) {
                parts << QString("%1:%2:%3").arg(kind.first).arg(name.first).arg(name.second.size());
                continue;
            }
            QStringList values;
            for (const auto &value : name.second)
                values << QString("%1=%2").arg(value.first).arg(value.second);
            parts << QString("%1:%2:%3").arg(kind.first).arg(name.first, values.join(','));
        }
    return parts.join(';');
}

QString schedule(const DaliTestSchedule &s)
{
    QString text = QString("%1,%2,%3:").arg(s.byteA).arg(s.byteB).arg(s.kind);
    switch (s.kind) {
    case 0:
        return text + QString::number(s.word);
    case 3:
        return text +
               QString("%1,%2,%3,%4,%5").arg(s.first).arg(s.word).arg(s.subKind).arg(s.second).arg(s.third);
    default:
        return text + QString("%1,%2,%3,%4").arg(s.first).arg(s.subKind).arg(s.second).arg(s.third);
    }
}

QString describe(const DaliInterface &d)
{
    QStringList groups;
    for (const auto &g : d.groups)
        groups << QString("%1:%2:%3").arg(g.first).arg(g.second.name, hex(g.second.members));
    QString text = QString("num=%1 name=%2 groups=%3 flag=%4 tests=%5,%6 a=%7 b=%8")
                       .arg(d.userObjectId.number())
                       .arg(d.userObjectId.name(), groups.join(';'))
                       .arg(int(d.flag))
                       .arg(int(d.testSettings.firstTestEnabled))
                       .arg(int(d.testSettings.secondTestEnabled))
                       .arg(schedule(d.testSettings.functionTest), schedule(d.testSettings.durationTest));
    const auto legacy = LegacyDaliLists::takeAll();
    if (!legacy.isEmpty()) {
        QStringList entries;
        for (const auto &e : legacy.value(0))
            entries << QString("%1:%2").arg(e.first).arg(e.second);
        text += " legacy=" + entries.join(',');
    }
    return text;
}

QString describe(const ScheduleViewState &s)
{
    return QString("view=%1 zoom=%2 tags=%3:%4 spaces=%5 saved=%6")
        .arg(s.viewSetting)
        .arg(s.zoom)
        .arg(s.visibleTagSets.size())
        .arg(setBits(s.visibleTagSets), setBits(s.visibleSpaces), QString(s.savedState.toHex()));
}

QString describe(const IoMTypeTracker &t)
{
    QStringList numbers, usage;
    for (const auto &e : t.typeNumbers)
        numbers << QString("%1/%2:%3").arg(e.first.kind).arg(e.first.typeNumber).arg(e.second);
    for (const auto &e : t.usage)
        usage << QString("%1:%2:%3").arg(e.first).arg(e.second.size()).arg(setBits(e.second));
    return QString("numbers=%1 usage=%2").arg(numbers.join(','), usage.join(';'));
}

QString describe(const LayoutManagerState &s)
{
    return QString("tabs=%1 cur=%2 plans=%3")
        .arg(joinedProjectValues(s.tabs))
        .arg(s.currentTab)
        .arg(plans(s.planTransforms));
}

QString describe(const TimelineViewState &s)
{
    return QString("tabs=%1 cur=%2 windows=%3 short=%4 ids=%5")
        .arg(joinedProjectValues(s.tabs))
        .arg(s.currentTab)
        .arg(windows(s.timelineTransforms), joinedProjectValues(s.shortList), joinedProjectValues(s.idList));
}

QString describe(const TriggerViewState &s)
{
    QStringList editors;
    for (const auto &e : s.editorStates)
        editors << QString("%1:%2,%3,%4")
                       .arg(e.first)
                       .arg(e.second.value1)
                       .arg(e.second.value2)
                       .arg(e.second.value3);
    return QString("tabs=%1 cur=%2 ints=%3 editors=%4")
        .arg(joinedProjectValues(s.tabs))
        .arg(s.currentTab)
        .arg(joinedProjectValues(s.intList), editors.join(';'));
}

QString describe(const UserInterfaceState &u)
{
    QStringList keys, exports;
    for (const auto &k : u.targetFlags)
        keys << QString("%1:%2").arg(hex(k.first)).arg(int(k.second));
    for (const auto &e : u.exportSets) {
        QStringList texts;
        for (const QString &t : e.second)
            texts << t;
        exports << QString("%1:%2").arg(e.first).arg(texts.join(','));
    }
    QStringList colours;
    for (quint32 c : u.colourListA)
        colours << hex(c);
    return QString(
               "colours=%1|%2 keys=%3 layout=%4/%5/%6 extra=%7 timeline=%8 ints=%9 trigger=%10 reports=%11 "
               "exports=%12")
        .arg(colours.join(','), joinedProjectValues(u.colourListB), keys.join(','), joinedProjectValues(u.layoutTabs))
        .arg(u.layoutCurrent)
        .arg(plans(u.layoutTransforms), joinedProjectValues(u.extraTabs), windows(u.timelineTransforms),
             joinedProjectValues(u.triggerInts))
        .arg(u.triggerCurrent)
        .arg(u.reportMaps.size())
        .arg(exports.join(';'));
}

QString describe(const DirectConnectAddresses &d)
{
    QStringList all;
    for (const QString &a : d.addresses)
        all << a;
    return all.join(',');
}

QString describe(const HadrelConfigData &h)
{
    auto map = [](const HadrelConfigData::SetMap &m) {
        QStringList parts;
        for (const auto &e : m)
            parts << e.first + ":" + joinedProjectValues(e.second);
        return parts.join(';');
    };
    return QString("a=%1 b=%2 label=%3 maps=%4|%5|%6")
        .arg(QString(h.dataA.toHex()), QString(h.dataB.toHex()), h.label, map(h.mapA), map(h.mapB),
             map(h.mapC));
}

QString describe(const TimecodeBuses &t)
{
    return QString::number(t.settings.size());
}

QString describe(const ObjectFolder &f)
{
    return f.name;
}

template <typename T> T readFile(const QString &path)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    in.setContextValue(0, 0u);
    in.setContextValue(1, 0u);
    T object;
    object.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    return object;
}

template <typename T> QString readAndDescribeProject(const QString &path)
{
    return describe(readFile<T>(path));
}

// Reads a current-form file and writes the object back: the bytes must be
// those of the independent writer.
template <typename T> bool writesBackTheSame(const QString &path)
{
    const T object = readFile<T>(path);
    const QString again = path + ".again";
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(again);
        object.write(out);
        out.close();
    }
    QFile a(path), b(again);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}

struct Reader
{
    QString prefix;
    std::function<QString(const QString &)> describe;
    std::function<bool(const QString &)> writesBack;
};

template <typename T> Reader reader(const char *prefix)
{
    return {prefix, readAndDescribeProject<T>, writesBackTheSame<T>};
}

// Records whose files here are all current forms.
template <typename T> Reader rewriter(const char *prefix)
{
    return {prefix, nullptr, writesBackTheSame<T>};
}

class UsLocale
{
public:
    UsLocale() : m_saved(QLocale()) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~UsLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

TEST(ProjectOldStreams, VersionMatrixThroughRealFiles)
{
    const UsLocale locale;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(StreamWriterScript::run("write_project_streams.py", dir.path()));

    const std::vector<Reader> readers = {
        reader<ProjectProperties>("properties_"),
        reader<WebInterfaceProperties>("web_"),
        reader<CustomProperties>("custom_"),
        reader<DaliInterface>("dali_"),
        reader<ScheduleViewState>("schedule_"),
        reader<IoMTypeTracker>("tracker_"),
        reader<LayoutManagerState>("layout_"),
        reader<TimelineViewState>("timeline_"),
        reader<TriggerViewState>("trigger_"),
        reader<UserInterfaceState>("uistate_"),
        reader<DirectConnectAddresses>("direct_"),
        reader<HadrelConfigData>("hadrel_"),
        reader<TimecodeBuses>("timecode_"),
        reader<ObjectFolder>("folder_"),
        rewriter<AudioBuses>("audio_"),
        rewriter<EthernetSources>("sources_"),
        rewriter<GuiFeatures>("features_"),
        rewriter<ProjectProvenance>("provenance_"),
        rewriter<ProjectReplication>("replication_"),
        rewriter<OnboardingState>("onboarding_"),
        rewriter<DaliProjectProperties>("daliproject_"),
        rewriter<TextSlotValues>("slots_"),
        rewriter<PresetTemplateState>("templates_"),
        rewriter<PlanItemMaskState>("mask_"),
        rewriter<FixtureSampler>("sampler_"),
        rewriter<SimpleEthernetApiSettings>("api_"),
        rewriter<ColourDataState>("colours_"),
        rewriter<BrowserState>("browser_"),
        rewriter<ReportWidgetState>("reports_"),
        rewriter<ExportWizardState>("exports_"),
        rewriter<PatchViewState>("patch_"),
        rewriter<PixelMatrixViewState>("matrix_"),
        rewriter<DaliViewState>("daliview_"),
        rewriter<IoMManagerState>("modules_"),
    };
    int checked = 0;
    for (const StreamWriterScript::Expectation &e : StreamWriterScript::expectations(dir.path())) {
        const QString path = dir.filePath(e.file);
        for (const auto &reader : readers) {
            if (!e.file.startsWith(reader.prefix))
                continue;
            ++checked;
            if (e.description == "error")
                EXPECT_THROW(reader.describe(path), std::runtime_error) << e.file.toStdString();
            else if (e.description == "canonical")
                EXPECT_TRUE(reader.writesBack(path)) << e.file.toStdString();
            else
                EXPECT_EQ(reader.describe(path).toStdString(), e.description.toStdString())
                    << e.file.toStdString();
        }
    }
    EXPECT_EQ(checked, 128);
    LegacyBackgrounds::takeAll();
    LegacyDaliLists::takeAll();
}
