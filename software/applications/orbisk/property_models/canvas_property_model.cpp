#include "orbisk/property_models/canvas_property_model.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/layout_commands.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/shell/lumek_length_strategy.h"

#include "lx_gui/operations/space_content_bounds.h"
#include "lx_objects/layout.h"
#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QAction>
#include <QCoreApplication>
#include <QSignalBlocker>

namespace {

QString canvasTr(const char *text) { return QCoreApplication::translate("AbstractPropertyModel", text); }

} // namespace

Tarnix::LengthUnit lengthUnitOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Tarnix::LengthUnit>())
        return value.value<Tarnix::LengthUnit>();
    bool ok = false;
    const uint converted = value.toUInt(&ok);
    return ok ? Tarnix::LengthUnit(quint16(converted)) : Tarnix::UnitNone;
}

CanvasPropertyModel::CanvasPropertyModel(QObject *parent) : AbstractPropertyModel(parent)
{
    qRegisterMetaType<Tarnix::LengthUnit>("Tarnix::LengthUnit");
    m_fitAction = new QAction(this);
    m_fitAction->setVisible(false);
    connect(m_fitAction, &QAction::triggered, this, [this] { fitToBackground(); });
    CanvasPropertyModel::retranslateActions();
}

CanvasPropertyModel::~CanvasPropertyModel() = default;

QVariant CanvasPropertyModel::value(int32_t id) const
{
    switch (id) {
    case Units: return QVariant::fromValue(m_units);
    case Width: return m_size.width();
    case Height: return m_size.height();
    case Size: return m_size;
    case BackgroundColour: return m_backgroundColour;
    case ShowGrid: return m_showGrid;
    case GridColour: return m_gridColour;
    case GridSpacing: return m_gridSpacing;
    case GridSubdivisions: return m_gridSubdivisions;
    default: return QVariant();
    }
}

bool CanvasPropertyModel::setValue(int32_t id, const QVariant &value)
{
    switch (id) {
    case Units: return setUnits(lengthUnitOf(value));
    case Width: return setWidth(int(value.toUInt()));
    case Height: return setHeight(int(value.toUInt()));
    case Size: return setSize(value.toSize());
    case BackgroundColour: return setBackgroundColour(value.toUInt());
    case ShowGrid: return setShowGrid(value.toBool());
    case GridColour: return setGridColour(value.toUInt());
    case GridSpacing: return setGridSpacing(value.toUInt());
    case GridSubdivisions: return setGridSubdivisions(value.toUInt());
    default: return false;
    }
}

AbstractPropertyModel::Flags CanvasPropertyModel::flags(int32_t id) const
{
    const Flags both = Flags(Enabled | Visible);
    if (id == GridColour || id == GridSpacing || id == GridSubdivisions)
        return m_showGrid ? both : Flags(Enabled);
    return both;
}

QAction *CanvasPropertyModel::action(int32_t id) const
{
    return id == FitToBackgroundAction ? m_fitAction : nullptr;
}

std::vector<int32_t> CanvasPropertyModel::properties() const { return {0, 1, 2, 3, 4, 5, 6, 7, 8}; }

