/*
 * Keeps one colour in two forms, bytes with a mask of known components in m_colour and float
 * levels in m_levels, and edits it through sliders, spin boxes, a wheel and palettes. An edit
 * changes a level and recomputes the other colour space; updateColour() then rounds the levels
 * into m_colour and emits, and refresh() writes the levels back to the widgets named by a bit
 * mask. setColour() and setColours() run the other way, from bytes to levels. Mode actions choose
 * which widgets are visible, and the handler for them is the place where the view changes. The
 * dialog wraps a picker and mirrors its colour.
 */
#include "tarnix_widgets/colour_picker.h"

#include "tarnix_core/util/colour.h"
#include "tarnix_widgets/colour_palette.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/rgb_colour.h"

#include <QAction>
#include <QActionGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks a level as unknown. It lies outside the 0 to 1 range, so it can't be mistaken for a real
// level, but it must be tested with pickerKnown() before rounding, since converting an infinite
// value to int is undefined.
constexpr float pickerUndefined = std::numeric_limits<float>::infinity();

bool pickerKnown(float level) { return !std::isinf(level); }

// Nearest byte, halves upward: the product in single precision, the half in double.
int pickerLevelToByte(float level)
{
    // A level of 0.5 gives 127.5 and so byte 128. A level made by dividing a byte by 255 comes
    // back as the same byte, which lets colours pass through the levels unchanged.
    const float product = level * 255.0f;
    return std::clamp(int(double(product) + 0.5), 0, 255);
}

int pickerHueToSpin(float hue)
{
    // The modulo folds a full turn back to 0, because the spin box stops at 359: hue 0.999 gives
    // 359.64, rounds to 360 and shows as 0.
    const float product = hue * 360.0f;
    return std::max(0, int(double(product) + 0.5)) % 360;
}

} // namespace

ColourSpinBox::ColourSpinBox(ColourSlider::Component component, QWidget *parent)
    : QSpinBox(parent), m_component(component)
{
    // Hue is an angle, so stepping up from 359 continues at 0; the other components stop at their
    // ends.
    if (component == ColourSlider::Hue) {
        setRange(0, 359);
        setWrapping(true);
    } else {
        setRange(0, 255);
    }
    // Typed text is reported when editing finishes, not at each keystroke; arrow steps are
    // reported by stepBy().
    connect(this, &QSpinBox::editingFinished, this, &ColourSpinBox::emitColour);
}

// Shows a value set by the program, without reporting it as a user edit.
void ColourSpinBox::showValue(int value)
{
    // The former blocking state is put back at the end, so a caller that has already blocked this
    // box finds it still blocked.
    const bool blocked = blockSignals(true);
    setValue(value);
    // setValue leaves a cleared text empty when the value is unchanged.
    lineEdit()->setText(textFromValue(value));
    // Remembering the shown value keeps a later editingFinished, such as one from a mere loss of
    // focus, from being taken for a change.
    m_lastValue = value;
    blockSignals(blocked);
}

void ColourSpinBox::stepBy(int steps)
{
    // The base class applies the range and wrapping first, so a step up at 255 leaves the value
    // alone and emitColour() stays silent.
    QSpinBox::stepBy(steps);
    if (steps != 0)
        emitColour();
}

// Blanks the box for an unknown level. The number inside QSpinBox survives this, so m_lastValue
// goes to -1, which is outside both ranges and makes any value entered next count as new, even the
// old one.
void ColourSpinBox::clear()
{
    QSpinBox::clear();
    m_lastValue = -1;
}

void ColourSpinBox::emitColour()
{
    // A box left blank must report nothing, because value() would still return a number that the
    // user didn't enter.
    if (m_lastValue == -1 && lineEdit()->text().isEmpty())
        return;
    const int v = value();
    if (v == m_lastValue)
        return;
    m_lastValue = v;
    emit colourChanged(m_component, v);
}

ColourLabel::ColourLabel(QWidget *parent) : QFrame(parent)
{
    Tarnix::registerRgbDataMetaType();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void ColourLabel::setColour(RGBData colour)
{
    // Equal colours return early, which spares a repaint on each refresh() that leaves the colour
    // as it was.
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void ColourLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inner = contentsRect();
    // A colour with unknown components can't be shown faithfully, so the bare pattern stands for
    // it.
    if (!m_colour.isComplete()) {
        painter.fillRect(inner, m_checkerboard);
        return;
    }
    // The pattern has to go down before the colour, or it would cover it.
    if (m_colour.alpha < 255)
        painter.fillRect(inner, m_checkerboard);
    painter.fillRect(inner, Tarnix::rgbDataColour(m_colour));
}

void ColourLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Releasing the button outside the label cancels the click, and an incomplete colour is not
    // sent to listeners.
    if (rect().contains(event->pos()) && m_colour.isComplete())
        emit clicked(m_colour);
}

// Replaces the marked colours and announces it even if the list is the same as before.
void MultipleHSOverlay::setColours(const std::vector<RGBData> &colours)
{
    m_colours = colours;
    emit changed();
}

void MultipleHSOverlay::clear()
{
    // The picker calls this on each colour change, so an empty overlay stays quiet instead of
    // causing needless changed() signals.
    if (m_colours.empty())
        return;
    m_colours.clear();
    emit changed();
}

