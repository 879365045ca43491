/*
 * Declares the row of step cards and the label type it is made of. What the cards say follows the
 * editor, but the current step does not: each page that shows the row has to call setStage, and no
 * card is highlighted until then.
 */
#pragma once

// Where the user is in building an interaction: the input, the transform's
// properties and the output, with the current step outlined.

#include "orbisk/widgets/card_button.h"

#include "tarnix_widgets/translatable_widget.h"

class IntegrationBindingEditor;
class QLabel;

// Keeps the highlight as a flag of its own and applies it while the card style is being built, so
// the stored cardStyle is left alone.
class WaypointLabel : public CardLabel
{
    Q_OBJECT
public:
    using CardLabel::CardLabel;

    void setHighlighted(bool on);
    bool isHighlighted() const { return m_highlighted; }
    QString description() const { return cardStyle.subtitle; }

protected:
    void initCardStyle(CardStyle &card) const override;

private:
    bool m_highlighted = false;
};

class IntegrationBindingWaypointWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    // Says which card setStage highlights. It does not affect visibility: the Properties card
    // stays hidden until both ends are valid.
    enum Stage
    {
        Input,
        Properties,
        Output,
    };

    explicit IntegrationBindingWaypointWidget(IntegrationBindingEditor *editor, QWidget *parent = nullptr);

    void setStage(Stage stage);
    void updateInput();
    void updateOutput();
    void updateProperties();
    void retranslateUi() override;

    WaypointLabel *inputCard() const { return m_input; }
    WaypointLabel *propertiesCard() const { return m_properties; }
    WaypointLabel *outputCard() const { return m_output; }
    QLabel *secondArrow() const { return m_secondArrow; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void drawArrows();

    // Not owned here; each update method reads the binding through it.
    IntegrationBindingEditor *m_editor;
    WaypointLabel *m_input;
    WaypointLabel *m_properties;
    WaypointLabel *m_output;
    QLabel *m_firstArrow;
    QLabel *m_secondArrow;
};
