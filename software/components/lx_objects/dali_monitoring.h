/*
 * Holds the monitored state of DALI ballasts: an abstract record, a plain and an emergency
 * variant, and a container with 64 slots that owns them. Code works with the slots through the
 * abstract type, where typeCode tells the variant, clone copies it and statusText describes it.
 * The container is copied by cloning the slots, so two copies never share a ballast.
 */
#pragma once

#include "tarnix_core/util/date_time.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <map>
#include <memory>

class InStream;
class OutStream;

// The status of monitored DALI ballasts as the controllers report them.
namespace DaliMonitoring {

class AbstractBallastData
{
public:
    // The derived classes hide this constant with their own, so a ballast's actual code has to
    // come from typeCode().
    static constexpr quint32 TYPE_CODE = 214;

    virtual ~AbstractBallastData() = default;
    virtual void read(InStream &in) = 0;
    virtual void write(OutStream &out) const = 0;
    virtual quint32 typeCode() const = 0;
    // Returns a new object that the caller owns; the overrides narrow the return type to their own
    // class.
    virtual AbstractBallastData *clone() const = 0;
    // The status bits as text, joined with ", ".
    virtual QString statusText() const;

    bool communicationError = false;
    qint32 valueA = -1;
    qint32 valueB = 256;
    qint32 valueC = 0x10000;
    quint8 status = 0;
    Tarnix::DateTime timestamp;
    quint8 level = 255;
};

class BallastData : public AbstractBallastData
{
public:
    static constexpr quint32 TYPE_CODE = 215;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    BallastData *clone() const override { return new BallastData(*this); }
    QString statusText() const override;
};

class EmergencyBallastData : public AbstractBallastData
{
public:
    static constexpr quint32 TYPE_CODE = 216;

    // Bits of testFlags that can be combined, such as 0x05 for a function test that is both
    // running and pending.
    enum TestFlag : quint8
    {
        FunctionTestRunning = 0x01,
        DurationTestRunning = 0x02,
        FunctionTestPending = 0x04,
        DurationTestPending = 0x08
    };
    // A mask for emergencyMode, not for testFlags, although FunctionTestPending has the same
    // value.
    static constexpr quint8 IN_EMERGENCY = 0x04;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    EmergencyBallastData *clone() const override { return new EmergencyBallastData(*this); }
    QString statusText() const override;

    Tarnix::DateTime dateA;
    Tarnix::DateTime dateB;
    quint8 valueD = 0;
    quint8 testFlags = 0;
    bool flagA = false;
    quint8 valueE = 0;
    quint16 valueF = 0;
    quint8 valueG = 0;
    quint16 valueH = 0;
    quint8 valueI = 255;
    quint8 emergencyMode = 0;
    quint8 valueJ = 0;
};

// The monitoring state of one DALI interface: a slot per short address. Its
// stream form belongs to the monitoring service.
struct MonitoringData
{
    static constexpr quint32 TYPE_CODE = 213;
    static constexpr int BALLAST_SLOTS = 64;

    MonitoringData() = default;
    // The unique pointers rule out a memberwise copy, so copying is written by hand. Declaring it
    // also suppresses the implicit moves: moving a MonitoringData clones its ballasts too.
    MonitoringData(const MonitoringData &o);
    // Lists the members one by one, so a new member has to be added there or copies will lose it.
    MonitoringData &operator=(const MonitoringData &o);

    // Indexed from 0 to 63; a null pointer marks a slot without data.
    std::array<std::unique_ptr<AbstractBallastData>, BALLAST_SLOTS> ballasts;
    std::map<quint32, quint32> mapA;
    std::map<quint32, quint32> mapB;
    QString memberA;
    QString memberB;
    std::array<Tarnix::DateTime, 5> dates;
    QList<quint32> list;
    std::array<quint32, 3> counters = {0, 0, 0};
    std::array<qint32, 5> numbers = {-1, -1, 64, -1, 64};
};

} // namespace DaliMonitoring
