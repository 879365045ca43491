#pragma once

#include <QResizeEvent>
#include <QWidget>

namespace Tarnix {

// A widget that wraps one inner widget, created by the derived class, and
// takes its size from it.
template <class T>
class ProxyWidget : public QWidget
{
public:
    explicit ProxyWidget(QWidget *parent = nullptr) : QWidget(parent) {}

    T *widget() const { return m_widget; }

    QSize sizeHint() const override { return m_widget ? m_widget->sizeHint() : QWidget::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return m_widget ? m_widget->minimumSizeHint() : QWidget::minimumSizeHint();
    }

protected:
    // Takes the inner widget as a child, filling the proxy; the proxy grows
    // and shrinks as the inner widget would.
    void setWidget(T *widget)
    {
        m_widget = widget;
        m_widget->setParent(this);
        setSizePolicy(m_widget->sizePolicy());
        m_widget->setGeometry(rect());
    }

    void resizeEvent(QResizeEvent *event) override
    {
        if (m_widget)
            m_widget->resize(event->size());
        QWidget::resizeEvent(event);
    }

private:
    T *m_widget = nullptr;
};

} // namespace Tarnix

using Tarnix::ProxyWidget;
