/*
 * Answers which drag formats each payload offers. The fixture payloads build on each other: a
 * fixture id adds its format to the fixture type, and patch records extend that list again, with
 * hasFormat looking the format up in the list. The scene and station payloads each offer a single
 * fixed format.
 */
#include "orbisk/shell/drag_payloads.h"

#include "lx_engine/appengine/object_lookups.h"

namespace {

const QString &dragFixtureId()
{
    // Built on the first call and kept, since format queries can repeat often during a drag.
    static const QString format = DragFormats::format("fixtureid");
    return format;
}
const QString &dragFixtureType()
{
    static const QString format = DragFormats::format("fixturetype");
    return format;
}
const QString &dragPatchRecords()
{
    static const QString format = DragFormats::format("patchrecords");
    return format;
}

} // namespace

bool FixtureModelKeyMimeData::hasFormat(const QString &format) const
{
    return key.isLibraryKey() && format == dragFixtureType();
}

QStringList FixtureModelKeyMimeData::formats() const { return {}; }

FixtureIdMimeData::FixtureIdMimeData(Archive::ObjectId fixture)
    : FixtureModelKeyMimeData(fixtureModelKeyOf(fixture)), fixtureId(fixture)
{
}

bool FixtureIdMimeData::hasFormat(const QString &format) const { return formats().contains(format); }

QStringList FixtureIdMimeData::formats() const
{
    QStringList answered;
    if (fixtureId != Archive::INVALID_OBJECT)
        answered << dragFixtureId();
    // A fixture whose key is not a library key still offers its id, but not its type.
    if (key.isLibraryKey())
        answered << dragFixtureType();
    return answered;
}

PatchRecordsMimeData::PatchRecordsMimeData(quint32 record, Archive::ObjectId fixture, int tag)
    : FixtureIdMimeData(fixture), tag(tag)
{
    // The record number is the bit index: record 5 sets bit 5.
    records.setBit(record, true);
}

bool PatchRecordsMimeData::hasFormat(const QString &format) const { return formats().contains(format); }

// The qualified call is essential: an unqualified formats() would call this override again without
// end.
QStringList PatchRecordsMimeData::formats() const { return FixtureIdMimeData::formats() << dragPatchRecords(); }

bool SceneTypeMimeData::hasFormat(const QString &format) const { return format == DragFormats::format("scenetype"); }

QStringList SceneTypeMimeData::formats() const { return {DragFormats::format("scenetype")}; }

bool StationModelKeyMimeData::hasFormat(const QString &format) const
{
    return format == DragFormats::format("stationtype");
}

QStringList StationModelKeyMimeData::formats() const { return {DragFormats::format("stationtype")}; }