void MultipleHSOverlay::paint(QPainter *painter, HSPicker *picker)
{
    // The painter belongs to the caller, so its pen and brush are restored after the loop.
    painter->save();
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    for (const RGBData &colour : m_colours) {
        // Unknown components have no place on the wheel.
        if (!colour.hasRgb())
            continue;
        // Red, green and blue are enough to place a marker; a colour whose alpha or temperature is
        // unknown still gets one.
        float h, s, v;
        Tarnix::rgbToHsvF(colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, h, s, v);
        const QPoint p = picker->positionFor(h, s);
        // The box begins 4 pixels before the point and is 9 wide, which puts the point in the
        // middle: x 50 gives a box from 46 to 54.
        painter->drawEllipse(p.x() - 4, p.y() - 4, 9, 9);
    }
    painter->restore();
}

// Builds all widgets first, then sets the starting colour and enters the first mode, because both
// steps touch widgets made throughout the constructor.
ColourPicker::ColourPicker(QWidget *parent) : QWidget(parent)
{
    Tarnix::registerRgbDataMetaType();
    m_levels.fill(pickerUndefined);

    ColourPaletteModel *model = ColourPaletteModel::instance();
    // These signals come after the model has changed, so checkPalettes() reads the new row count.
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColourPicker::checkPalettes);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ColourPicker::checkPalettes);
    connect(model, &QAbstractItemModel::modelReset, this, &ColourPicker::checkPalettes);
    m_hasPalettes = model->rowCount() > 0;

    const QGradientStops temperatureStops{{0.0, QColor(255, 128, 0)}, {0.5, Qt::white}, {1.0, QColor(0, 128, 255)}};

    struct Row
    {
        const char *text;
        const char *disambiguation;
        ColourSlider::Component component;
        int gridRow;
        const char *sliderName;
        const char *spinName;
    };
    // The position in this table is the level index used for m_labels, m_sliders, m_spinBoxes and
    // m_levels, so the order must stay red, green, blue, hue, saturation, intensity, temperature,
    // alpha. Grid rows 3 and 7 are left out to separate the groups. The texts are only marked for
    // translation here; tr() looks them up in the loop below.
    static const Row rows[LevelCount] = {
        {QT_TRANSLATE_NOOP("ColourPicker", "R"), "Red abbreviation", ColourSlider::Red, 0, "redSlider", "redSpinBox"},
        {QT_TRANSLATE_NOOP("ColourPicker", "G"), "Green abbreviation", ColourSlider::Green, 1, "greenSlider", "greenSpinBox"},
        {QT_TRANSLATE_NOOP("ColourPicker", "B"), "Blue abbreviation", ColourSlider::Blue, 2, "blueSlider", "blueSpinBox"},
        {QT_TRANSLATE_NOOP("ColourPicker", "H"), "Hue abbreviation", ColourSlider::Hue, 4, "hueSlider", "hueSpinBox"},
        {QT_TRANSLATE_NOOP("ColourPicker", "S"), "Saturation abbreviation", ColourSlider::Saturation, 5, "saturationSlider", "saturationSpinBox"},
        {QT_TRANSLATE_NOOP("ColourPicker", "I"), "Intensity abbreviation", ColourSlider::Intensity, 6, "intensitySlider", "intensitySpinBox"},
        {QT_TRANSLATE_NOOP("ColourPicker", "T"), "Temperature abbreviation", ColourSlider::Temperature, 8, "temperatureslider", "temperatureSpinBox"},
        {QT_TRANSLATE_NOOP("ColourPicker", "A"), "Alpha abbreviation", ColourSlider::Alpha, 9, "alphaSlider", "alphaSpinBox"},
    };

    // Created without a parent; the stacked widget takes ownership when the page is added to it.
    m_slidersPage = new QWidget;
    auto *grid = new QGridLayout(m_slidersPage);
    grid->setContentsMargins(0, 0, 0, 0);
    // levelChanged is overloaded, so the two-argument form that handleLevelChange() accepts has to
    // be picked explicitly.
    const auto levelSignal = QOverload<ColourSlider::Component, float>::of(&ColourSlider::levelChanged);
    for (int i = 0; i < LevelCount; ++i) {
        const Row &row = rows[i];
        auto *label = new QLabel(tr(row.text, row.disambiguation));
        label->setAlignment(Qt::AlignCenter);
        auto *slider = new ColourSlider(row.component, Qt::Horizontal);
        slider->setObjectName(QLatin1String(row.sliderName));
        auto *spin = new ColourSpinBox(row.component);
        spin->setObjectName(QLatin1String(row.spinName));
        connect(slider, levelSignal, this, &ColourPicker::handleLevelChange);
        connect(spin, &ColourSpinBox::colourChanged, this, &ColourPicker::handleSpinBox);
        grid->addWidget(label, row.gridRow, 0);
        grid->addWidget(slider, row.gridRow, 1);
        grid->addWidget(spin, row.gridRow, 2);
        m_labels[size_t(i)] = label;
        m_sliders[size_t(i)] = slider;
        m_spinBoxes[size_t(i)] = spin;
    }
    // The spare height goes to row 10, which holds no controls of its own, so rows 0 to 9 stay
    // packed at the top. The wheel and the vertical sliders span all 11 rows.
    grid->setRowStretch(10, 1);
    m_sliders[LTemperature]->setGradient(temperatureStops);

    m_wheel = new HSPicker;
    m_wheel->setObjectName(QStringLiteral("hsPicker"));
    connect(m_wheel, &HSPicker::colourSelectInProgress, this, &ColourPicker::handleColourPicker);
    m_overlay = new MultipleHSOverlay(this);
    m_wheel->addOverlay(m_overlay);
    m_vIntensity = new ColourSlider(ColourSlider::Intensity, Qt::Vertical);
    m_vIntensity->setObjectName(QStringLiteral("intensityVerticalSlider"));
    m_vTemperature = new ColourSlider(ColourSlider::Temperature, Qt::Vertical);
    m_vTemperature->setObjectName(QStringLiteral("temperatureVerticalSlider"));
    m_vTemperature->setGradient(temperatureStops);
    m_vAlpha = new ColourSlider(ColourSlider::Alpha, Qt::Vertical);
    m_vAlpha->setObjectName(QStringLiteral("alphaVerticalSlider"));
    for (ColourSlider *slider : {m_vIntensity, m_vTemperature, m_vAlpha})
        connect(slider, levelSignal, this, &ColourPicker::handleLevelChange);
    grid->addWidget(m_wheel, 0, 3, 11, 1);
    grid->addWidget(m_vIntensity, 0, 4, 11, 1);
    grid->addWidget(m_vTemperature, 0, 5, 11, 1);
    grid->addWidget(m_vAlpha, 0, 6, 11, 1);

    m_modeGroup = new QActionGroup(this);
    m_modeGroup->setExclusive(true);
    auto makeMode = [this](const char *name, const QString &text, const char *icon, int number) {
        auto *action = new QAction(QIcon(QStringLiteral("tarnix:/tarnix_widgets/icons/colour_picker/") + QLatin1String(icon)),
                                   text, this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        // onModeActionTriggered() reads this number back to learn which mode was asked for, so the
        // numbers here and the branches there must agree.
        action->setData(number);
        m_modeGroup->addAction(action);
        return action;
    };
    m_hsAction = makeMode("hsAction", tr("HSI"), "hs_picker.svg", 0);
    m_rgbAction = makeMode("rgbAction", tr("RGB"), "rgb_sliders.svg", 1);
    m_cmyAction = makeMode("cmyAction", tr("CMY"), "cmy_sliders.svg", 2);
    m_paletteAction = makeMode("paletteAction", tr("Palette"), "palettes.svg", 3);
    connect(m_modeGroup, &QActionGroup::triggered, this, &ColourPicker::onModeActionTriggered);

    m_pickerButton = new QToolButton;
    m_pickerButton->setObjectName(QStringLiteral("pickerButton"));
    m_pickerButton->setDefaultAction(m_hsAction);
    m_slidersButton = new QToolButton;
    m_slidersButton->setObjectName(QStringLiteral("slidersButton"));
    m_slidersButton->setDefaultAction(m_rgbAction);
    auto *slidersMenu = new QMenu(m_slidersButton);
    slidersMenu->addAction(m_rgbAction);
    slidersMenu->addAction(m_cmyAction);
    m_slidersButton->setMenu(slidersMenu);
    // A click on the button runs its default action, while the arrow opens the menu.
    // setColourModel() swaps the default action, so the button offers the model in use.
    m_slidersButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_palettesButton = new QToolButton;
    m_palettesButton->setObjectName(QStringLiteral("palettesButton"));
    m_palettesButton->setDefaultAction(m_paletteAction);
    m_palettesButton->setVisible(m_hasPalettes);

    m_saveAction = new QAction(tr("Save"), this);
    m_saveAction->setObjectName(QStringLiteral("saveAction"));
    m_saveAction->setToolTip(tr("Save to palette"));
    m_saveAction->setEnabled(false);
    connect(m_saveAction, &QAction::triggered, this, &ColourPicker::saveColourToPalette);
    m_saveButton = new QToolButton;
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setDefaultAction(m_saveAction);
    m_saveButton->setVisible(false);
    m_editAction = new QAction(tr("Edit"), this);
    m_editAction->setObjectName(QStringLiteral("editAction"));
    m_editAction->setToolTip(tr("Edit palette"));
    m_editAction->setCheckable(true);
    connect(m_editAction, &QAction::toggled, this, &ColourPicker::setPaletteEditEnabled);
    m_editButton = new QToolButton;
    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_editButton->setDefaultAction(m_editAction);
    m_editButton->setVisible(false);

    m_preview = new ColourLabel;
    m_preview->setObjectName(QStringLiteral("previewLabel"));
    const int previewSide = int(dpiScaled(40));
    m_preview->setFixedSize(previewSide, previewSide);

    m_library = new ColourPaletteLibraryWidget;
    connect(m_library, &ColourPaletteLibraryWidget::colourSelected, this, &ColourPicker::handlePalette);
    m_stack = new QStackedWidget;
    m_stack->addWidget(m_slidersPage);
    m_stack->addWidget(m_library);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(m_pickerButton);
    column->addWidget(m_slidersButton);
    column->addWidget(m_palettesButton);
    column->addStretch();
    column->addWidget(m_saveButton);
    column->addWidget(m_editButton);
    column->addWidget(m_preview);
    auto *box = new QHBoxLayout(this);
    box->setSpacing(4);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_stack, 1);
    box->addLayout(column);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);

    // Hides the controls of options that are off; from here on, visibility follows the options and
    // the current view.
    applyOptionVisibility();
    setColour(RGBData{0, 0, 0, 255, 128, RGBData::All});
    // Enters the first mode along the same path as a user's click, so that the check mark, the
    // page and m_view agree.
    m_hsAction->trigger();
}

