#pragma once

// The DALI short addresses (0 to 63) the patch view wants lit.

#include <QObject>

#include <bitset>

class DaliBallastHighlightBuffer : public QObject
{
    Q_OBJECT

public:
    static constexpr int ADDRESS_COUNT = 64;

    explicit DaliBallastHighlightBuffer(QObject *parent = nullptr);
    ~DaliBallastHighlightBuffer() override;

    bool isHighlighted(int address) const;
    void setHighlighted(int address, bool set);
    void toggle(int address);
    void clear();
    bool any() const { return m_set.any(); }

signals:
    void bufferChanged(int address, bool set);
    void bufferCleared();

private:
    std::bitset<ADDRESS_COUNT> m_set;
};
