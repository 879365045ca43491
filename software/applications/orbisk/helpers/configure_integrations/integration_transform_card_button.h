#pragma once

// The summary page's transform card: the chosen transform, with buttons to
// edit its properties or take it away.

#include "orbisk/models/card_action_event_handler.h"
#include "orbisk/widgets/card_button.h"

#include <QIcon>

#include <memory>

class IntegrationTransformDefinition;

class IntegrationTransformCardButton : public CardButton, public CardActionEventHandler<>
{
    Q_OBJECT
public:
    explicit IntegrationTransformCardButton(QWidget *parent = nullptr);

    void setTransform(std::shared_ptr<IntegrationTransformDefinition> transform);
    const std::shared_ptr<IntegrationTransformDefinition> &transform() const { return m_transform; }
    void loadIcons();

    bool actionPressed(int id) override;
    bool showActionToolTip(const QPoint &globalPos, QWidget *widget, const QRect &rect, int id) override;

    // The card as painted now, with the hover the mouse gives it.
    CardStyle currentCard() const { return currentCardStyle(); }

signals:
    void editClicked();
    void deleteClicked();

protected:
    void initCardStyle(CardStyle &card) const override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The card with its buttons whether or not the mouse is over it.
    bool overAction(const QPoint &pos) const;

    std::shared_ptr<IntegrationTransformDefinition> m_transform;
    QIcon m_edit;
    QIcon m_delete;
};
