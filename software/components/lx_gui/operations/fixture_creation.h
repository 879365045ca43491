#pragma once

// Creating fixtures and fixture instances from templates, the record that
// takes a creation back and puts it back, and the capacity checks that the
// commands run before they create anything.

#include "lx_gui/operations/default_groups.h"

#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QMap>
#include <QPoint>
#include <QString>

#include <array>
#include <climits>
#include <functional>
#include <map>
#include <vector>

namespace VastelOperations {

struct FixtureTemplate
{
    quint32 modelKey = 0xFFFFFFFF;
    quint32 modelId = 0xFFFFFFFF;
    QString name;
    qint32 userNumber = 0;
    qint32 orderNumber = -1;
    // Kind 9 (DALI) models: values 1-7 the DALI bytes, value 8 the DALI flag.
    // Others: value 1 the dimmer curve, value 2 the intensity scale (16.16),
    // bytes 0-2 of value 3 invert pan, invert tilt, swap pan and tilt.
    std::array<qint32, 8> settings{};
};

struct FixtureInstanceTemplate
{
    qint32 spaceId = -1;
    QString label;
    qint32 angle = 0;
    qint32 flag = 0;
    qint32 width = 20;
    qint32 height = 20;
    qint32 shape = 0;
    qint32 referenceId = -1;

    void takeFootprint(const FixtureModelSpec &model);
};

struct CreatedFixture
{
    static constexpr qint32 InGroup = INT_MAX;

    qint32 fixtureId = -1;
    qint32 instanceId = -1;
    FixOrGroupKey memberKey;
    // The key's index in the creation group while the creation is taken back.
    qint32 groupPosition = InGroup;
    Archive::ObjectPtr<Fixture> keptFixture;
    std::vector<Archive::ObjectPtr<FixtureElement>> keptElements;
    Archive::ObjectPtr<FixtureInstance> keptInstance;
    QMap<QString, QString> keptProperties;
};

class CreatedFixtures
{
public:
    std::vector<CreatedFixture> records;
    GroupRemovalUndo groupChange;

    // The command moves the member keys out of the group and back itself.
    void remove(const std::function<void(Archive::ObjectId)> &callback);
    void restore();
};

bool confirmFixtureCapacity(quint64 n);
bool confirmFixtureElementCapacity(quint64 n);
bool confirmFixtureInstanceCapacity(quint64 n);

Archive::ObjectPtr<Fixture> newFixture(Archive::ObjectId modelId);
Archive::ObjectId createFixture(const FixtureTemplate &fixtureTemplate);
Archive::ObjectId createFixtureInstance(Archive::ObjectId fixture, const QPointF &position,
                                        const FixtureInstanceTemplate &instanceTemplate);
// Where one new fixture's instance goes and how it is turned.
struct FixturePlacement
{
    QPointF position;
    qint32 angle = 0;
};

// Throws Archive::archive_exception (16, array 2) after a warning when the
// fixture numbers run out, so that no fewer fixtures than asked are made.
CreatedFixtures &createFixtures(CreatedFixtures &out, const std::vector<QPoint> &positions,
                                FixtureTemplate fixtureTemplate, const FixtureInstanceTemplate &instanceTemplate,
                                const QMap<QString, QString> &properties, PendingRebuild &pending);
// Each instance takes its placement's angle in place of the template's.
CreatedFixtures &createFixtures(CreatedFixtures &out, const std::vector<FixturePlacement> &placements,
                                FixtureTemplate fixtureTemplate, FixtureInstanceTemplate instanceTemplate,
                                const QMap<QString, QString> &properties, PendingRebuild &pending);

FixtureTemplate &fixtureTemplateOf(FixtureTemplate &out, const Fixture &fixture);
FixtureInstanceTemplate &instanceTemplateOf(FixtureInstanceTemplate &out, const FixtureInstance &instance);

// Number 0 takes the fixture's number away; answers the old number.
quint32 setFixtureNumber(Fixture &fixture, quint32 number, bool moveSearch);
std::map<quint32, qint32> clearOrderNumbers(const bitvector &fixtures);
void restoreOrderNumbers(const std::map<quint32, qint32> &orderNumbers);

} // namespace VastelOperations