// Selects the widgets that depend on red, green, blue, hue, saturation and intensity, which all
// move together. Temperature and alpha are taken out because a change of colour doesn't affect
// them.
quint32 ColourPicker::colourTargets()
{
    quint32 all = 0xFFu | 0xFF00u | TWheel | TVIntensity;
    all &= ~(sliderBit(LTemperature) | sliderBit(LAlpha) | spinBit(LTemperature) | spinBit(LAlpha));
    return all;
}

// Adds temperature and alpha widgets only while their option is on; setOption() refreshes them
// when they come into view.
quint32 ColourPicker::optionTargets() const
{
    quint32 targets = 0;
    if (m_options & ShowTemperature)
        targets |= sliderBit(LTemperature) | spinBit(LTemperature) | TVTemperature;
    if (m_options & ShowAlpha)
        targets |= sliderBit(LAlpha) | spinBit(LAlpha) | TVAlpha;
    return targets;
}

// Finds the bit of a widget so that handleLevelChange() can leave the sender out of the refresh.
// Null or an unrelated object gives 0, which leaves nothing out.
quint32 ColourPicker::targetOf(QObject *widget) const
{
    if (!widget)
        return 0;
    for (int i = 0; i < LevelCount; ++i) {
        if (widget == m_sliders[size_t(i)])
            return sliderBit(i);
        if (widget == m_spinBoxes[size_t(i)])
            return spinBit(i);
    }
    if (widget == m_vIntensity)
        return TVIntensity;
    if (widget == m_vTemperature)
        return TVTemperature;
    if (widget == m_vAlpha)
        return TVAlpha;
    if (widget == m_wheel)
        return TWheel;
    return 0;
}

