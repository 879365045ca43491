#pragma once

// What the DALI controller has learnt about the 64 short addresses of one
// bus: which hold a ballast, which hold several, each ballast's random
// address and its groups. Rows are the present and clashing addresses.

#include <QAbstractListModel>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class DaliBallastModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum State : int32_t
    {
        NotQueried = 0,
        Present = 1,
        Clash = 2,
        Absent = 3,
    };
    static constexpr int ADDRESS_COUNT = 64;
    static constexpr uint32_t NO_RANDOM_ADDRESS = 0xFFFFFF;
    static constexpr int AddressRole = Qt::UserRole + 1;
    static constexpr int ClashRole = Qt::UserRole + 2;

    struct Entry
    {
        int32_t state = NotQueried;
        // H, M, L.
        std::array<uint8_t, 3> randomAddress{{0xFF, 0xFF, 0xFF}};
    };
    struct Groups
    {
        bool known = false;
        uint16_t mask = 0;
    };

    explicit DaliBallastModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setState(int address, int32_t state);
    void setRandomByte(int address, int index, uint8_t value);
    void setRandomAddress(int address, uint8_t l, uint8_t m, uint8_t h);
    void clearSets(int address);
    void clearAll();
    void moveEntry(int from, int to);
    void swapRandomAddresses(int a, int b);
    void clearGroups();
    void addGroupBits(int address, uint16_t bits);
    int firstAbsentAddress() const;
    bool hasPresentBallast() const;

    int32_t state(int address) const { return valid(address) ? m_entries[size_t(address)].state : NotQueried; }
    uint32_t randomAddress(int address) const;
    const Groups &groups(int address) const { return m_groups[size_t(valid(address) ? address : 0)]; }
    uint64_t presentSet() const { return m_presentSet; }
    uint64_t clashSet() const { return m_clashSet; }

signals:
    void ballastsChanged();

private:
    static bool valid(int address) { return address >= 0 && address < ADDRESS_COUNT; }
    const std::vector<uint64_t> &rows() const;

    uint64_t m_presentSet = 0;
    uint64_t m_clashSet = 0;
    mutable std::optional<std::vector<uint64_t>> m_rows;
    std::array<Entry, ADDRESS_COUNT> m_entries;
    std::array<Groups, ADDRESS_COUNT> m_groups;
};
