/*
 * Turns model roles into card decoration and mouse events on scene cards into scene starts. The
 * base delegate applies the accent and frame colours; the scene delegate runs it first, then adds
 * the state pattern and the play button. Whether that button appears follows a flag kept in step
 * with a state of the engine's state machine. A press on it goes from editorEvent through the
 * button dispatcher to actionPressed and startScene.
 */
#include "orbisk/shell/browser_item_delegates.h"

#include "orbisk/models/card_button_events.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lumek_style/lumek_style.h"

#include "lx_engine/playback/playback_api.h"

#include <QAbstractState>
#include <QMouseEvent>

BrowserItemDelegate::BrowserItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    cardTemplate().layout = CardStyle::CompactRow;
    cardTemplate().flags = CardStyle::ShowAccent;
}

void BrowserItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    if (m_colourRole >= 0) {
        const QVariant colour = index.data(m_colourRole);
        // A text value can convert to QColor and still be no valid colour, so both checks are
        // needed before the card's accent is replaced.
        if (colour.canConvert<QColor>() && colour.value<QColor>().isValid())
            card.accentColour = colour.value<QColor>();
    }
    if (m_highlightRole >= 0 && index.data(m_highlightRole).toBool()) {
        const LumekStyle::Palette &palette = card.style ? card.style->palette() : LumekStyle::installedPalette();
        card.frameColour = palette.colour(LumekStyle::Positive);
    }
}

SceneBrowserItemDelegate::SceneBrowserItemDelegate(LumekAppEngine *engine, QObject *parent)
    : BrowserItemDelegate(parent), m_engine(engine)
{
    LumekStateMachine *machine = m_engine ? m_engine->stateMachine() : nullptr;
    QAbstractState *simulation = machine ? machine->state(QStringLiteral("ProjectSimulationActive")) : nullptr;
    // Without an engine, a machine or this state, the flag stays false and no card gets a play
    // button.
    if (!simulation)
        return;
    // The state may already be active, in which case entered would not fire now, so the flag is
    // read before the signals take over.
    m_simulationActive = simulation->active();
    connect(simulation, &QAbstractState::entered, this, [this] { m_simulationActive = true; });
    connect(simulation, &QAbstractState::exited, this, [this] { m_simulationActive = false; });
}

void SceneBrowserItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    BrowserItemDelegate::initCardStyle(card, index);
    const QBrush state = LumekStyle::sceneStateBrush(index.data(SceneStateRole).toInt(), card.devicePixelRatio);
    if (state.style() != Qt::NoBrush) {
        card.patternBrush = state;
        // Or-ing keeps the flags already on the card, such as the accent strip.
        card.flags |= CardStyle::ShowPattern;
    }
    if (m_simulationActive)
        card.buttons.append(CardStyle::Button{PlayButton, m_playIcon, QStyle::State_Enabled});
}

bool SceneBrowserItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick &&
        event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseMove)
        return false;
    // An event the dispatcher gives no answer for counts as unhandled.
    return dispatchCardButtonEvent(event, cardLayout(option, index), [&](qint32 id, bool released) {
               return released ? actionReleased(id, index) : actionPressed(id, index);
           }).value_or(false);
}

// The id can be ignored because initCardStyle appends just one button; the scene starts on the
// press, not the release.
bool SceneBrowserItemDelegate::actionPressed(int, const QModelIndex &index)
{
    startScene(index);
    return true;
}

void SceneBrowserItemDelegate::startScene(const QModelIndex &index)
{
    PlaybackAPI::startScene(index.data(257).toUInt(), DefaultFade, PlaybackAPI::currentTime());
}