void ColourPicker::checkPalettes()
{
    m_hasPalettes = ColourPaletteModel::instance()->rowCount() > 0;
    m_palettesButton->setVisible(m_hasPalettes);
    m_saveButton->setVisible(m_hasPalettes && m_view != Palette);
    // A hidden picker keeps its palette view for now and showEvent() moves it to the wheel, so
    // palettes that vanish and return while it is hidden don't cost the user the view.
    if (isVisible() && !m_hasPalettes && m_view == Palette)
        m_hsAction->trigger();
}

void ColourPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_hasPalettes && m_view == Palette)
        m_hsAction->trigger();
}

void ColourPicker::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Unchecking emits toggled, which reaches setPaletteEditEnabled(), so the picker doesn't
    // reappear with its palettes still in edit mode.
    m_editAction->setChecked(false);
}

// Combines the options with the view: horizontal sliders belong to Sliders and vertical ones to
// HueSaturation, while labels and spin boxes serve both. It reads m_view, so it must run after the
// view has been changed.
void ColourPicker::applyOptionVisibility()
{
    const bool alpha = m_options & ShowAlpha, temperature = m_options & ShowTemperature;
    m_labels[LAlpha]->setVisible(alpha);
    m_spinBoxes[LAlpha]->setVisible(alpha);
    m_sliders[LAlpha]->setVisible(alpha && m_view == Sliders);
    m_vAlpha->setVisible(alpha && m_view == HueSaturation);
    m_labels[LTemperature]->setVisible(temperature);
    m_spinBoxes[LTemperature]->setVisible(temperature);
    m_sliders[LTemperature]->setVisible(temperature && m_view == Sliders);
    m_vTemperature->setVisible(temperature && m_view == HueSaturation);
}

void ColourPicker::onModeActionTriggered(QAction *action)
{
    // A null action becomes -1, which the range check below refuses.
    const int number = action ? action->data().toInt() : -1;
    // setChecked() doesn't emit triggered, so putting the check mark back can't re-enter this
    // handler.
    auto restoreCheck = [this] {
        for (QAction *a : m_modeGroup->actions())
            if (a->data().toInt() == m_mode)
                a->setChecked(true);
    };
    // Besides ignoring a repeated choice, this ends the nested call that setColourModel() makes
    // when it triggers the slider action.
    if (number == m_mode)
        return;
    if (number < 0 || number > 3 || (number == 3 && !m_hasPalettes)) {
        // The group has already checked the refused action.
        restoreCheck();
        return;
    }
    // RGB and CMY are two modes of one view, so comparing views keeps viewChanged silent when
    // switching between them.
    const int oldView = m_view;
    // Must be stored before setColourModel() is called. From RGB to CMY, m_mode becomes 2,
    // setColourModel() triggers the CMY action, and the nested call finds 2 equal to 2 and
    // returns.
    m_mode = number;
    if (number == 0) {
        // Only the horizontal sliders go; the labels and spin boxes stay beside the wheel.
        for (ColourSlider *slider : m_sliders)
            slider->setVisible(false);
        m_wheel->setVisible(true);
        m_vIntensity->setVisible(true);
        m_view = HueSaturation;
    } else if (number == 1 || number == 2) {
        m_wheel->setVisible(false);
        m_vIntensity->setVisible(false);
        for (int i = LRed; i <= LIntensity; ++i)
            m_sliders[size_t(i)]->setVisible(true);
        m_view = Sliders;
        setColourModel(number == 1 ? Rgb : Cmy);
    }
    // The wheel and both slider modes share one page, and leaving the palettes also ends edit
    // mode.
    if (number <= 2) {
        m_editAction->setChecked(false);
        m_editButton->setVisible(false);
        m_saveButton->setVisible(m_hasPalettes);
        m_stack->setCurrentWidget(m_slidersPage);
    } else {
        m_editButton->setVisible(true);
        m_saveButton->setVisible(false);
        m_stack->setCurrentWidget(m_library);
        m_view = Palette;
    }
    // Runs after each branch has settled m_view, on which the visibility of the alpha and
    // temperature sliders depends.
    applyOptionVisibility();
    if (m_view != oldView)
        emit viewChanged(View(m_view));
}

// Triggers the matching action instead of changing m_view directly, so the mode handler does all
// the work. Sliders returns to the colour model last used, and a request for Palette is ignored
// while there are no palettes.
void ColourPicker::setView(ColourPicker::View view)
{
    if (view == m_view)
        return;
    switch (view) {
    case HueSaturation: m_hsAction->trigger(); break;
    case Sliders: (m_colourModel == Rgb ? m_rgbAction : m_cmyAction)->trigger(); break;
    case Palette:
        if (m_hasPalettes)
            m_paletteAction->trigger();
        break;
    }
}

