/*
 * Declares the lookups from device type and edition to names and properties, along with the
 * editions themselves. Types travel as plain numbers; the checks at the end take a wider integer
 * and look at its low byte.
 */
#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

// Model codes and display names of the device types, per edition.
namespace DeviceModels {
// The values are column indexes into the model tables, so they must stay consecutive from 0.
enum Edition : quint8
{
    Tirnel = 0,
    Vardel = 1,
    Hadrel = 2,
    Tessmoor = 3
};
constexpr int EDITION_COUNT = 4;
} // namespace DeviceModels

QString deviceModelName(quint8 type, quint8 edition, bool codeOnly);
QString deviceModelCode(quint8 type, quint8 edition);
QString deviceModelNameWithSerial(const QString &text, quint8 type, quint8 edition);
quint8 deviceTypeFromModelCode(const QString &code);
quint8 editionFromMakerName(const QString &name);
bool isDravikManufacturer(const QString &name);

QSize stationDisplaySize(quint8 type);
int deviceInputCount(quint8 type);
int deviceOutputCount(quint8 type);
int deviceDmxPortCount(quint8 type);

bool isControllerType(quint32 type);
bool isSessionType(quint32 type);
bool isRemoteIoType(quint32 type);
bool isNotRemoteIoType(quint32 type);
bool isTouchPanelType(quint32 type);
