#pragma once

// Edits an ordered choice out of a list of objects: the chosen ones first,
// then the others, each card with a button that adds or removes it.

#include "orbisk/models/card_action_event_handler.h"
#include "orbisk/widgets/card_button.h"

#include "tarnix_core/archive/object_base.h"

#include <QFrame>
#include <QIcon>

class NameLookup;
class OrderedSubsetOfObjectIds;
class QLabel;
class DragBoxLayout;
class QVBoxLayout;
namespace Tarnix {
class SemiScrollArea;
}

class ObjectCard : public CardStyledWidget<QFrame>, public CardActionEventHandler<>
{
    Q_OBJECT
public:
    ObjectCard(OrderedSubsetOfObjectIds *subset, NameLookup *names, QWidget *parent = nullptr);

    void setId(Archive::ObjectId id);
    Archive::ObjectId id() const { return m_id; }
    // While it is the card being dragged.
    bool isDimmed() const { return m_dimmed; }

    bool actionPressed(int id) override;

protected:
    void initCardStyle(CardStyle &card) const override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void loadIcons();

    OrderedSubsetOfObjectIds *m_subset;
    NameLookup *m_names;
    QIcon m_handle;
    QIcon m_add;
    QIcon m_delete;
    Archive::ObjectId m_id = Archive::INVALID_OBJECT;
    bool m_dimmed = false;
};

class ObjectIdSubsetWidget : public QWidget
{
    Q_OBJECT
public:
    ObjectIdSubsetWidget(OrderedSubsetOfObjectIds *subset, NameLookup *names, QWidget *parent = nullptr);

    void setSubsetTitle(const QString &text);
    void setOthersTitle(const QString &text);
    void scrollToTop();

    // The chosen cards, then the others, as shown.
    QList<ObjectCard *> subsetCards() const;
    QList<ObjectCard *> otherCards() const;
    DragBoxLayout *dragLayout() const { return m_subsetLayout; }

private:
    void rebuild();
    void drop(QWidget *widget);

    OrderedSubsetOfObjectIds *m_subset;
    NameLookup *m_names;
    QLabel *m_subsetTitle;
    QWidget *m_subsetHost;
    DragBoxLayout *m_subsetLayout;
    QLabel *m_othersTitle;
    QWidget *m_othersHost;
    QVBoxLayout *m_othersLayout;
    Tarnix::SemiScrollArea *m_scroll;
};