// Turns a level into the number its spin box shows; the level must be known. In CMY the first
// three are complements: red 0.2 shows as 51 in RGB and as 204 in CMY.
int ColourPicker::spinValue(int level) const
{
    const float value = m_levels[size_t(level)];
    if (level == LHue)
        return pickerHueToSpin(value);
    if (level <= LBlue && m_colourModel == Cmy)
        return pickerLevelToByte(1.0f - value);
    return pickerLevelToByte(value);
}

void ColourPicker::setColourModel(ColourPicker::ColourModel model)
{
    if (model == m_colourModel)
        return;
    // Set before the loop because spinValue() reads it, and before the trigger below so that the
    // nested setColourModel() call returns at once.
    m_colourModel = model;
    static const ColourSlider::Component rgb[] = {ColourSlider::Red, ColourSlider::Green, ColourSlider::Blue};
    static const ColourSlider::Component cmy[] = {ColourSlider::Cyan, ColourSlider::Magenta, ColourSlider::Yellow};
    const QString texts[] = {model == Rgb ? tr("R", "Red abbreviation") : tr("C", "Cyan abbreviation"),
                             model == Rgb ? tr("G", "Green abbreviation") : tr("M", "Magenta abbreviation"),
                             model == Rgb ? tr("B", "Blue abbreviation") : tr("Y", "Yellow abbreviation")};
    for (int i = LRed; i <= LBlue; ++i) {
        ColourSlider *slider = m_sliders[size_t(i)];
        ColourSpinBox *spin = m_spinBoxes[size_t(i)];
        // Relabelling the controls isn't an edit, so their signals are held back and can't reach
        // the level handlers.
        const bool sliderBlocked = slider->blockSignals(true), spinBlocked = spin->blockSignals(true);
        m_labels[size_t(i)]->setText(texts[i]);
        // Only the slider changes its component. The spin box keeps reporting red, green or blue,
        // and handleSpinBox() inverts the value in CMY.
        slider->setComponent(model == Rgb ? rgb[i] : cmy[i]);
        const float level = m_levels[size_t(i)];
        if (pickerKnown(level)) {
            // m_levels holds red, green and blue in both models, so switching never alters the
            // colour: red 1.0 is merely shown as cyan 0.
            slider->setLevel(model == Rgb ? level : 1.0f - level);
            spin->showValue(spinValue(i));
        } else {
            slider->clearLevel();
            spin->clear();
        }
        slider->blockSignals(sliderBlocked);
        spin->blockSignals(spinBlocked);
    }
    QAction *sliderAction = model == Rgb ? m_rgbAction : m_cmyAction;
    m_slidersButton->setDefaultAction(sliderAction);
    // Moves the check mark and m_mode to the other slider action. In the other views the new model
    // only changes the button, ready for the next visit.
    if (m_view == Sliders)
        sliderAction->trigger();
    emit colourModelChanged(model);
}

// Derives hue, saturation and intensity from red, green and blue. If one of those is unknown, the
// three results keep what they held, so a caller that wants them unknown must clear them first.
void ColourPicker::recomputeHsi()
{
    if (pickerKnown(m_levels[LRed]) && pickerKnown(m_levels[LGreen]) && pickerKnown(m_levels[LBlue]))
        Tarnix::rgbToHsvF(m_levels[LRed], m_levels[LGreen], m_levels[LBlue], m_levels[LHue], m_levels[LSaturation],
                          m_levels[LIntensity]);
}

// Makes no check for unknown levels, so callers must give hue, saturation and intensity real
// values first.
void ColourPicker::recomputeRgb()
{
    Tarnix::hsvToRgbF(m_levels[LHue], m_levels[LSaturation], m_levels[LIntensity], m_levels[LRed], m_levels[LGreen],
                      m_levels[LBlue]);
}

void ColourPicker::levelsFromColour(const RGBData &colour)
{
    const quint8 bytes[] = {colour.red, colour.green, colour.blue};
    // Mask bits 0, 1 and 2 stand for red, green and blue, in the order of the levels. A component
    // without its bit becomes unknown, whatever its byte holds.
    for (int i = LRed; i <= LBlue; ++i)
        m_levels[size_t(i)] = colour.mask & (1 << i) ? bytes[i] / 255.0f : pickerUndefined;
    m_levels[LAlpha] = colour.mask & RGBData::Alpha ? colour.alpha / 255.0f : pickerUndefined;
    m_levels[LTemperature] = colour.mask & RGBData::Temperature ? colour.temperature / 255.0f : pickerUndefined;
    // Cleared first because recomputeHsi() does nothing for a partly known colour, and values from
    // the previous colour would otherwise remain.
    m_levels[LHue] = m_levels[LSaturation] = m_levels[LIntensity] = pickerUndefined;
    recomputeHsi();
}

