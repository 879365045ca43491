#include "orbisk/shell/widgets/painter_widget.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/media_clip_commands.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/shell/panel_placeholders.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/fixture_library_widget.h"
#include "orbisk/widgets/scene/scene_library_widget.h"
#include "orbisk/widgets/station_library_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "tarnix_core/tarnix_app/file_dialogs.h"
#include "tarnix_core/tarnix_app/state_action.h"
#include "tarnix_core/util/product_constants.h"

#include "tarnix_widgets/popover_widget.h"
#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QAction>
#include <QFileDialog>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString painterTr(const char *text) { return QCoreApplication::translate("PainterWidget", text); }

QBoxLayout *bareBox(QBoxLayout::Direction direction, QWidget *parent = nullptr)
{
    auto *box = new QBoxLayout(direction, parent);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

const struct
{
    const char *text;
    const char *description;
    const char *icon;
} actionTexts[PainterWidget::ActionCount] = {
    {QT_TRANSLATE_NOOP("PainterWidget", "Fixtures"), QT_TRANSLATE_NOOP("PainterWidget", "Add fixtures to the canvas or project"), "fixtures"},
    {QT_TRANSLATE_NOOP("PainterWidget", "Stations"), QT_TRANSLATE_NOOP("PainterWidget", "Add stations to the canvas"), "stations"},
    {QT_TRANSLATE_NOOP("PainterWidget", "Scenes"), QT_TRANSLATE_NOOP("PainterWidget", "Add scenes to the canvas"), "scenes"},
    {QT_TRANSLATE_NOOP("PainterWidget", "Space"), QT_TRANSLATE_NOOP("PainterWidget", "Define spaces on the canvas"), "spaces"},
    {QT_TRANSLATE_NOOP("PainterWidget", "Media"), QT_TRANSLATE_NOOP("PainterWidget", "Import media to use as a preset"), "media"},
    {QT_TRANSLATE_NOOP("PainterWidget", "Back"), nullptr, nullptr},
};

// The style's left arrow at 18 pixels, in the widget's palette and pixel
// ratio.
QIcon backArrow(const QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap(QSize(18, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(widget);
    option.rect = QRect(0, 0, 18, 18);
    option.state |= QStyle::State_Enabled;
    widget->style()->drawPrimitive(QStyle::PE_IndicatorArrowLeft, &option, &painter, widget);
    painter.end();
    return QIcon(pixmap);
}

DialogLocation mediaLocation()
{
    DialogLocation location;
    location.key = QStringLiteral("File/LastMedia");
    return location;
}

} // namespace

PainterWidget::PainterWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), GuiFeatureListener(engine->guiFeaturesManager()),
      m_engine(engine), m_stack(new Tarnix::ShrinkWrappedStackedWidget(this))
{
    setObjectName(QStringLiteral("pPainterWidget"));
    LumekStateMachine *machine = engine->stateMachine();
    for (int id = 0; id < ActionCount; ++id) {
        if (id == SpaceAction) {
            auto *space = new StateAction(machine->state(QStringLiteral("SpacePainter")), this);
            space->setEventTypes(ActivateSpacePainterType::eventType(), DeactivateSpacePainterType::eventType());
            connect(space, &StateAction::aboutToPostEvent, this,
                    [engine] { engine->contextManager()->setContext(SpaceContext); });
            m_actions[id] = space;
        } else {
            m_actions[id] = new QAction(this);
        }
    }
    connect(m_actions[FixturesAction], &QAction::triggered, this, [this] { m_stack->setCurrentIndex(FixtureLibraryPage); });
    connect(m_actions[StationsAction], &QAction::triggered, this, [this] { m_stack->setCurrentIndex(StationLibraryPage); });
    connect(m_actions[ScenesAction], &QAction::triggered, this, [this] { m_stack->setCurrentIndex(SceneLibraryPage); });
    connect(m_actions[MediaAction], &QAction::triggered, this, &PainterWidget::importMedia);
    connect(m_actions[BackAction], &QAction::triggered, this, &PainterWidget::showButtonsPage);

    // The pages hug the page on show horizontally, not vertically.
    m_stack->setFullSizeDirections(2);
    auto *buttons = new QWidget(m_stack);
    buttons->setObjectName(QStringLiteral("painterButtonsPage"));
    QBoxLayout *column = bareBox(QBoxLayout::TopToBottom, buttons);
    const char *const names[] = {"fixturePainterButton", "stationPainterButton", "scenePainterButton",
                                 "spacePainterButton", "mediaPainterButton"};
    for (int id = FixturesAction; id <= MediaAction; ++id) {
        auto *button = new CardButton(buttons);
        button->setObjectName(QString::fromLatin1(names[id]));
        button->setDefaultAction(m_actions[id]);
        button->cardStyle.layout = CardStyle::CompactRow;
        button->cardStyle.flags = id <= ScenesAction ? (CardStyle::ShowIcon | CardStyle::ShowChevron) : CardStyle::ShowIcon;
        column->addWidget(button);
        m_buttons[id] = button;
    }
    column->addStretch();
    m_stack->addWidget(buttons);
    m_fixtureLibrary = new FixtureLibraryWidget(engine);
    m_stack->addWidget(libraryPage(QStringLiteral("fixtureLibraryWidget"), QStringLiteral("FixtureLibraryWidget"), true,
                                   m_fixtureLibrary));
    m_stationLibrary = new StationLibraryWidget(engine);
    m_stack->addWidget(libraryPage(QStringLiteral("StationLibraryWidget"), QStringLiteral("StationLibraryWidget"), false,
                                   m_stationLibrary));
    m_stack->addWidget(libraryPage(QStringLiteral("sceneLibraryWidget"), QStringLiteral("SceneLibraryWidget"), false,
                                   new SceneLibraryWidget(engine)));
    m_stack->setCurrentIndex(ButtonsPage);
    // Every page change leaves a painter on the canvas; posted only, the
    // machine runs it in its own time.
    connect(m_stack, &QStackedWidget::currentChanged, this,
            [machine] { machine->postEvent(new ExitPainterEvent); });
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_stack);

    updateIcons();
    connect(engine->contextManager(), &LumekContextManager::contextChanged, this,
            [this](LumekContext context) { onContextChanged(int(context)); });
    watchFeature(41, true);
    watchFeature(7, true);
    retranslateUi();
}

