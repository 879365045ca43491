#pragma once

#include "lx_objects/fixture_model_key.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QMimeData>
#include <QUuid>

// The application's private drag formats. Payloads answer for their formats
// but hold no bytes: drop targets read the values from the payload object,
// so these drags work only inside the application.
namespace DragFormats {
inline QString format(const char *kind)
{
    return QStringLiteral("application/x-com-tirnelcontrols-orbisk-") + QLatin1String(kind);
}
} // namespace DragFormats

class FixtureModelKeyMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit FixtureModelKeyMimeData(FixtureModelKey key = FixtureModelKey()) : key(key) {}
    // The fixture-type format, only for a key of the library's numbering.
    bool hasFormat(const QString &format) const override;
    QStringList formats() const override;
    FixtureModelKey key;

protected:
    QVariant retrieveData(const QString &, QVariant::Type) const override { return QVariant(); }
};

class FixtureIdMimeData : public FixtureModelKeyMimeData
{
    Q_OBJECT
public:
    // The fixture must exist in the committed project.
    explicit FixtureIdMimeData(Archive::ObjectId fixture);
    bool hasFormat(const QString &format) const override;
    QStringList formats() const override;
    Archive::ObjectId fixtureId;
};

class PatchRecordsMimeData : public FixtureIdMimeData
{
    Q_OBJECT
public:
    PatchRecordsMimeData(quint32 record, Archive::ObjectId fixture, int tag);
    bool hasFormat(const QString &format) const override;
    QStringList formats() const override;
    bitvector records;
    int tag;
};

// A scene kind dragged from the scene library onto the plan.
class SceneTypeMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit SceneTypeMimeData(int sceneType) : sceneType(sceneType) {}
    bool hasFormat(const QString &format) const override;
    QStringList formats() const override;
    int sceneType;

protected:
    QVariant retrieveData(const QString &, QVariant::Type) const override { return QVariant(); }
};

// A touch-station model dragged from the station library onto the plan.
class StationModelKeyMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit StationModelKeyMimeData(const QUuid &modelKey) : modelKey(modelKey) {}
    bool hasFormat(const QString &format) const override;
    QStringList formats() const override;
    QUuid modelKey;

protected:
    QVariant retrieveData(const QString &, QVariant::Type) const override { return QVariant(); }
};
