/*
 * Declares a layout for a single item that is centred rather than stretched over the whole area.
 */
#pragma once

#include <QLayout>

// Holds one item, centred; an expanding item takes a fraction of the room.
class CenterLayout : public QLayout
{
    Q_OBJECT
public:
    explicit CenterLayout(QWidget *parent = nullptr);
    ~CenterLayout() override;

    double horizontalFraction() const { return m_horizontalFraction; }
    double verticalFraction() const { return m_verticalFraction; }
    void setHorizontalFraction(double fraction);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    // Empty even for an expanding item, so the layout itself asks for no extra room.
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    void updateCache() const;

    QLayoutItem *m_item = nullptr;
    // The cached sizes are mutable because the const size queries fill them.
    mutable bool m_cacheValid = false;
    mutable QSize m_itemMaximum;
    mutable QSize m_itemHint;
    mutable QSize m_minimum;
    mutable QSize m_hint;
    // Share of the room inside the margins that an expanding or ignored item gets; 1 is all of it.
    double m_horizontalFraction = 1.0;
    double m_verticalFraction = 1.0;
};