void CanvasPropertyModel::retranslateActions()
{
    setActionTexts(m_fitAction, canvasTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Fit to background")),
                   canvasTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Resize the canvas to fit background")));
}

bool CanvasPropertyModel::storeUnits(Tarnix::LengthUnit units)
{
    if (units == m_units)
        return false;
    m_units = units;
    for (int id : {Units, Width, Height, GridSpacing})
        emitValueChanged(id);
    if (const auto strategy = lengthStrategy())
        strategy->setUnit(int(units));
    return true;
}

bool CanvasPropertyModel::storeSize(const QSize &size)
{
    if (size == m_size)
        return false;
    m_size = size;
    return true;
}

bool CanvasPropertyModel::storeBackgroundColour(unsigned int argb)
{
    if (argb == m_backgroundColour)
        return false;
    m_backgroundColour = argb;
    emitValueChanged(BackgroundColour);
    return true;
}

bool CanvasPropertyModel::storeShowGrid(bool show)
{
    if (show == m_showGrid)
        return false;
    m_showGrid = show;
    emitValueChanged(ShowGrid);
    for (int id : {GridColour, GridSpacing, GridSubdivisions})
        emitFlagsChanged(id);
    return true;
}

bool CanvasPropertyModel::storeGridColour(unsigned int argb)
{
    if (argb == m_gridColour)
        return false;
    m_gridColour = argb;
    emitValueChanged(GridColour);
    return true;
}

bool CanvasPropertyModel::storeGridSpacing(unsigned int spacing)
{
    if (spacing == m_gridSpacing)
        return false;
    m_gridSpacing = spacing;
    emitValueChanged(GridSpacing);
    return true;
}

bool CanvasPropertyModel::storeGridSubdivisions(unsigned int subdivisions)
{
    if (subdivisions == m_gridSubdivisions)
        return false;
    m_gridSubdivisions = subdivisions;
    emitValueChanged(GridSubdivisions);
    return true;
}

bool CanvasPropertyModel::setUnits(Tarnix::LengthUnit units) { return storeUnits(units); }

bool CanvasPropertyModel::setWidth(int width)
{
    if (!storeSize(QSize(width, m_size.height())))
        return false;
    emitValueChanged(Width);
    emitValueChanged(Size);
    return true;
}

bool CanvasPropertyModel::setHeight(int height)
{
    if (!storeSize(QSize(m_size.width(), height)))
        return false;
    emitValueChanged(Height);
    emitValueChanged(Size);
    return true;
}

bool CanvasPropertyModel::setSize(const QSize &size)
{
    if (!storeSize(size))
        return false;
    for (int id : {Width, Height, Size})
        emitValueChanged(id);
    return true;
}

bool CanvasPropertyModel::setBackgroundColour(unsigned int argb) { return storeBackgroundColour(argb); }
bool CanvasPropertyModel::setShowGrid(bool show) { return storeShowGrid(show); }
bool CanvasPropertyModel::setGridColour(unsigned int argb) { return storeGridColour(argb); }
bool CanvasPropertyModel::setGridSpacing(unsigned int spacing) { return storeGridSpacing(spacing); }
bool CanvasPropertyModel::setGridSubdivisions(unsigned int subdivisions)
{
    return storeGridSubdivisions(subdivisions);
}

// --- The project's canvas.

ProjectCanvasPropertyModel::ProjectCanvasPropertyModel(LumekAppEngine *engine, QObject *parent)
    : CanvasPropertyModel(parent), m_engine(engine)
{
    m_showGridAction = new QAction(this);
    m_showGridAction->setCheckable(true);
    connect(m_showGridAction, &QAction::toggled, this, [this](bool on) { setShowGrid(on); });
    ProjectCanvasPropertyModel::retranslateActions();
}

ProjectCanvasPropertyModel::~ProjectCanvasPropertyModel() = default;

QAction *ProjectCanvasPropertyModel::action(int32_t id) const
{
    return id == ShowGridAction ? m_showGridAction : CanvasPropertyModel::action(id);
}

void ProjectCanvasPropertyModel::retranslateActions()
{
    setActionTexts(m_showGridAction, canvasTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Show grid")),
                   canvasTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Toggle grid lines on the canvas")));
    CanvasPropertyModel::retranslateActions();
}

std::shared_ptr<Tarnix::LengthStrategy> ProjectCanvasPropertyModel::lengthStrategy() const
{
    return m_engine ? std::shared_ptr<Tarnix::LengthStrategy>(m_engine->sharedLengthStrategy()) : nullptr;
}

bool ProjectCanvasPropertyModel::push(std::unique_ptr<ArchiveCommand> command)
{
    LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr;
    return undo && undo->push(std::move(command));
}

bool ProjectCanvasPropertyModel::setUnits(Tarnix::LengthUnit units)
{
    if (!m_layout)
        return false;
    using UnitCommand = SetPropertyCommand<ProjectProperties, quint16, quint16>;
    return push(std::make_unique<UnitCommand>(
        QCoreApplication::translate("QObject", "Set Units"), std::vector<Archive::ObjectId>{ProjectProperties::OBJECT_ID},
        quint16(units), &ProjectProperties::setLengthUnit, [](const ProjectProperties &p) { return p.lengthUnit; }));
}

namespace {

AbstractSetLayoutSizeCommand::SizeAdjuster extentHook(const ProjectCanvasPropertyModel *model)
{
    return [model](Archive::ObjectId layout, QSize &size) { model->contentExtent(layout, size); };
}

} // namespace

bool ProjectCanvasPropertyModel::setWidth(int width)
{
    return m_layout && push(std::make_unique<SetLayoutWidthCommand>(m_layout->objectId(), width, extentHook(this)));
}

bool ProjectCanvasPropertyModel::setHeight(int height)
{
    return m_layout && push(std::make_unique<SetLayoutHeightCommand>(m_layout->objectId(), height, extentHook(this)));
}

bool ProjectCanvasPropertyModel::setSize(const QSize &size)
{
    // The project's canvas changes with the shown size, as one undo step.
    return m_layout && push(std::make_unique<SetLayoutSizeCommand>(m_layout->objectId(), size, extentHook(this)));
}

bool ProjectCanvasPropertyModel::setBackgroundColour(unsigned int argb)
{
    return m_layout && push(makeSetLayoutBackgroundColourCommand(m_layout->objectId(), argb));
}

bool ProjectCanvasPropertyModel::setShowGrid(bool show)
{
    return m_layout && push(makeSetLayoutGridVisibilityCommand(m_layout->objectId(), show));
}

bool ProjectCanvasPropertyModel::setGridColour(unsigned int argb)
{
    return m_layout && push(makeSetLayoutGridColourCommand(m_layout->objectId(), argb));
}

bool ProjectCanvasPropertyModel::setGridSpacing(unsigned int spacing)
{
    return m_layout && push(makeSetLayoutGridSpacingCommand(m_layout->objectId(), spacing));
}

bool ProjectCanvasPropertyModel::setGridSubdivisions(unsigned int subdivisions)
{
    return m_layout && push(makeSetLayoutGridSubdivisionsCommand(m_layout->objectId(), subdivisions));
}

bool ProjectCanvasPropertyModel::fitToBackground()
{
    return m_layout && push(std::make_unique<SetLayoutToBackgroundSizeCommand>(m_layout->objectId(), extentHook(this)));
}

void ProjectCanvasPropertyModel::refreshIcons() { m_showGridAction->setIcon(themeIcon(QStringLiteral("show_grid"))); }

void ProjectCanvasPropertyModel::refresh()
{
    const uint32_t db = 0;
    m_layout = Archive::getObject<Layout>(0, db);
    const Archive::ObjectPtr<ProjectProperties> properties(Archive::getObject(0, ProjectProperties::OBJECT_ID, db));
    refreshUnits(properties.get());
    readLayout();
}

void ProjectCanvasPropertyModel::refreshLayout()
{
    m_layout = Archive::getObject<Layout>(0, 0);
    readLayout();
}

void ProjectCanvasPropertyModel::refreshUnits(const ProjectProperties *properties)
{
    if (properties)
        storeUnits(Tarnix::LengthUnit(properties->lengthUnit));
}

void ProjectCanvasPropertyModel::releaseLayout() { m_layout = Archive::ObjectPtr<Layout>(); }

void ProjectCanvasPropertyModel::readLayout()
{
    if (!m_layout)
        return;
    const LayoutProperties &canvas = m_layout->canvas;
    if (canvas.size != value(Size).toSize()) {
        storeSize(canvas.size);
        for (int id : {Width, Height, Size})
            emitValueChanged(id);
    }
    storeBackgroundColour(canvas.canvasColour);
    storeShowGrid(canvas.showGrid);
    storeGridColour(canvas.gridColour);
    storeGridSpacing(canvas.gridSpacing);
    storeGridSubdivisions(canvas.gridSubdivisions);
    fitAction()->setVisible(!canvas.backgroundElements.isEmpty());
    const QSignalBlocker blocker(m_showGridAction);
    m_showGridAction->setChecked(canvas.showGrid);
}

void ProjectCanvasPropertyModel::contentExtent(Archive::ObjectId layout, QSize &size) const
{
    const uint32_t db = 0;
    const auto held = Archive::getLatestObject<Layout>(layout, db);
    if (!held || held->spaceId == 0xFFFFFFFF)
        return;
    size = VastelOperations::canvasSizeForContent(size, held->spaceId, db);
}

bool takeCanvasSize(QSize &held)
{
    const auto layout = Archive::getObject<Layout>(0, 0);
    const QSize size = layout ? layout->canvas.size : QSize();
    if (size == held)
        return false;
    held = size;
    return true;
}
