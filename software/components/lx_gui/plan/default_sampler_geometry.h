#pragma once

#include <QPointF>
#include <QSizeF>
#include <QVector>

#include <cstdint>
#include <set>

// The grid a fixture sampler lays over its space when the user stored none:
// fitted to the fixtures of the space and its child spaces.
class DefaultSamplerGeometry
{
public:
    struct Placed
    {
        uint32_t instance = 0;
        QPointF position;
    };

    explicit DefaultSamplerGeometry(uint32_t sampler, uint32_t dbId = 0);

    int32_t spaceId = -1;
    QVector<Placed> fixtures;
    uint32_t minWidth = 0xFFFFFFFF;
    uint32_t minHeight = 0xFFFFFFFF;
    QPointF centre;
    QSizeF size;
    double rotation = 0;
    uint16_t rows = 1;
    uint16_t columns = 1;

private:
    enum class Rotation { None, Mixed, One };

    void collect(uint32_t space, const QPointF &offset);
    void fit();

    Rotation m_rotationState = Rotation::None;
    uint16_t m_angle = 0;
    QVector<uint16_t> m_angles;
    QVector<QSizeF> m_sizes;
    std::set<uint32_t> m_visited;
    uint32_t m_db;
};
