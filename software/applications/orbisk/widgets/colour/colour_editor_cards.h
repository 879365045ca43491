#pragma once

// The colour tools of the scene editor's context bar: rounded cards over the
// live edit session's colour editor.

#include "orbisk/widgets/colour/level_spin_box.h"

#include "tarnix_core/util/rgb_data.h"

#include <QColor>
#include <QFrame>
#include <QPushButton>

class ColourPicker;
class ColourSlider;
class IcmyEditor;
class SceneEditor;

// The base of the colour cards: a rounded frame.
class EditorCardWidget : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A colour preset drawn as a card filled with its colour.
class ColourSwatchButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ColourSwatchButton(QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    QSize minimumSizeHint() const override;

    // The colour a click on a swatch of that colour sets.
    static RGBData toRgbData(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

class IntensityEditorCardWidget : public EditorCardWidget
{
    Q_OBJECT
public:
    explicit IntensityEditorCardWidget(IcmyEditor *editor, QWidget *parent = nullptr);

    QSpinBox *spinBox() const { return m_spinBox; }
    ColourSlider *slider() const { return m_slider; }
    QList<ColourSwatchButton *> swatches() const { return m_swatches; }
    // The level of each swatch, top to bottom.
    static const std::vector<int> &swatchLevels();

private:
    void refresh();

    IcmyEditor *m_editor;
    quint8 m_minimum = 0;
    quint8 m_maximum = 255;
    LevelSpinBox *m_spinBox;
    ColourSlider *m_slider;
    QList<ColourSwatchButton *> m_swatches;
};

class ColourTemperatureEditorCardWidget : public EditorCardWidget
{
    Q_OBJECT
public:
    explicit ColourTemperatureEditorCardWidget(IcmyEditor *editor, QWidget *parent = nullptr);

    QSpinBox *spinBox() const { return m_spinBox; }
    ColourSlider *slider() const { return m_slider; }
    QList<ColourSwatchButton *> swatches() const { return m_swatches; }
    static const std::vector<int> &swatchLevels();
    // Warm orange at 0 through white to cool blue at 255.
    static QColor swatchColour(int level);

private:
    void refresh();

    IcmyEditor *m_editor;
    LevelSpinBox *m_spinBox;
    ColourSlider *m_slider;
    QList<ColourSwatchButton *> m_swatches;
};

class ColourSwatchCardWidget : public EditorCardWidget
{
    Q_OBJECT
public:
    // The scene editor is not owned.
    explicit ColourSwatchCardWidget(SceneEditor *sceneEditor, QWidget *parent = nullptr);

    QList<ColourSwatchButton *> swatches() const { return m_swatches; }

private:
    SceneEditor *m_sceneEditor;
    QList<ColourSwatchButton *> m_swatches;
};

class IcmyEditorWidget : public EditorCardWidget
{
    Q_OBJECT
public:
    explicit IcmyEditorWidget(IcmyEditor *editor, QWidget *parent = nullptr);

    ColourPicker *picker() const { return m_picker; }

private:
    void refresh();

    IcmyEditor *m_editor;
    ColourPicker *m_picker;
};