void ColourPicker::handleLevelChange(ColourSlider::Component component, float level)
{
    // Valid only while the slot runs from a signal. The slider being moved is left out of the
    // targets so that it isn't written to during its own change.
    const quint32 sender = targetOf(QObject::sender());
    quint32 targets = colourTargets() & ~sender;
    switch (component) {
    case ColourSlider::Red:
    case ColourSlider::Green:
    case ColourSlider::Blue:
        m_levels[size_t(component)] = level;
        recomputeHsi();
        break;
    case ColourSlider::Cyan:
    case ColourSlider::Magenta:
    case ColourSlider::Yellow:
        // The offset from Cyan gives the matching level and the value is inverted: yellow 0.25
        // becomes blue 0.75.
        m_levels[size_t(component - ColourSlider::Cyan)] = 1.0f - level;
        recomputeHsi();
        break;
    case ColourSlider::Hue:
        // With no hue so far, a saturation of 0 would keep the colour grey and an intensity of 0
        // would keep it black, so both are raised to 1 to let the chosen hue show.
        if (!pickerKnown(m_levels[LHue])) {
            if (m_levels[LSaturation] == 0.0f)
                m_levels[LSaturation] = 1.0f;
            if (m_levels[LIntensity] == 0.0f)
                m_levels[LIntensity] = 1.0f;
        }
        m_levels[LHue] = level;
        if (!pickerKnown(m_levels[LSaturation]))
            m_levels[LSaturation] = 0.0f;
        if (!pickerKnown(m_levels[LIntensity]))
            m_levels[LIntensity] = 1.0f;
        recomputeRgb();
        targets = colourTargets() & ~sliderBit(LHue);
        break;
    case ColourSlider::Saturation:
        m_levels[LSaturation] = level;
        // The conversion needs all three values, so unknown partners get defaults: hue 0 and full
        // intensity, since at intensity 0 a change of saturation would stay invisible.
        if (!pickerKnown(m_levels[LHue]))
            m_levels[LHue] = 0.0f;
        if (!pickerKnown(m_levels[LIntensity]))
            m_levels[LIntensity] = 1.0f;
        recomputeRgb();
        break;
    case ColourSlider::Intensity:
        m_levels[LIntensity] = level;
        if (!pickerKnown(m_levels[LHue]))
            m_levels[LHue] = 0.0f;
        // With saturation 0 the result is a grey, so no tint is made up for a colour whose
        // saturation was unknown.
        if (!pickerKnown(m_levels[LSaturation]))
            m_levels[LSaturation] = 0.0f;
        recomputeRgb();
        break;
    case ColourSlider::Alpha:
        m_levels[LAlpha] = level;
        // Alpha leaves the other levels alone, so only its own controls need the new value: moving
        // the vertical slider updates the horizontal one and the spin box.
        targets = (spinBit(LAlpha) | sliderBit(LAlpha) | TVAlpha) & ~sender;
        break;
    case ColourSlider::Temperature:
        m_levels[LTemperature] = level;
        targets = (spinBit(LTemperature) | sliderBit(LTemperature) | TVTemperature) & ~sender;
        break;
    }
    // Comes before refresh(), which reads m_colour for the wheel, the preview and the save action.
    // Listeners to colourChanged therefore run while the widgets still show the old levels.
    updateColour();
    refresh(targets);
}

void ColourPicker::handleSpinBox(ColourSlider::Component component, int value)
{
    quint32 targets = colourTargets();
    switch (component) {
    case ColourSlider::Red:
    case ColourSlider::Green:
    case ColourSlider::Blue:
        // Levels are stored as red, green and blue, so in CMY an entry of 55 for cyan becomes red
        // 200/255.
        m_levels[size_t(component)] = (m_colourModel == Cmy ? 255 - value : value) / 255.0f;
        recomputeHsi();
        break;
    case ColourSlider::Hue:
    case ColourSlider::Saturation:
    case ColourSlider::Intensity:
        // Hue is entered in degrees and the others as bytes, so 180 becomes 0.5 for hue. The level
        // just entered is known by now, so the defaults below fill only the other two.
        m_levels[size_t(component)] = value / (component == ColourSlider::Hue ? 360.0f : 255.0f);
        if (!pickerKnown(m_levels[LHue]))
            m_levels[LHue] = 0.0f;
        if (!pickerKnown(m_levels[LSaturation]))
            m_levels[LSaturation] = 0.0f;
        if (!pickerKnown(m_levels[LIntensity]))
            m_levels[LIntensity] = 1.0f;
        recomputeRgb();
        break;
    case ColourSlider::Alpha:
        m_levels[LAlpha] = value / 255.0f;
        targets = sliderBit(LAlpha) | TVAlpha;
        break;
    case ColourSlider::Temperature:
        m_levels[LTemperature] = value / 255.0f;
        targets = sliderBit(LTemperature) | TVTemperature;
        break;
    default:
        return;
    }
    // Red to Intensity serve directly as level indices; alpha and temperature are mapped by name.
    const int level = component == ColourSlider::Alpha ? LAlpha
                      : component == ColourSlider::Temperature ? LTemperature
                                                               : int(component);
    updateColour();
    // The edited box already shows its value and is left out, whereas the sliders for the same
    // level are updated.
    refresh(targets & ~spinBit(level));
}

// Takes the wheel's hue in degrees and saturation as a byte, and combines them with an intensity
// the wheel doesn't supply.
void ColourPicker::handleColourPicker(int hue, int saturation)
{
    quint32 targets = colourTargets();
    const bool rgbKnown = pickerKnown(m_levels[LRed]) && pickerKnown(m_levels[LGreen]) && pickerKnown(m_levels[LBlue]);
    // A known intensity other than 0 is kept and its controls are left alone. Black or a partly
    // unknown colour gets full intensity instead, because at intensity 0 any point on the wheel
    // would give black.
    if (rgbKnown && m_levels[LIntensity] != 0.0f && pickerKnown(m_levels[LIntensity])) {
        targets &= ~(sliderBit(LIntensity) | spinBit(LIntensity) | TVIntensity);
    } else {
        m_levels[LIntensity] = 1.0f;
    }
    // A hue of 90 and a saturation of 255 become 0.25 and 1.0; values out of range are clamped
    // before the division.
    m_levels[LHue] = std::clamp(hue, 0, 360) / 360.0f;
    m_levels[LSaturation] = std::clamp(saturation, 0, 255) / 255.0f;
    recomputeRgb();
    updateColour();
    refresh(targets);
}

