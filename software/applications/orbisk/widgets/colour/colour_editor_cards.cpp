#include "orbisk/widgets/colour/colour_editor_cards.h"

#include "orbisk/widgets/presets/intensity_edit_widget.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_engine/editor/colour_editors.h"

#include "tarnix_widgets/colour_picker.h"
#include "tarnix_widgets/colour_slider.h"
#include "tarnix_widgets/dpi.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void paintCard(QPainter &painter, const QRectF &rect, const QColor &pen, const QColor &fill)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPen p(pen);
    p.setWidthF(1.0);
    painter.setPen(p);
    painter.setBrush(fill);
    const qreal inset = p.widthF() / 2.0;
    const qreal radius = dpiScaled(6);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
}

// A slider, a spin box and a column of swatches, as both level cards lay them out.
QWidget *swatchColumn(QWidget *parent, const QList<ColourSwatchButton *> &swatches)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (ColourSwatchButton *button : swatches) {
        button->setParent(column);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        layout->addWidget(button);
    }
    return column;
}

void layOutLevelCard(QWidget *card, ColourSlider *slider, QWidget *column, LevelSpinBox *spinBox)
{
    auto *grid = new QGridLayout(card);
    grid->addWidget(slider, 0, 0);
    grid->addWidget(column, 0, 1);
    grid->addWidget(spinBox, 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
    card->setFocusPolicy(Qt::TabFocus);
    card->setFocusProxy(spinBox);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
}

template <class T> void showLevel(LevelSpinBox *spinBox, ColourSlider *slider, const CommonValue<T> &state, float level)
{
    const QSignalBlocker spinBlocker(spinBox);
    const QSignalBlocker sliderBlocker(slider);
    if (state.hasValue()) {
        spinBox->showLevel(int(state.value()));
        slider->setLevel(level);
    } else {
        spinBox->showNoLevel();
        slider->clearLevel();
    }
}

} // namespace

void EditorCardWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCard(painter, QRectF(rect()), palette().color(QPalette::AlternateBase),
              palette().color(QPalette::Active, QPalette::Base));
}

ColourSwatchButton::ColourSwatchButton(QWidget *parent) : QPushButton(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ColourSwatchButton::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

QSize ColourSwatchButton::minimumSizeHint() const
{
    const int side = int(dpiScaled(48));
    return QSize(side, side);
}

RGBData ColourSwatchButton::toRgbData(const QColor &colour)
{
    RGBData data;
    if (!colour.isValid())
        return data;
    data.red = quint8(std::min(colour.red(), 255));
    data.green = quint8(std::min(colour.green(), 255));
    data.blue = quint8(std::min(colour.blue(), 255));
    data.alpha = quint8(std::min(colour.alpha(), 255));
    data.temperature = 128;
    data.mask = RGBData::All;
    return data;
}

void ColourSwatchButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // No hover highlight on a swatch.
    option.state &= ~QStyle::State_MouseOver;
    QColor fill = option.palette.color(QPalette::Active, QPalette::Base);
    if (m_colour.isValid())
        fill = m_colour;
    QPainter painter(this);
    paintCard(painter, QRectF(option.rect), option.palette.color(QPalette::AlternateBase), fill);
}

const std::vector<int> &IntensityEditorCardWidget::swatchLevels()
{
    static const std::vector<int> levels = [] {
        std::vector<int> out;
        for (int percent : {100, 75, 50, 25, 0})
            out.push_back(int(percent / 100.0 * 255.0));
        return out;
    }();
    return levels;
}

IntensityEditorCardWidget::IntensityEditorCardWidget(IcmyEditor *editor, QWidget *parent)
    : EditorCardWidget(parent), m_editor(editor), m_spinBox(new LevelSpinBox(this)),
      m_slider(new ColourSlider(ColourSlider::Intensity, Qt::Vertical, this))
{
    m_spinBox->setRange(m_minimum, m_maximum);
    m_slider->setColour(Qt::white);
    m_slider->setObjectName(QStringLiteral("intensitySlider"));
    m_slider->setMinimumWidth(int(dpiScaled(40)));
    for (int level : swatchLevels()) {
        auto *button = new ColourSwatchButton(this);
        m_swatches.append(button);
        connect(button, &QPushButton::clicked, this, [this, level] { m_editor->setIntensity(quint8(level)); });
    }
    const double fractions[] = {1.0, 0.75, 0.5, 0.25, 0.0};
    for (int i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->setColour(QColor::fromRgbF(fractions[i], fractions[i], fractions[i]));
    layOutLevelCard(this, m_slider, swatchColumn(this, m_swatches), m_spinBox);

    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        {
            const QSignalBlocker blocker(m_slider);
            m_slider->setLevel(LevelMapping::levelOfByte(v, m_minimum, m_maximum));
        }
        m_editor->setIntensity(quint8(v));
    });
    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, [this](float x) {
        const int b = LevelMapping::byteOfLevel(x, m_minimum, m_maximum);
        {
            const QSignalBlocker blocker(m_spinBox);
            m_spinBox->setValue(b);
        }
        m_editor->setIntensity(quint8(b));
    });
    connect(editor, &IcmyEditor::valuesChanged, this, &IntensityEditorCardWidget::refresh);
}

