#pragma once

#include "lx_objects/clone.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QUuid>

#include <array>

class PixelMatrix;

// Names the frame files of one piece of pixel-matrix content: slot 0 the
// array itself, slots 1-40 the files of build slots 0-39.
class FrameArray : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 167;
    static constexpr quint32 ARRAY_ID = 9;
    static constexpr int SLOT_COUNT = 41;

    FrameArray();
    explicit FrameArray(const PixelMatrix *matrix);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    FrameArray *clone() const override { return cloneWithoutId(*this); }

    quint32 pixelMatrixId() const { return m_pixelMatrixId; }
    void setPixelMatrixId(quint32 id) { m_pixelMatrixId = id; }
    // Index -1 is slot 0, indexes 0-39 the build slots; others answer a null
    // uuid and change nothing.
    QUuid uuidAt(int index) const;
    void renewUuid(int index);
    void clearUuid(int index);

private:
    std::array<QUuid, SLOT_COUNT> m_uuids;
    quint32 m_pixelMatrixId = 0xFFFFFFFF;
};

template <> struct Archive::ArrayOf<FrameArray>
{
    static constexpr ArrayId value = FrameArray::ARRAY_ID;
};
