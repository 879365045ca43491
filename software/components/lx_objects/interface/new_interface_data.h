#pragma once

#include "lx_objects/gradient.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <set>

class InStream;
class OutStream;

struct NavigationButtonData
{
    static constexpr quint32 TYPE_CODE = 272;

    int button = 0;
    quint32 target = 0;

    bool operator==(const NavigationButtonData &o) const { return button == o.button && target == o.target; }
};

// One page the new-interface wizard is to create.
struct NewInterfacePageData
{
    static constexpr quint32 TYPE_CODE = 271;

    QString name;
    quint32 refA = 0xFFFFFFFF;
    QByteArray dataA;
    quint32 refB = 0xFFFFFFFF;
    bool flagA = false;
    QString text;
    Gradient background;
    quint32 refC = 0xFFFFFFFF;
    int mode = 3;
    QByteArray dataB;
    QString textB;
    int optionA = 0;
    int optionB = 0;
    qint32 valueA = 0;
    quint32 refD = 0xFFFFFFFF;
    QVector<quint32> ids;
    QVector<NavigationButtonData> navigationButtons;

    // The fields inside tag 271.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const NewInterfacePageData &o) const;
};

// The description a new touch-panel interface is made from.
struct NewInterfaceData
{
    static constexpr quint32 TYPE_CODE = 296;

    NewInterfaceData() : pages(1) {}

    QString name;
    quint8 option = 1;
    quint16 numberA = 0;
    quint16 numberB = 0;
    QString textA;
    QString textB;
    QString textC;
    QVector<NewInterfacePageData> pages;
    std::set<quint32> ids;

    // The fields inside tag 296.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const NewInterfaceData &o) const;
};