void IntensityEditorCardWidget::refresh()
{
    const CommonValue<quint8> &state = m_editor->intensity();
    showLevel(m_spinBox, m_slider, state, LevelMapping::levelOfByte(state.value(), m_minimum, m_maximum));
}

const std::vector<int> &ColourTemperatureEditorCardWidget::swatchLevels()
{
    static const std::vector<int> levels{255, 214, 171, 128, 86, 43, 0};
    return levels;
}

QColor ColourTemperatureEditorCardWidget::swatchColour(int level)
{
    const double u = level / 255.0;
    if (u < 0.5)
        return QColor::fromRgbF(1.0, std::min(1.0, u + 0.5), std::min(1.0, 2 * u));
    return QColor::fromRgbF(std::max(0.0, 1.0 - 2 * (u - 0.5)), std::min(1.0, 1.5 - u), 1.0);
}

ColourTemperatureEditorCardWidget::ColourTemperatureEditorCardWidget(IcmyEditor *editor, QWidget *parent)
    : EditorCardWidget(parent), m_editor(editor), m_spinBox(new LevelSpinBox(this)),
      m_slider(new ColourSlider(ColourSlider::Temperature, Qt::Vertical, this))
{
    m_spinBox->setRange(0, 255);
    m_slider->setGradient({{0.0, QColor(255, 128, 0)}, {0.5, QColor(255, 255, 255)}, {1.0, QColor(0, 128, 255)}});
    m_slider->setMinimumWidth(int(dpiScaled(40)));
    for (int level : swatchLevels()) {
        auto *button = new ColourSwatchButton(this);
        button->setColour(swatchColour(level));
        m_swatches.append(button);
        connect(button, &QPushButton::clicked, this, [this, level] { m_editor->setColourTemperature(quint8(level)); });
    }
    layOutLevelCard(this, m_slider, swatchColumn(this, m_swatches), m_spinBox);

    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        {
            const QSignalBlocker blocker(m_slider);
            m_slider->setLevel(float(v / 255.0));
        }
        m_editor->setColourTemperature(quint8(v));
    });
    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, [this](float x) {
        // Truncated, unlike the intensity card.
        const int b = int(double(x) * 255.0);
        {
            const QSignalBlocker blocker(m_spinBox);
            m_spinBox->setValue(b);
        }
        m_editor->setColourTemperature(quint8(b));
    });
    connect(editor, &IcmyEditor::valuesChanged, this, &ColourTemperatureEditorCardWidget::refresh);
}

void ColourTemperatureEditorCardWidget::refresh()
{
    const CommonValue<quint8> &state = m_editor->colourTemperature();
    showLevel(m_spinBox, m_slider, state, float(state.value() / 255.0));
}

ColourSwatchCardWidget::ColourSwatchCardWidget(SceneEditor *sceneEditor, QWidget *parent)
    : EditorCardWidget(parent), m_sceneEditor(sceneEditor)
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    for (int i = 0; i < 12; ++i) {
        auto *button = new ColourSwatchButton(this);
        button->setColour(QColor::fromHsvF(i / 12.0, 1.0, 1.0, 1.0));
        button->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(button, i / 3, i % 3);
        m_swatches.append(button);
        connect(button, &QPushButton::clicked, this, [this, button] {
            if (IcmyEditor *icmy = m_sceneEditor ? m_sceneEditor->icmyEditor() : nullptr)
                icmy->setColour(ColourSwatchButton::toRgbData(button->colour()));
        });
    }
    grid->setRowStretch(4, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
}

IcmyEditorWidget::IcmyEditorWidget(IcmyEditor *editor, QWidget *parent)
    : EditorCardWidget(parent), m_editor(editor), m_picker(new ColourPicker(this))
{
    m_picker->setObjectName(QStringLiteral("colourPicker"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picker);
    connect(m_picker, &ColourPicker::colourChanged, this, [this](RGBData colour) {
        // Over fixtures of different colours the picker knows only the
        // channels they share or the user changed; the rest stay each
        // fixture's own.
        if (colour.hasRgb())
            m_editor->setColour(colour);
        else
            m_editor->setColourChannels(colour);
    });
    connect(editor, &IcmyEditor::valuesChanged, this, &IcmyEditorWidget::refresh);
}

void IcmyEditorWidget::refresh()
{
    const QSignalBlocker blocker(m_picker);
    const QList<RGBData> &colours = m_editor->colours();
    m_picker->setColours(std::vector<RGBData>(colours.begin(), colours.end()));
}