void ColourPicker::handlePalette(RGBData colour) { setColour(colour); }

// Rounds the levels into m_colour and emits colourChanged if a byte or the mask differs.
void ColourPicker::updateColour()
{
    // Starts from the current colour, so components whose level is unknown keep their byte and
    // mask bit.
    RGBData next = m_colour;
    quint8 *bytes[] = {&next.red, &next.green, &next.blue};
    for (int i = LRed; i <= LBlue; ++i) {
        if (pickerKnown(m_levels[size_t(i)])) {
            *bytes[i] = quint8(pickerLevelToByte(m_levels[size_t(i)]));
            next.mask |= quint8(1 << i);
        }
    }
    if (m_options & ShowAlpha) {
        if (pickerKnown(m_levels[LAlpha])) {
            next.alpha = quint8(pickerLevelToByte(m_levels[LAlpha]));
            next.mask |= RGBData::Alpha;
        }
    } else {
        // With the option off, alpha is fixed at opaque and counts as known, so a colour can be
        // complete without an alpha control.
        next.alpha = 255;
        next.mask |= RGBData::Alpha;
    }
    if (m_options & ShowTemperature) {
        if (pickerKnown(m_levels[LTemperature])) {
            next.temperature = quint8(pickerLevelToByte(m_levels[LTemperature]));
            next.mask |= RGBData::Temperature;
        }
    } else {
        next.temperature = 128;
        next.mask |= RGBData::Temperature;
    }
    // Levels are finer than bytes: moving from 0.500 to 0.501 gives 128 both times, and listeners
    // hear nothing.
    if (next == m_colour)
        return;
    m_colour = next;
    // The markers stand for several differing colours, and an edit has just replaced them with a
    // single one.
    m_overlay->clear();
    emit colourChanged(m_colour);
}

// Writes the levels to the widgets named in targets and clears those whose level is unknown. The
// base colour, the preview and the save action at the end are updated whatever the targets are.
void ColourPicker::refresh(quint32 targets)
{
    for (int i = 0; i < LevelCount; ++i) {
        const float level = m_levels[size_t(i)];
        const bool inverted = i <= LBlue && m_colourModel == Cmy;
        if (targets & sliderBit(i)) {
            ColourSlider *slider = m_sliders[size_t(i)];
            if (pickerKnown(level))
                slider->setLevel(inverted ? 1.0f - level : level);
            else
                slider->clearLevel();
        }
        if (targets & spinBit(i)) {
            ColourSpinBox *spin = m_spinBoxes[size_t(i)];
            // showValue() blocks signals by itself, but clear() doesn't, so the block has to cover
            // both branches.
            const bool blocked = spin->blockSignals(true);
            if (pickerKnown(level))
                spin->showValue(spinValue(i));
            else
                spin->clear();
            spin->blockSignals(blocked);
        }
    }
    const std::pair<ColourSlider *, int> verticals[] = {
        {m_vIntensity, LIntensity}, {m_vTemperature, LTemperature}, {m_vAlpha, LAlpha}};
    // Must keep the order of the pairs above, since k indexes both arrays.
    const quint32 verticalBits[] = {TVIntensity, TVTemperature, TVAlpha};
    for (int k = 0; k < 3; ++k) {
        if (!(targets & verticalBits[k]))
            continue;
        const float level = m_levels[size_t(verticals[k].second)];
        if (pickerKnown(level))
            verticals[k].first->setLevel(level);
        else
            verticals[k].first->clearLevel();
    }
    if (targets & TWheel) {
        // A point on the wheel needs full red, green and blue as well as hue and saturation;
        // otherwise the selection is removed.
        if (m_colour.hasRgb() && pickerKnown(m_levels[LHue]) && pickerKnown(m_levels[LSaturation]))
            m_wheel->setHueSaturation(int(m_levels[LHue] * 360.0f), int(m_levels[LSaturation] * 255.0f));
        else
            m_wheel->clearSelection();
    }

    const QColor base = Tarnix::rgbDataColour(m_colour);
    // These sliders receive the whole colour even if their level hasn't moved. The temperature
    // sliders are skipped, as they have a fixed gradient from the constructor.
    for (int i = LRed; i <= LIntensity; ++i)
        m_sliders[size_t(i)]->setColour(base);
    m_vIntensity->setColour(base);
    m_sliders[LAlpha]->setColour(base);
    m_vAlpha->setColour(base);
    m_preview->setColour(m_colour);
    m_saveAction->setEnabled(m_colour.isComplete());
}

// Replaces the whole colour, including components marked unknown. The widgets are refreshed before
// colourChanged is emitted, so listeners find them up to date.
void ColourPicker::setColour(RGBData colour)
{
    const RGBData old = m_colour;
    m_colour = colour;
    const quint32 targets = colourTargets() | optionTargets();
    // Forced before levelsFromColour(), so that the alpha level becomes 1.0 as well and the later
    // comparison sees the opaque colour.
    if (!(m_options & ShowAlpha)) {
        m_colour.alpha = 255;
        m_colour.mask |= RGBData::Alpha;
    }
    levelsFromColour(m_colour);
    refresh(targets);
    m_overlay->clear();
    if (m_colour != old)
        emit colourChanged(m_colour);
}

