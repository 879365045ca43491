#pragma once

#include "tarnix_core/util/rgb_data.h"

#include <QWidget>

#include <vector>

// The steps of a colour chase as a strip of equal cells.
class ColourChaseEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ColourChaseEditor(QWidget *parent = nullptr);

    // Whether a step's picker offers the colour temperature.
    bool temperatureEnabled = true;

    unsigned stepCount() const { return unsigned(m_steps.size()); }
    RGBData stepColour(unsigned step) const { return step < m_steps.size() ? m_steps[step] : RGBData(); }

    QSize minimumSizeHint() const override;

public slots:
    void setStepCount(unsigned count);
    // Also signals the colour, so a value shown from a model is set with
    // the editor's signals blocked.
    void setStepColour(unsigned step, RGBData colour);

signals:
    void colourChanged(unsigned step, RGBData colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<RGBData> m_steps;
};
