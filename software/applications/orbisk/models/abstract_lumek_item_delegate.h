#pragma once

// The item delegate behind the application's card lists: a row becomes a
// card, which paints, sizes and places the in-place editor over its title.

#include "orbisk/models/card_painting.h"

#include <QStyledItemDelegate>

class AbstractLumekItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit AbstractLumekItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // What is particular to the concrete delegate's rows; reads item data only.
    virtual void initCardStyle(CardStyle &card, const QModelIndex &index) const = 0;
    virtual int cardWidth() const;

    CardStyle cardLayout(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    int textRole() const { return m_textRole; }
    void setTextRole(int role) { m_textRole = role; }
    int subtitleRole() const { return m_subtitleRole; }
    void setSubtitleRole(int role) { m_subtitleRole = role; }
    CardStyle &cardTemplate() { return m_template; }
    const CardStyle &cardTemplate() const { return m_template; }

private:
    int m_textRole = Qt::DisplayRole;
    int m_subtitleRole = Qt::DisplayRole;
    CardStyle m_template;
};

// Rows look as the template and the item data make them.
class LumekItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT
public:
    using AbstractLumekItemDelegate::AbstractLumekItemDelegate;
    void initCardStyle(CardStyle &, const QModelIndex &) const override {}
};
