#pragma once

// The self-contained snapshot of the project that the touch-station
// simulation runs on: built from one station and the committed database on
// the GUI thread, handed over whole and never updated.

#include "lx_objects/page_set.h"

#include "tarnix_core/util/bitvector.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <set>

struct TouchProjectData
{
    struct SceneEntry
    {
        qint32 number = 0;
        QString name;
    };
    struct SpaceEntry
    {
        qint32 number = 0;
        QString name;
        qint32 value = 0;
        std::set<qint32> children;
        std::map<qint32, SceneEntry> scenes;
    };
    struct TagEntry
    {
        qint32 id = 0;
        QString name;
    };
    struct TagSetEntry
    {
        qint32 id = 0;
        QString name;
        qint32 option = 0;
        bool notSecondFlag = false;
        QList<TagEntry> tags;
    };
    struct EventEntry
    {
        qint32 id = 0;
        quint8 targetKind = 2;
        qint32 targetId = -1;
        bool knownRecurrence = false;
    };

    std::map<qint32, SpaceEntry> spaces;
    QList<PageSet> pages;
    qint32 stationSpace = 0;
    QList<TagSetEntry> tagSets;
    QPair<QUuid, quint32> theme{QUuid(), 0xFFFFFFFF};
    quint8 stationByte = 255;
    std::map<quint32, quint8> stationMap;
    QList<EventEntry> events;
    quint8 stationFlag = 0;
    QString stationNumber;
    std::map<quint8, QString> stationTexts;
    bool dateFlag = false;
    QString dateFormat = QStringLiteral("dd/MM/yyyy");
    QString unused;
    std::map<QUuid, QByteArray> images;
};

std::unique_ptr<TouchProjectData> buildTouchProjectData(quint32 station, uint32_t dbId = 0);
QList<TouchProjectData::TagSetEntry> tagSetsForStations(uint32_t dbId = 0);
bitvector spacesVisibleFrom(quint32 station, uint32_t dbId = 0);
QString imageUrl(const QUuid &image);
