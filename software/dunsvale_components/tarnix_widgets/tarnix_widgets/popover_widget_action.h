#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QWidgetAction>

// A widget action whose tool button opens a popover holding a content widget.
class PopoverWidgetAction : public QWidgetAction
{
    Q_OBJECT

public:
    explicit PopoverWidgetAction(QObject* parent = nullptr);
    PopoverWidgetAction(QWidget* content, QObject* parent = nullptr);

    void setWidget(QWidget* widget);
    QWidget* widget() const { return m_content; }
    // The side of the tool button on which the popover opens.
    void setPopoverEdge(Qt::Edge edge) { m_side = edge; }
    Qt::Edge popoverEdge() const { return m_side; }

protected:
    QWidget* createWidget(QWidget* parent) override;
    virtual void openPopover();

private:
    void onChanged();

    Qt::Edge m_side = Qt::BottomEdge;
    QKeySequence m_shortcut;
    QPointer<QWidget> m_content;
};
