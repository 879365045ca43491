#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/group.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/physical_station.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "stream_writer_script.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QString idText(const UserObjectId &id)
{
    return QString("%1:%2").arg(id.number()).arg(id.name());
}

QString describe(const Group &g)
{
    QStringList members;
    for (quint64 key : g.members)
        members << QString::number(key, 16);
    return QString("id=%1 key=%2/%3/%4 members=%5")
        .arg(idText(g.id))
        .arg(g.modelKey.manufacturerId())
        .arg(g.modelKey.modelId())
        .arg(g.modelKey.modeId())
        .arg(members.join(','));
}

QString describe(const StaticScene &s)
{
    const auto legacy = LegacyStaticSceneDali::takeAll();
    return QString("id=%1 v32=%2 v16=%3 groups=%4,%5 recordable=%6 legacy=%7")
        .arg(idText(s.id))
        .arg(s.value32)
        .arg(s.value16)
        .arg(s.look.skewGroupCount())
        .arg(s.look.skewGroupSize())
        .arg(int(s.recordable))
        .arg(legacy.value(0).size());
}

QString describeStation(const Station &s)
{
    return QString("%1 space=%2 at %3,%4 model=%5,%6,%7x%8 a=%9 b=%10")
        .arg(idText(s.identity))
        .arg(s.location.spaceId)
        .arg(s.location.position.x())
        .arg(s.location.position.y())
        .arg(s.model.name)
        .arg(s.model.modelClass)
        .arg(s.model.screenSize.width())
        .arg(s.model.screenSize.height())
        .arg(s.settingA)
        .arg(s.settingB);
}

QString pageList(const PageSet::PageList &pages)
{
    QStringList parts;
    for (const PageSet::PageEntry &entry : pages)
        parts << QString("%1/%2").arg(entry.type).arg(entry.options);
    return parts.join(',');
}

QString zone(const WelcomePageZoneSettings &z)
{
    return QString("%1:%2").arg(z.mode).arg(z.data.toString());
}

QString describe(const PageSet &p)
{
    QStringList spaces;
    for (const auto &space : p.spacePages)
        spaces << QString("%1:%2").arg(space.first).arg(pageList(space.second));
    return QString("spaces=%1 project=%2 default=%3,%4 zoneA=%5 zoneB=%6")
        .arg(spaces.join(';'))
        .arg(pageList(p.projectPages))
        .arg(p.defaultPage.pageType)
        .arg(p.defaultPage.spaceId)
        .arg(zone(p.welcome.zoneA))
        .arg(zone(p.welcome.zoneB));
}

QString describe(const TouchStation &t)
{
    QStringList tagged, names, images;
    for (const auto &skin : t.taggedSkins)
        tagged << QString("%1:%2").arg(skin.first).arg(skin.second);
    for (const auto &name : t.pageNames())
        names << QString("%1:%2").arg(name.first).arg(name.second);
    for (const auto &image : t.welcomeImages())
        images << QString("%1:%2%3").arg(image.first).arg(image.second.imageId.toString()).arg(image.second.imagePath);
    QStringList sets;
    for (const PageSet &set : t.pageSets)
        sets << describe(set);
    return QString("%1 skin=%2 tagged=%3 landscape=%4 c=%5 d=%6 e=%7 wake=%8 required=%9 code=%10 theme=%11/%12 "
                   "names=%13 images=%14 | %15")
        .arg(describeStation(t))
        .arg(t.defaultSkin)
        .arg(tagged.join(','))
        .arg(int(t.landscape))
        .arg(t.settingC)
        .arg(t.settingD)
        .arg(int(t.flagE))
        .arg(int(t.wakeOnProximity))
        .arg(int(t.accessCodeRequired))
        .arg(t.accessCodeText())
        .arg(t.theme.first.toString())
        .arg(t.theme.second)
        .arg(names.join(','))
        .arg(images.join(','))
        .arg(sets.join(" | "));
}

