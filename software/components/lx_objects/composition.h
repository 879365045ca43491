#pragma once

#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/image.h"

#include <QPointF>
#include <QSize>
#include <QString>
#include <QUuid>

#include <array>
#include <map>

class InStream;
class OutStream;

// The mask of a placed output area. Copies share the pixel data.
struct OutputMask
{
    static constexpr quint32 TYPE_CODE = 402;
    // Context key under which readers pass the area size to the mask.
    static constexpr quint32 SIZE_CONTEXT_KEY = 2;
    enum Kind : quint8
    {
        None = 0,
        Legacy = 1,
        Resource = 2
    };

    quint8 kind = None;
    bool flag = false;
    quint8 legacyA = 0;
    quint8 legacyB = 0;
    QString name;
    QUuid uuid;
    Image image;

    void setLegacy(const QSize &size, quint8 a, quint8 b);
    // Inside tag 402; the image is made at the size in context value 2.
    void read(InStream &in);
    void write(OutStream &out) const;
    bool operator==(const OutputMask &o) const;
};

// The mask that adjustments made from old controller outputs take: the old
// form's two numbers over an opaque image of the area's size, under a new
// identity.
void setUpAdjustmentMask(OutputMask &mask, quint8 a, quint8 b, const QSize &size);

struct DruTargetBase
{
    QSize size;
    qint32 rotation = 0;
    QPointF position;
    OutputMask mask;

    bool operator==(const DruTargetBase &o) const;

protected:
    // Older streams stored the top-left corner; the centre is kept since.
    static QPointF centreFromCorner(const QSize &size, const QPointF &corner);
    // Sets the size context, then reads the mask inside its tag.
    void readMask(InStream &in);
    void writeMask(OutStream &out) const;
};

struct ContentTargetInstance
{
    static constexpr quint32 TYPE_CODE = 257;
    QPointF position;
    quint8 valueE = 0;

    bool operator==(const ContentTargetInstance &o) const
    {
        return position == o.position && valueE == o.valueE;
    }
};

struct ContentTarget : DruTargetBase
{
    static constexpr quint32 TYPE_CODE = 253;
    static constexpr int SLOTS = 8;

    bool flagA = false;
    bool flagB = false;
    quint32 valueC = 0;
    quint8 valueD = 1;
    std::map<quint8, ContentTargetInstance> instances;

    int allocateInstanceSlot();
    void read(InStream &in);
    void write(OutStream &out) const;
    bool operator==(const ContentTarget &o) const;
};

class Composition : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 250;
    static constexpr quint8 NO_INSTANCE = 0xFF;

    UserObjectId userId;
    quint32 controllerId = 0xFFFFFFFF;
    std::map<quint8, ContentTarget> contentTargets;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Composition *clone() const override;

    quint8 addInstance(quint8 target, const QSize &size, const QPointF &position);
    quint8 firstInstanceId() const;
    quint8 nextInstanceId(quint8 id) const;
    const ContentTarget *contentTarget(quint8 number) const;
    bool hasContentTarget(quint8 number) const { return contentTargets.count(number) != 0; }
};

class Adjustment : public Archive::ObjectBase, public DruTargetBase
{
public:
    static constexpr quint32 TYPE_CODE = 401;

    UserObjectId userId;
    quint32 linkedId = 0xFFFFFFFF;
    QPointF offset;
    std::array<float, 4> factors{{1.0f, 1.0f, 1.0f, 1.0f}};
    bool option = false;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Adjustment *clone() const override;
};

template <> struct Archive::ArrayOf<Composition>
{
    static constexpr ArrayId value = 36;
};
template <> struct Archive::ArrayOf<Adjustment>
{
    static constexpr ArrayId value = 43;
};
