#pragma once

// The canvas of a project that does not exist yet: the values live here,
// lengths follow the unit chosen for it, and "Fit to background" reaches to
// the far edges of the images in memory.

#include "orbisk/property_models/canvas_property_model.h"

class LumekLengthStrategy;
class NewProjectBackgroundElementModel;

class NewProjectCanvasPropertyModel : public CanvasPropertyModel
{
    Q_OBJECT

public:
    explicit NewProjectCanvasPropertyModel(QObject *parent = nullptr);
    ~NewProjectCanvasPropertyModel() override;

    void setBackgroundModel(NewProjectBackgroundElementModel *model) { m_backgrounds = model; }
    NewProjectBackgroundElementModel *backgroundModel() const { return m_backgrounds; }

    std::shared_ptr<Tarnix::LengthStrategy> lengthStrategy() const override;
    bool fitToBackground() override;

private:
    NewProjectBackgroundElementModel *m_backgrounds = nullptr;
    std::shared_ptr<LumekLengthStrategy> m_lengths;
};