QString describe(const PhysicalStation &p)
{
    return QString("%1 refs=%2,%3 number=%4 value=%5 extra=%6")
        .arg(describeStation(p))
        .arg(p.reference1)
        .arg(p.reference2)
        .arg(p.number)
        .arg(p.value)
        .arg(p.extra);
}

QString describe(const FixtureInstance &i)
{
    return QString("fixture=%1 space=%2 pos=%3,%4 angle=%5 size=%6x%7 shape=%8 flag=%9 ref=%10 text=%11")
        .arg(i.fixture)
        .arg(i.location.spaceId)
        .arg(i.location.position.x())
        .arg(i.location.position.y())
        .arg(i.angle)
        .arg(i.width)
        .arg(i.height)
        .arg(i.shape)
        .arg(int(i.flag))
        .arg(i.reference)
        .arg(i.text);
}

QString describe(const FixtureElement &e)
{
    QStringList labels, legacy;
    for (auto it = e.labels().cbegin(); it != e.labels().cend(); ++it)
        labels << QString("%1/%2:%3").arg(it.key().first).arg(it.key().second).arg(it.value());
    for (const PatchRecord &r : LegacyElementTables::takeRecords().value(0))
        legacy << QString("%1.%2.%3.%4").arg(r.first).arg(r.second).arg(r.third).arg(r.fourth);
    const auto models = LegacyElementTables::takeModelElements();
    return QString("fixture=%1 index=%2 labels=%3 legacy=%4 model=%5")
        .arg(e.fixtureId())
        .arg(e.elementIndex())
        .arg(labels.join(','))
        .arg(legacy.isEmpty() ? QString("-") : legacy.join(';'))
        .arg(models.contains(0) ? models.value(0).name : QString("-"));
}

QString describe(const KinetPowerSupply &k)
{
    const auto legacy = LegacyPowerSupplyNumbers::takeAll();
    return QString("type=%1 ports=%2 proto=%3 opt=%4 addr=%5 id=%6 second=%7 legacy=%8")
        .arg(k.typeName)
        .arg(k.ports)
        .arg(k.protocol)
        .arg(int(k.protocolOption))
        .arg(k.address, 0, 16)
        .arg(idText(k.userId))
        .arg(k.secondText)
        .arg(legacy.contains(0) ? QString::number(legacy.value(0)) : QString("-"));
}

QString describe(const MediaClip &m)
{
    const auto legacy = LegacyMediaNumbers::takeAll();
    return QString("id=%1 res=%2 path=%3 legacy=%4")
        .arg(idText(m.id))
        .arg(m.resourceId.toString())
        .arg(m.filePath)
        .arg(legacy.contains(0) ? QString::number(legacy.value(0)) : QString("-"));
}

template <typename T> QString readAndDescribeSpace(const QString &path)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    in.setContextValue(0, 0u);
    T object;
    object.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    return describe(object);
}

} // namespace

TEST(SpacesOldStreams, VersionMatrixThroughRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(StreamWriterScript::run("write_spaces_streams.py", dir.path()));

    const StreamWriterScript::Readers readers = {
        {"group_", readAndDescribeSpace<Group>},
        {"static_scene_", readAndDescribeSpace<StaticScene>},
        {"touch_station_", readAndDescribeSpace<TouchStation>},
        {"physical_station_", readAndDescribeSpace<PhysicalStation>},
        {"fixture_instance_", readAndDescribeSpace<FixtureInstance>},
        {"fixture_element_", readAndDescribeSpace<FixtureElement>},
        {"power_supply_", readAndDescribeSpace<KinetPowerSupply>},
        {"media_clip_", readAndDescribeSpace<MediaClip>},
    };
    const int checked = StreamWriterScript::checkAll(dir.path(), readers);
    EXPECT_GT(checked, 100);
    LegacyStaticSceneDali::takeAll();
    LegacyElementTables::takeRecords();
    LegacyElementTables::takeModelElements();
}