// Shows several colours at once: a level stays known only where the colours agree on it. An empty
// list leaves all levels unknown. Unlike setColour(), this emits no colourChanged.
void ColourPicker::setColours(std::vector<RGBData> colours)
{
    m_colour = RGBData();
    m_levels.fill(pickerUndefined);
    bool first = true;
    for (const RGBData &colour : colours) {
        // One incomplete colour makes the comparison pointless, so all levels return to unknown
        // and the loop ends.
        if (!colour.isComplete()) {
            m_colour = RGBData();
            m_levels.fill(pickerUndefined);
            break;
        }
        // The first colour supplies the levels that the later ones are compared with.
        if (first) {
            levelsFromColour(colour);
            m_colour = colour;
            first = false;
            continue;
        }
        if (colour != m_colour)
            m_colour = RGBData();
        float h, s, v;
        // Uses the same divisions and conversion as levelsFromColour(), so equal colours give
        // exactly equal floats and the plain comparison below is sufficient.
        Tarnix::rgbToHsvF(colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, h, s, v);
        const float theirs[LevelCount] = {colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, h, s, v,
                                          colour.temperature / 255.0f, colour.alpha / 255.0f};
        // Levels are compared one by one: for 255,0,0 and 255,128,0, red, blue, saturation and
        // intensity stay known, while green and hue become unknown.
        for (int i = 0; i < LevelCount; ++i)
            if (m_levels[size_t(i)] != theirs[i])
                m_levels[size_t(i)] = pickerUndefined;
    }
    if (!(m_options & ShowAlpha) && m_colour.isComplete())
        m_colour.alpha = 255;

    quint32 targets = colourTargets() | optionTargets();
    // If the colours are all equal, one selection on the wheel is enough; otherwise each gets a
    // marker and the wheel shows no selection of its own.
    if (m_colour.isComplete()) {
        m_overlay->clear();
    } else {
        m_overlay->setColours(colours);
        m_wheel->clearSelection();
        targets &= ~TWheel;
    }
    refresh(targets);
}

void ColourPicker::setOption(ColourPicker::Option option, bool on)
{
    const quint32 before = m_options;
    if (on)
        m_options |= option;
    else
        m_options &= ~quint32(option);
    // Setting an option to the state it already has ends here, without a refresh or a signal.
    if (m_options == before)
        return;
    applyOptionVisibility();
    const quint32 targets = option == ShowAlpha ? sliderBit(LAlpha) | spinBit(LAlpha) | TVAlpha
                                                : sliderBit(LTemperature) | spinBit(LTemperature) | TVTemperature;
    // Switching an option off forces its component to the fixed value in updateColour(), which
    // emits colourChanged if that alters the colour.
    if (!on)
        updateColour();
    // Widgets coming into view show the current level, not a stale one.
    refresh(targets);
}

void ColourPicker::saveColourToPalette()
{
    if (!m_colour.isComplete())
        return;
    m_library->saveColour(m_colour);
    // The label and its animation are built at the first save and then reused; both have parents,
    // so Qt deletes them with the picker.
    if (!m_saveAnimation) {
        m_flyingLabel = new ColourLabel(this);
        // The label flies over the buttons, and mouse events must still reach them.
        m_flyingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_flyingLabel->hide();
        m_saveAnimation = new QPropertyAnimation(m_flyingLabel, "geometry", this);
        m_saveAnimation->setDuration(400);
        m_saveAnimation->setEasingCurve(QEasingCurve::OutQuint);
        connect(m_saveAnimation, &QPropertyAnimation::finished, m_flyingLabel, &QWidget::hide);
    }
    // A second save within the 400 ms restarts the flight from the preview.
    m_saveAnimation->stop();
    m_flyingLabel->setColour(m_colour);
    // The preview, the palettes button and the flying label are all direct children of the picker,
    // so their geometries share one coordinate system.
    m_saveAnimation->setStartValue(m_preview->geometry());
    m_saveAnimation->setEndValue(m_palettesButton->geometry());
    // After an earlier flight the label still lies over the palettes button, so it is moved back
    // before it is shown.
    m_flyingLabel->setGeometry(m_preview->geometry());
    m_flyingLabel->raise();
    m_flyingLabel->show();
    m_saveAnimation->start();
}

void ColourPicker::setPaletteEditEnabled(bool on) { m_library->setEditEnabled(on); }

ColourPickerDialog::ColourPickerDialog(QWidget *parent) : QDialog(parent)
{
    m_picker = new ColourPicker(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ColourPickerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picker);
    layout->addWidget(buttons);
    // The picker emitted its starting colour inside its own constructor, before the connection
    // below existed, so the value is fetched here.
    m_colour = m_picker->colour();
    connect(m_picker, &ColourPicker::colourChanged, this, &ColourPickerDialog::onColourChanged);
}

void ColourPickerDialog::setColour(RGBData colour)
{
    // Stored first, because the picker may adjust the colour, for example to full alpha, and
    // onColourChanged() then overwrites this with the adjusted one.
    m_colour = colour;
    m_picker->setColour(colour);
}

void ColourPickerDialog::setColours(std::vector<RGBData> colours)
{
    // The picker emits nothing from setColours(), so this default value stays until its next
    // colourChanged.
    m_colour = RGBData();
    m_picker->setColours(std::move(colours));
}

// Passes edits on as they happen, so listeners can follow the colour while the dialog is still
// open.
void ColourPickerDialog::onColourChanged(RGBData colour)
{
    m_colour = colour;
    emit colourChanged(colour);
}

void ColourPickerDialog::onSwatchColourSelected(RGBData colour) { setColour(colour); }

void ColourPickerDialog::accept() { QDialog::accept(); }