PainterWidget::~PainterWidget() = default;

QWidget *PainterWidget::libraryPage(const QString &libraryName, const QString &libraryClass, bool withHelper,
                                    QWidget *library)
{
    auto *page = new QWidget(m_stack);
    QBoxLayout *layout = bareBox(QBoxLayout::TopToBottom, page);
    auto *back = new CardButton(page);
    back->setDefaultAction(m_actions[BackAction]);
    back->cardStyle.layout = CardStyle::CompactRow;
    back->cardStyle.flags = CardStyle::ShowIcon;
    back->setIconSize(QSize(18, 18));
    if (withHelper) {
        QBoxLayout *row = bareBox(QBoxLayout::LeftToRight);
        row->addWidget(back, 1);
        auto *helper = new QToolButton(page);
        const int icon = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
        helper->setIconSize(QSize(icon, icon));
        helper->setDefaultAction(m_engine->helperLaunchActions()->action(1));
        row->addWidget(helper);
        layout->addLayout(row);
    } else {
        layout->addWidget(back, 1);
    }
    if (library) {
        library->setParent(page);
        layout->addWidget(library, 1);
    } else {
        // A library that cannot be made holds its place under its name.
        layout->addWidget(new PanelPlaceholder(libraryName, libraryClass, page), 1);
    }
    return page;
}

PainterWidget::Page PainterWidget::currentPage() const { return Page(m_stack->currentIndex()); }

QString PainterWidget::mediaFilter()
{
    return painterTr("Media files") + QStringLiteral(" (") + mediaFilePatterns().join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

void PainterWidget::showButtonsPage() { m_stack->setCurrentIndex(ButtonsPage); }

void PainterWidget::scrollLibrariesToTop()
{
    m_fixtureLibrary->scrollToTop();
    m_stationLibrary->scrollToTop();
}

void PainterWidget::onContextChanged(int context)
{
    int page = -1;
    switch (context) {
    case FixtureContext: page = FixtureLibraryPage; break;
    case StationContext: page = StationLibraryPage; break;
    case SceneContext: page = SceneLibraryPage; break;
    default: break;
    }
    if (page != int(currentPage()))
        showButtonsPage();
}

void PainterWidget::importMedia()
{
    PopoverWidget::closePopovers(nullptr);
    // The patterns are lower case; desktop dialogs match them with case,
    // Qt's own without, so "CLIP.MP4" is offered too.
    const QStringList files =
        chooseOpenFiles(this, mediaLocation(), QString(), painterTr("Import Media"), mediaFilter(), QString(),
                        QFileDialog::DontUseNativeDialog);
    if (files.isEmpty())
        return;
    m_engine->undoManager()->push(std::make_unique<ImportMediaClipCommand>(m_engine, files));
}

void PainterWidget::retranslateUi()
{
    for (int id = 0; id < ActionCount; ++id) {
        const auto &texts = actionTexts[id];
        setActionTexts(m_actions[id], painterTr(texts.text), texts.description ? painterTr(texts.description) : QString());
    }
}

void PainterWidget::updateIcons()
{
    for (int id = 0; id < BackAction; ++id)
        m_actions[id]->setIcon(themeIcon(QString::fromLatin1(actionTexts[id].icon)));
    m_actions[BackAction]->setIcon(backArrow(this));
}

void PainterWidget::featuresChanged()
{
    const struct
    {
        ActionId id;
        int feature;
    } gated[] = {{StationsAction, 41}, {MediaAction, 7}};
    // A card follows its action's visibility; a hidden action alone would
    // only grey it.
    for (const auto &entry : gated) {
        const bool on = featureAvailable(entry.feature);
        m_actions[entry.id]->setVisible(on);
        m_buttons[entry.id]->setVisible(on);
    }
    showButtonsPage();
}

bool PainterWidget::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange) {
        updateIcons();
        return true;
    }
    return TranslatableWidget<QWidget, Ui::NoForm>::event(event);
}
