#pragma once

#include "tarnix_core/util/rgb_data.h"
#include "tarnix_widgets/colour_button.h"

#include <QHBoxLayout>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <list>
#include <vector>

// The most recent colours, newest first, at most maximumCount of them.
class ColourSwatch : public QObject
{
    Q_OBJECT
public:
    explicit ColourSwatch(quint32 maximumCount, QObject *parent = nullptr);

    quint32 maximumCount() const { return m_maximumCount; }
    const std::list<RGBData> &colours() const { return m_colours; }
    void addColour(RGBData colour);

signals:
    void swatchChanged();
    void activeSwatchChanged();

private:
    quint32 m_maximumCount;
    std::list<RGBData> m_colours;
};

// A row (or column) of widgets of one kind, each connected on creation
// with old-style signatures.
template <class Widget, class Layout>
class WidgetArray : public QWidget
{
public:
    WidgetArray(QWidget *parent, const char *signal, QObject *receiver, const char *slot)
        : QWidget(parent), m_layout(new Layout(this)), m_signal(signal), m_receiver(receiver), m_slot(slot)
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
    }

    int count() const { return int(m_widgets.size()); }
    Widget *widgetAt(int index) const { return m_widgets.at(size_t(index)); }

    void setCount(int n)
    {
        n = std::max(0, n);
        const bool hadWidgets = !m_widgets.empty();
        while (int(m_widgets.size()) < n) {
            auto *widget = new Widget(this);
            m_widgets.push_back(widget);
            widgetAdded(widget);
            if (m_signal && m_receiver && m_slot)
                QObject::connect(widget, m_signal, m_receiver, m_slot);
            m_layout->insertWidget(int(m_widgets.size()) - 1, widget);
        }
        if (int(m_widgets.size()) > n) {
            for (size_t i = size_t(n); i < m_widgets.size(); ++i) {
                widgetRemoved(m_widgets[i]);
                delete m_widgets[i];
            }
            m_widgets.resize(size_t(n));
        }
        if (hadWidgets != !m_widgets.empty())
            setVisible(!m_widgets.empty());
    }

protected:
    virtual void widgetAdded(Widget *) {}
    virtual void widgetRemoved(Widget *) {}

    Layout *m_layout;
    std::vector<Widget *> m_widgets;

private:
    const char *m_signal;
    QObject *m_receiver;
    const char *m_slot;
};

// The swatch's colours as a row of buttons.
class ColourSwatchWidget : public WidgetArray<ColourButton, QHBoxLayout>
{
    Q_OBJECT
public:
    explicit ColourSwatchWidget(QWidget *parent = nullptr);

    ColourSwatch *swatch() const { return m_swatch; }
    void setSwatch(ColourSwatch *swatch);

signals:
    void colourSelected(RGBData colour);

public slots:
    void onColourSelected();
    void onSwatchChanged();

private:
    QPointer<ColourSwatch> m_swatch;
};
