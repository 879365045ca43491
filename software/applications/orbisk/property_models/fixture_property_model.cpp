/*
 * Presents the selected fixtures and their instances on the plan as one set of properties, and
 * turns edits and menu actions into undoable commands. refresh() reads the selection into cells
 * that tell "none", "one common value" and "several values" apart, signals the differences and
 * then enables or disables the actions. value() and flags() answer from those cached cells and do
 * not read the archive. setValue(), offsetValue() and trigger() do not write to the cells: they
 * push commands, and the page catches up when onObjectsChanged() or onSelectionChanged() leads to
 * the next refresh.
 */
#include "orbisk/property_models/fixture_property_model.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_commands.h"
#include "orbisk/commands/fixture_geometry_commands.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/fixture_placement_commands.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/widgets/plan/cached_space_frames.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_core/tarnix_app/renumber_objects_command.h"
#include "tarnix_core/tarnix_app/set_property_command.h"
#include "tarnix_core/tarnix_app/state_action.h"

#include <QAbstractState>
#include <QAction>
#include <QCoreApplication>

#include <limits>
#include <map>
#include <optional>

namespace {

// Marks a fixture that is in no space. It is also used when no usage record could be read, so both
// cases look the same to the code below.
constexpr quint32 NoSpace = 0xFFFFFFFFu;
// Upper bound for instance ids when refreshFixtures() counts a fixture's instances: 3999 still
// counts, 4000 ends the count.
constexpr uint32_t InstanceBits = 4000;

// The context must stay the same as in the QT_TRANSLATE_NOOP entries of actionTexts, or the lookup
// finds no translation and returns the source text.
QString modelTr(const char *text)
{
    return QCoreApplication::translate("AbstractPropertyModel", text);
}

quint32 fixtureNumber(const Fixture &fixture)
{
    return fixture.userObjectId().number();
}

// Changes the number on a copy of the whole id and writes the copy back, so whatever else the id
// holds is kept. Like fixtureNumber(), it is handed to RenumberObjectsCommand as a function
// pointer.
void setFixtureNumber(Fixture &fixture, quint32 number)
{
    UserObjectId id = fixture.userObjectId();
    id.setNumber(number);
    fixture.setUserObjectId(id);
}

// A fixture's user number: refused when another fixture holds the number;
// the numbering record follows every run.
class SetFixtureNumberCommand : public RenumberObjectsCommand<Fixture>
{
public:
    SetFixtureNumberCommand(Archive::ObjectId fixture, quint32 number, const QString &text)
        : RenumberObjectsCommand<Fixture>(text, {{fixture, number}}, &fixtureNumber, &setFixtureNumber)
    {
    }
    bool canExecute() override
    {
        // The base class's own conditions come first; then one taken number is enough to refuse
        // the whole command. The entry's own id goes along with the question, so the record can
        // tell the asking fixture from another holder.
        if (!RenumberObjectsCommand<Fixture>::canExecute())
            return false;
        for (const Entry &entry : entries()) {
            if (!UsageTracker::isUserNumberFree(Fixture::ARRAY_ID, entry.number, entry.id, 0))
                return false;
        }
        return true;
    }

protected:
    void renumbered(Fixture &fixture, quint32 from, quint32 to) override
    {
        // The old number is given back before the new one is claimed, both in the name of the same
        // fixture. The claim is also told whether the command is still in its New state, which
        // separates a first run from later ones.
        UsageTracker::releaseUserNumber(Fixture::ARRAY_ID, from, fixture.objectId(), 0);
        UsageTracker::claimUserNumber(Fixture::ARRAY_ID, to, state() == New, fixture.objectId(), 0);
    }
};

// description and icon may be null: retranslateActions() then sets an empty description, and
// reloadIcons() leaves the action without an icon. text is needed in each row.
struct ActionText
{
    const char *text;
    const char *description;
    const char *icon;
};

// Indexed directly by action id, so the rows must stand in the order of the action enum. A row
// added or moved on one side alone would give the later actions the wrong text and icon.
const ActionText actionTexts[FixturePropertyModel::ActionCount] = {
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Delete"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Delete the selected fixtures"), "delete"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Clone"), nullptr, nullptr},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Combine"), nullptr, nullptr},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Align left"), nullptr, "align_left"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Align center (horizontally)"), nullptr, "align_h_center"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Align right"), nullptr, "align_right"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Align top"), nullptr, "align_top"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Align center (vertically)"), nullptr, "align_v_center"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Align bottom"), nullptr, "align_bottom"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Align with this horizontally"), nullptr, nullptr},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Align with this vertically"), nullptr, nullptr},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Distribute horizontally"), nullptr, "distribute_horizontally"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Distribute vertically"), nullptr, "distribute_vertically"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Reflect horizontally"), nullptr, "reflect_horizontally"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Reflect vertically"), nullptr, "reflect_vertically"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Remove from canvas"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Remove the selected fixtures from the canvas"), nullptr},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Edit fixture order..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Apply an order to fixtures for playback of effects"),
     "edit_fixture_order"},
    {QT_TRANSLATE_NOOP("AbstractPropertyModel", "Unpatch"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Remove the selected fixtures from the patch"), nullptr},
};

} // namespace

// A set bit's position is the object id, so bits 2 and 7 give the ids 2 and 7, in ascending order.
// The result is a copy that no longer depends on the selection.
std::vector<Archive::ObjectId> objectIdsOf(const bitvector &bits)
{
    std::vector<Archive::ObjectId> ids;
    for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
        ids.push_back(Archive::ObjectId(bit));
    return ids;
}


FixturePropertyModel::FixturePropertyModel(const FixturePropertyServices &services, QObject *parent)
    : m_services(services), m_spaceFilter(std::make_unique<SpaceFilterModel>(services.transforms))
{
    setParent(parent);
    // Registers the two enum types under these names, since value() hands out curve and shape as
    // variants of exactly these types and setValue() recognises them by type id.
    qRegisterMetaType<DimmerCurveId>("DimmerCurveId");
    qRegisterMetaType<FixtureInstance::ElementShape>("ElementShape");
    if (services.spaceList)
        m_spaceFilter->setSourceModel(services.spaceList);
    // Fills a slot for each action id, which the later code relies on: it uses m_actions without
    // testing for null. The actions are children of the model, so Qt deletes them with it.
    for (int id = 0; id < ActionCount; ++id) {
        QAction *action = nullptr;
        // With a state to switch, this action drives the state itself and does not go through
        // trigger(). Without one it becomes a plain action whose trigger() call ends in the
        // default branch and does nothing.
        if (id == EditFixtureOrderAction && services.editFixtureOrderState) {
            auto *stateAction = new StateAction(services.editFixtureOrderState, this);
            stateAction->setEventTypes(services.orderEditorOnEvent, services.orderEditorOffEvent);
            action = stateAction;
        } else {
            action = new QAction(this);
            connect(action, &QAction::triggered, this, [this, id] { trigger(id); });
        }
        // Disabled until updateActions() has looked at a selection.
        action->setEnabled(false);
        m_actions[size_t(id)] = action;
    }
    // Qt does not fire the shortcuts of a disabled action. Since updateActions() ties this one to
    // the select state, Delete and Backspace remove nothing from the canvas while another state is
    // active.
    m_actions[RemoveFromCanvasAction]->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    if (services.selectState) {
        connect(services.selectState, &QAbstractState::entered, this, &FixturePropertyModel::updateActions);
        connect(services.selectState, &QAbstractState::exited, this, &FixturePropertyModel::updateActions);
    }
    // Patching and unpatching change no fixture: "Unpatch" follows the patch
    // itself, or it stays as it was for the fixtures still selected.
    connect(&PatchCache::instance(), &PatchCache::patchChanged, this, &FixturePropertyModel::updateActions);
    // A full refresh, not just updateActions(): entering or leaving this state switches the source
    // of the order numbers between the editor and the stored fixtures.
    if (services.editFixtureOrderState) {
        connect(services.editFixtureOrderState, &QAbstractState::entered, this, &FixturePropertyModel::refresh);
        connect(services.editFixtureOrderState, &QAbstractState::exited, this, &FixturePropertyModel::refresh);
    }
    // Needs the filled action array, so it comes after the loop. It sets texts only; icons appear
    // once reloadIcons() is called.
    retranslateActions();
}

FixturePropertyModel::~FixturePropertyModel() = default;

// Full level is 65536. Adding half of that before dividing rounds to the nearest percent: 21627
// gives (2162700 + 32768) / 65536 = 33. The product is taken in 64 bits because a large level
// times 100 would overflow 32.
quint32 FixturePropertyModel::percentOfLevel(quint32 level)
{
    return ((quint64(level) * 100 + 32768) / 65536) & 0xFF;
}

quint32 FixturePropertyModel::levelOfPercent(quint32 percent)
{
    // Clamped first: the low byte alone would turn 150 into a level above
    // full and 256 into 0.
    const quint32 clamped = std::min<quint32>(percent, 100);
    // Adding 50 rounds to the nearest level: 33 percent gives (2162688 + 50) / 100 = 21627, which
    // percentOfLevel() turns back into 33. At the clamped maximum of 100 the product is 6553600,
    // well within 32 bits.
    return (65536 * clamped + 50) / 100;
}

// In C++ the remainder of a negative number is negative or zero, hence the added 360 and the
// second remainder. -30 becomes 330, 750 becomes 30 and 360 becomes 0, so the result lies in 0 to
// 359.
quint16 FixturePropertyModel::wrappedAngle(qint64 degrees)
{
    return quint16(((degrees % 360) + 360) % 360);
}

// Takes the limit from the order editor, so a number typed on the page and one set in the editor
// follow the same range.
quint32 FixturePropertyModel::clampedOrder(quint32 order)
{
    return quint32(FixtureOrderEditor::limitedOrder(order));
}

const bitvector &FixturePropertyModel::fixtures() const
{
    // The function returns a reference, so the empty answer must outlive the call. Callers can
    // then count and loop without asking whether a selection manager exists.
    static const bitvector none;
    return selection() ? selection()->selection(Fixture::ARRAY_ID) : none;
}

const bitvector &FixturePropertyModel::instances() const
{
    static const bitvector none;
    return selection() ? selection()->selection(FixtureInstance::ARRAY_ID) : none;
}

// Asks the service anew on each call instead of keeping the pointer. The result is null when no
// service was given or the service has no manager, and callers have to allow for that.
LumekSelectionManager *FixturePropertyModel::selection() const
{
    return m_services.selection ? m_services.selection() : nullptr;
}

bool FixturePropertyModel::stateActive(QAbstractState *state) const
{
    return state && state->active();
}

// The space cell alone is not enough, because fixtures without a space are not added to it. With
// one fixture in space 3 and another in none, m_space still holds the single value 3; m_placed has
// seen both true and false.
bool FixturePropertyModel::aligned() const
{
    return m_placed.holds(true) && m_space.state() == PropertyCell<quint32>::One && m_space.value() != NoSpace;
}

// One refresh covers both sets, so the first change that concerns fixtures or instances ends the
// search. Changes to other kinds of object are ignored.
void FixturePropertyModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    for (const IdChangeSet *set : {&deselected, &selected}) {
        if (set->containsArray(Fixture::ARRAY_ID) || set->containsArray(FixtureInstance::ARRAY_ID)) {
            refresh();
            return;
        }
    }
}

// With no fixture or instance selected, no cell shows an object's data, so a change in the archive
// needs no rereading.
void FixturePropertyModel::onObjectsChanged()
{
    if (fixtures().any() || instances().any())
        refresh();
}

// The canvas size does not depend on the selection, so it is kept out of refresh() and announced
// only when takeCanvasSize() reports a change.
void FixturePropertyModel::onLayoutChanged()
{
    if (takeCanvasSize(m_layoutSize))
        emitValueChanged(LayoutSize);
}

// Checked before the archive is read for a selection, which may still hold ids after the project
// has closed.
bool FixturePropertyModel::projectOpen() const
{
    return Archive::currentDatabaseId() != Archive::NoId;
}

void FixturePropertyModel::refresh()
{
    // Each selected instance is read once: its plan position narrows the
    // space list, before any cell is announced, and its fields fill the
    // instance cells after the fixture cells.
    std::vector<QPointF> planPositions;
    // Reading emits no signal, so the cells can be gathered now and announced later by
    // applyInstances().
    const InstanceCells cells = readInstances(planPositions);
    // Without a project a selection names nothing that can be read.
    if (projectOpen())
        m_spaceFilter->setObjectPositions(planPositions);
    // The fixture cells are settled before the instance cells because the flags of X and Y depend
    // on m_space. updateActions() comes last, since aligned() reads m_placed and m_space.
    refreshFixtures();
    applyInstances(cells);
    updateActions();
}

// Gathers the selected fixtures into local cells first and compares them with the cached ones at
// the end. A refresh that finds nothing new therefore sends no signals, and listeners do not see a
// half-counted selection.
void FixturePropertyModel::refreshFixtures()
{
    PropertyCell<QString> type, name;
    PropertyCell<quint32> number, space, percent, order;
    PropertyCell<quint16> curve;
    PropertyCell<bool> placed;
    // Both start as true and can only be lowered by a fixture in the loop. They stay true for an
    // empty selection, where flags() hides the rows because their cells are empty.
    bool spaceEditable = true;
    bool orderEditable = true;
    // While fixture orders are being edited, the numbers come from the editor's working state
    // instead of the stored fixtures. Both the active state and the callback are needed for that.
    const bool editingOrder = stateActive(m_services.editFixtureOrderState) && m_services.editedOrder;
    // Fixtures share few models; each model is read once per refresh.
    std::map<quint32, std::optional<QString>> modelNames;
    // A page of thousands of fixtures asks the usage index of each: the
    // records are fetched once, not once per question.
    const bool open = projectOpen();
    LumekSelectionManager *manager = selection();
    const bitvector &selectedInstances = instances();
    Archive::ConstObjectPtr<UsageTracker::SpaceUsage> spaceUsage;
    Archive::ConstObjectPtr<UsageTracker::FixtureInstanceUsage> instanceUsage;
    if (open) {
        spaceUsage = UsageTracker::committedUsageRecord<UsageTracker::SpaceUsage>(0);
        instanceUsage = UsageTracker::latestUsageRecord<UsageTracker::FixtureInstanceUsage>(0);
    }
    for (const Archive::ObjectId id : objectIdsOf(open ? fixtures() : bitvector())) {
        // Between a commit and the selection's update a selected fixture or
        // its model may be gone: what cannot be read is left out.
        const auto fixture = Archive::getObject<Fixture>(id, 0);
        if (!fixture)
            continue;
        // The optional also remembers a model that could not be read, so a missing model shared by
        // 500 fixtures is looked up once, not 500 times.
        auto knownModel = modelNames.find(fixture->fixtureModelId());
        if (knownModel == modelNames.end()) {
            const auto model = Archive::getObject<FixtureModel>(fixture->fixtureModelId(), 0);
            knownModel = modelNames
                             .emplace(fixture->fixtureModelId(),
                                      model ? std::optional<QString>(model->spec.name) : std::nullopt)
                             .first;
        }
        if (knownModel->second)
            type.add(*knownModel->second);
        // A fixture without a name of its own takes part with its default display name, built from
        // its id. Two unnamed fixtures can therefore count as having different names.
        name.add(fixture->name().isEmpty() ? DisplayNames::fixtureName(qint32(id)) : fixture->name());
        number.add(fixture->userObjectId().number());
        const Archive::ObjectId fixtureSpace = spaceUsage ? UsageTracker::spaceOfFixture(*spaceUsage, id) : NoSpace;
        // A fixture without a space is left out of the space cell but recorded as false in placed;
        // aligned() depends on this split.
        if (fixtureSpace != NoSpace)
            space.add(fixtureSpace);
        placed.add(fixtureSpace != NoSpace);
        // Whether it has instances and whether all are selected, counted as
        // the selection manager counts them: within the instance array.
        bool hasInstances = false;
        bool allSelected = true;
        if (instanceUsage) {
            for (const Archive::ObjectId instance : UsageTracker::instancesOfFixture(*instanceUsage, id)) {
                // Ends the count at the first id past the bound; ids that follow it in the list
                // are not looked at.
                if (instance >= InstanceBits)
                    break;
                hasInstances = true;
                // An id beyond the end of the bit set counts as not selected, and the size is
                // compared first so that test() is not called out of range. Leaving the loop here
                // is harmless for the order, because hasInstances is already true.
                if (instance >= selectedInstances.size() || !selectedInstances.test(instance)) {
                    allSelected = false;
                    break;
                }
            }
        }
        // The space command moves the selected instances, not the fixtures. If a fixture has
        // instances 5 and 9 and only 5 is selected, a change would leave 9 behind, so the property
        // is locked. One such fixture locks it for the whole selection.
        spaceEditable = spaceEditable && fixtureSpace != NoSpace && manager && allSelected;
        percent.add(percentOfLevel(fixture->fixtureWord()));
        curve.add(fixture->dimmerCurve());
        const qint32 fixtureOrder = editingOrder ? m_services.editedOrder(id) : qint32(fixture->fixtureLastWord());
        // -1 stands for "no order". A stored word of 0xFFFFFFFF becomes -1 through the cast above
        // and is left out in the same way.
        if (fixtureOrder != -1)
            order.add(quint32(fixtureOrder));
        orderEditable = orderEditable && hasInstances;
    }

    // For properties whose flags depend on their cell as well. Type, intensity and dimmer curve
    // have constant flags, so for them the value signal is enough.
    auto both = [this](int id) {
        emitValueChanged(id);
        emitFlagsChanged(id);
    };
    if (type != m_type) {
        // The member is set before the signal goes out, here and below, because a listener will
        // usually call value() straight away and must get the new content.
        m_type = type;
        emitValueChanged(Type);
    }
    if (name != m_name) {
        m_name = name;
        both(Name);
    }
    if (number != m_number) {
        m_number = number;
        both(Number);
    }
    // Has no property of its own and so no signal; it is kept for aligned().
    m_placed = placed;
    if (space != m_space || spaceEditable != m_spaceEditable) {
        m_space = space;
        m_spaceEditable = spaceEditable;
        both(Space);
        // These rows take their flags from the space cell: the first two are hidden without a
        // space, and X and Y are locked unless there is exactly one.
        for (const int id : {int(Placement), int(Appearance), int(X), int(Y)})
            emitFlagsChanged(id);
    }
    if (percent != m_percent) {
        m_percent = percent;
        emitValueChanged(MaximumIntensity);
    }
    if (curve != m_dimmerCurve) {
        m_dimmerCurve = curve;
        emitValueChanged(DimmerCurve);
    }
    // The editable mark is stored before the signals, so flags() is right when a listener asks. If
    // only the mark changed, the value is not announced again.
    if (order != m_order) {
        m_order = order;
        m_orderEditable = orderEditable;
        both(OrderNumber);
    } else if (orderEditable != m_orderEditable) {
        m_orderEditable = orderEditable;
        emitFlagsChanged(OrderNumber);
    }
}

FixturePropertyModel::InstanceCells FixturePropertyModel::readInstances(std::vector<QPointF> &planPositions) const
{
    InstanceCells cells;
    // The limits start inside out, so the first instance sets all four of them. With no instance
    // they keep these extremes and the rectangle means nothing; the actions that use it are
    // enabled only for two or more instances.
    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    static const bitvector none;
    const bitvector &selected = projectOpen() ? instances() : none;
    planPositions.reserve(selected.count());
    for (auto bit = selected.find_first(); bit != bitvector::npos; bit = selected.find_next(bit)) {
        const auto instance = Archive::getObject<FixtureInstance>(Archive::ObjectId(bit), 0);
        if (!instance)
            continue;
        // Plan coordinates let instances from different spaces be compared. Without the transforms
        // the list stays empty, while the cells are filled as usual.
        if (m_services.transforms)
            planPositions.push_back(m_services.transforms->mapToPlan(instance->location));
        cells.shape.add(instance->shape);
        cells.x.add(instance->x());
        cells.y.add(instance->y());
        cells.width.add(instance->width);
        cells.height.add(instance->height);
        cells.angle.add(instance->angle);
        left = std::min(left, instance->x());
        right = std::max(right, instance->x());
        top = std::min(top, instance->y());
        bottom = std::max(bottom, instance->y());
    }
    // Spans the instances' positions, not their outlines: x values 10, 20 and 50 give left 10,
    // right 50 and centre 30. Instances in a row give a height of 0.
    cells.bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    return cells;
}

void FixturePropertyModel::applyInstances(const InstanceCells &cells)
{
    // Generic because the cells hold different value types. Flags are announced along with the
    // value, since a cell that becomes empty or filled also hides or shows its row.
    auto update = [this](auto &cached, const auto &fresh, int id) {
        if (fresh == cached)
            return;
        cached = fresh;
        emitValueChanged(id);
        emitFlagsChanged(id);
    };
    update(m_shape, cells.shape, Shape);
    update(m_x, cells.x, X);
    update(m_y, cells.y, Y);
    update(m_width, cells.width, Width);
    update(m_height, cells.height, Height);
    update(m_angle, cells.angle, Angle);
    // Stored without a signal: no property shows it, but the align and reflect actions in
    // trigger() take their targets from it.
    m_bounds = cells.bounds;
}

// Besides refresh(), the select state and the patch call this directly. It must therefore work
// from the cached cells and the current selection alone.
void FixturePropertyModel::updateActions()
{
    const size_t f = projectOpen() ? fixtures().count() : 0;
    const size_t i = projectOpen() ? instances().count() : 0;
    const bool inLine = aligned();
    auto enable = [this](int id, bool on) { m_actions[size_t(id)]->setEnabled(on); };
    enable(DeleteAction, f >= 1);
    enable(RemoveFromCanvasAction, stateActive(m_services.selectState) && i >= 1);
    enable(CombineAction, inLine && f >= 2 && i >= 1);
    enable(EditFixtureOrderAction, inLine);
    // The count is tested first, so the patch records are not searched when no fixture is
    // selected.
    enable(UnpatchAction, f >= 1 && PatchCache::instance().records().subsetOfFixtures(fixtures()).size() > 0);
    enable(CloneAction, i == 1);
    // Lining up or mirroring takes at least two instances. It also needs a common space, because x
    // and y of different spaces cannot be compared.
    for (const int id : {int(AlignLeftAction), int(AlignHorizontalCentreAction), int(AlignRightAction),
                         int(AlignTopAction), int(AlignVerticalCentreAction), int(AlignBottomAction),
                         int(AlignWithThisXAction), int(AlignWithThisYAction), int(ReflectHorizontallyAction),
                         int(ReflectVerticallyAction)})
        enable(id, inLine && i >= 2);
    enable(DistributeHorizontallyAction, inLine && i >= 3);
    enable(DistributeVerticallyAction, inLine && i >= 3);
}

// An invalid variant means there is no single value to show: either nothing is selected or the
// selected objects differ. flags() tells the two cases apart. Curve and shape leave as their enum
// types, not as plain numbers, and setValue() accepts them in that form.
QVariant FixturePropertyModel::value(int32_t id) const
{
    switch (id) {
    case Type: return cellValue(m_type);
    case Name: return cellValue(m_name);
    case Number: return m_number.state() == PropertyCell<quint32>::One ? QVariant(uint(m_number.value())) : QVariant();
    case Space: return m_space.state() == PropertyCell<quint32>::One ? QVariant(uint(m_space.value())) : QVariant();
    case MaximumIntensity:
        return m_percent.state() == PropertyCell<quint32>::One ? QVariant(uint(m_percent.value())) : QVariant();
    case DimmerCurve:
        return m_dimmerCurve.state() == PropertyCell<quint16>::One
                   ? QVariant::fromValue(DimmerCurveId(m_dimmerCurve.value()))
                   : QVariant();
    case Shape:
        return m_shape.state() == PropertyCell<quint8>::One
                   ? QVariant::fromValue(FixtureInstance::ElementShape(m_shape.value()))
                   : QVariant();
    case X: return cellValue(m_x);
    case Y: return cellValue(m_y);
    case Width: return m_width.state() == PropertyCell<quint16>::One ? QVariant(uint(m_width.value())) : QVariant();
    case Height: return m_height.state() == PropertyCell<quint16>::One ? QVariant(uint(m_height.value())) : QVariant();
    case Angle: return m_angle.state() == PropertyCell<quint16>::One ? QVariant(int(m_angle.value())) : QVariant();
    case OrderNumber: return m_order.state() == PropertyCell<quint32>::One ? QVariant(uint(m_order.value())) : QVariant();
    case LayoutSize: return m_layoutSize;
    default: return QVariant();
    }
}

AbstractPropertyModel::Flags FixturePropertyModel::flags(int32_t id) const
{
    const Flags shown = Enabled | Visible;
    // Takes any state type, since each PropertyCell<T> has its own, and compares with 0 for the
    // empty state. An empty cell keeps Enabled but loses Visible.
    auto hiddenWhenNone = [&](auto state) { return state == 0 ? Flags(Enabled) : shown; };
    switch (id) {
    case Placement:
    case Appearance: return hiddenWhenNone(m_space.state());
    case Name: return hiddenWhenNone(m_name.state());
    case Shape: return hiddenWhenNone(m_shape.state());
    case Width: return hiddenWhenNone(m_width.state());
    case Height: return hiddenWhenNone(m_height.state());
    case Angle: return hiddenWhenNone(m_angle.state());
    case Number:
        // Two fixtures cannot share a number, so with several numbers the row can be read but not
        // edited. setValue() likewise refuses unless exactly one fixture is selected.
        switch (m_number.state()) {
        case PropertyCell<quint32>::None: return Flags();
        case PropertyCell<quint32>::Several: return Flags(Visible);
        default: return shown;
        }
    // Visibility and editing are decided separately here: a partly selected fixture still shows
    // its space but does not let it be changed.
    case Space: {
        Flags result;
        if (m_space.state() != PropertyCell<quint32>::None)
            result |= Visible;
        if (m_spaceEditable)
            result |= Enabled;
        return result;
    }
    case X:
    case Y: {
        const auto state = id == X ? m_x.state() : m_y.state();
        Flags result = hiddenWhenNone(state);
        // A coordinate counts within its space, so the same number would mean different places for
        // instances in different spaces.
        if (m_space.state() != PropertyCell<quint32>::One)
            result &= ~Flags(Enabled);
        return result;
    }
    case OrderNumber: {
        Flags result = hiddenWhenNone(m_order.state());
        if (!m_orderEditable)
            result &= ~Flags(Enabled);
        return result;
    }
    default: return shown;
    }
}

// Without an undo manager the command is destroyed unexecuted and the edit counts as refused.
// Otherwise the answer is the manager's own, and callers pass it on as the result of the edit.
bool FixturePropertyModel::push(std::unique_ptr<ArchiveCommand> command)
{
    LumekUndoManager *manager = m_services.undo ? m_services.undo() : nullptr;
    return manager && manager->push(std::move(command));
}

bool FixturePropertyModel::setValue(int32_t id, const QVariant &value)
{
    const std::vector<Archive::ObjectId> fixtureIds = objectIdsOf(fixtures());
    const std::vector<Archive::ObjectId> instanceIds = objectIdsOf(instances());
    switch (id) {
    case Name: {
        const QString text = value.toString();
        // With differing names the page has no value to show, so an empty text may just be a field
        // nobody filled in. Accepting it would wipe the names of all selected fixtures.
        if (text.isEmpty() && m_name.state() != PropertyCell<QString>::One)
            return false;
        return push(std::make_unique<SetPropertyCommand<Fixture, QString, const QString &>>(
            modelTr("Set Fixture Name"), fixtureIds, text, &Fixture::setName,
            [](const Fixture &fixture) { return fixture.name(); }, true));
    }
    case Number:
        if (fixtureIds.size() != 1)
            return false;
        return push(std::make_unique<SetFixtureNumberCommand>(fixtureIds.front(), value.toUInt(),
                                                              QCoreApplication::translate("QObject", "Set Fixture Number")));
    case Space: {
        bool ok = false;
        // ok is set only on the toInt() path, which is why the type is tested again below. A value
        // that cannot be converted ends up as space 0.
        const int space = value.userType() == QMetaType::UInt ? int(value.toUInt()) : value.toInt(&ok);
        // Into the new space's frame, so the fixtures stay where they are
        // drawn.
        std::optional<CachedSpaceFrames> frames;
        if (m_services.transforms)
            frames.emplace(*m_services.transforms);
        return push(std::make_unique<SetFixtureInstanceLocationCommand>(
            instances(), quint32(value.userType() == QMetaType::UInt || ok ? space : 0), QPointF(0, 0),
            m_services.engine, frames ? &*frames : nullptr));
    }
    case MaximumIntensity:
        return push(std::make_unique<SetFixtureMaximumIntensity>(fixtures(), levelOfPercent(value.toUInt())));
    case DimmerCurve: {
        // Accepts the enum that value() hands out, or anything convertible to a number; other
        // content becomes 0. Shape below follows the same steps.
        const quint16 curve = value.userType() == qMetaTypeId<DimmerCurveId>() ? quint16(value.value<DimmerCurveId>())
                              : value.canConvert<uint>()                    ? quint16(value.toUInt())
                                                                            : quint16(0);
        return push(std::make_unique<SetPropertyCommand<Fixture, quint16, quint16>>(
            modelTr("Set Fixture Dimmer Curve"), fixtureIds, curve, &Fixture::setDimmerCurve,
            [](const Fixture &fixture) { return fixture.dimmerCurve(); }));
    }
    case Shape: {
        const int type = qMetaTypeId<FixtureInstance::ElementShape>();
        const quint8 shape = value.userType() == type ? quint8(value.value<FixtureInstance::ElementShape>())
                             : value.canConvert<uint>() ? quint8(value.toUInt())
                                                        : quint8(0);
        return push(std::make_unique<SetPropertyCommand<FixtureInstance, quint8, quint8>>(
            modelTr("Set Fixture Shape"), instanceIds, shape, &FixtureInstance::setShape,
            [](const FixtureInstance &instance) { return instance.shape; }));
    }
    case X:
        // The empty second argument leaves y alone, so instances lined up in x keep their own
        // heights; Y does the reverse.
        return push(std::make_unique<SetFixtureInstancePositionCommand>(instances(), value.toDouble(), std::nullopt));
    case Y:
        return push(std::make_unique<SetFixtureInstancePositionCommand>(instances(), std::nullopt, value.toDouble()));
    case Width:
    case Height: {
        const double size = std::trunc(value.toDouble());
        // Clamped while still a double, because converting an out-of-range double to an integer is
        // undefined in C++. 12.9 gives 12, -5 gives 0 and 70000 gives 65535; not-a-number also
        // ends at 0 with this order of min and max.
        const quint16 clamped = quint16(std::max(0.0, std::min(size, 65535.0)));
        return push(id == Width ? std::make_unique<SetFixtureInstanceSizeCommand>(instances(), clamped, std::nullopt)
                                : std::make_unique<SetFixtureInstanceSizeCommand>(instances(), std::nullopt, clamped));
    }
    case Angle:
        // The detour through unsigned keeps negative angles: 4294967266 read as qint32 is -30,
        // which wraps to 330.
        return push(std::make_unique<SetFixtureInstanceAngleCommand>(instances(), wrappedAngle(qint32(value.toUInt()))));
    case OrderNumber:
        return push(std::make_unique<SetPropertyCommand<Fixture, quint32, quint32>>(
            QString(), fixtureIds, clampedOrder(value.toUInt()), &Fixture::setFixtureLastWord,
            [](const Fixture &fixture) { return fixture.fixtureLastWord(); }));
    default:
        return false;
    }
}

// Turns each selected instance by the same amount from its own angle, where setValue() gives them
// one common angle. The cast to qint32 lets the amount be negative.
bool FixturePropertyModel::offsetValue(int32_t id, const QVariant &value)
{
    if (id != Angle)
        return false;
    return push(std::make_unique<OffsetFixtureInstanceAngleCommand>(instances(), qint32(value.toUInt())));
}

// Ids outside the range give null, so callers may ask with any number.
QAction *FixturePropertyModel::action(int32_t id) const
{
    return id >= 0 && id < ActionCount ? m_actions[size_t(id)] : nullptr;
}

std::vector<int32_t> FixturePropertyModel::properties() const
{
    std::vector<int32_t> ids;
    // Relies on the property ids running without gaps from Type to OrderNumber. An id placed after
    // OrderNumber is still answered by value() but is not listed here.
    for (int32_t id = Type; id <= OrderNumber; ++id)
        ids.push_back(id);
    return ids;
}

void FixturePropertyModel::retranslateActions()
{
    for (int id = 0; id < ActionCount; ++id) {
        const ActionText &texts = actionTexts[id];
        setActionTexts(m_actions[size_t(id)], modelTr(texts.text),
                       texts.description ? modelTr(texts.description) : QString());
    }
}

void FixturePropertyModel::reloadIcons()
{
    for (int id = 0; id < ActionCount; ++id) {
        if (actionTexts[id].icon)
            m_actions[size_t(id)]->setIcon(themeIcon(QLatin1String(actionTexts[id].icon)));
    }
}

void FixturePropertyModel::trigger(int id)
{
    const bitvector &selectedInstances = instances();
    // The instance that "align with this" and combining refer to. Whoever offers these actions
    // must store its id in the action's data first, because missing data reads as 0, which would
    // be taken for an id.
    const int reference = m_actions[size_t(id)]->data().toInt();
    switch (id) {
    case DeleteAction:
        if (fixtures().any())
            push(std::make_unique<DeleteFixturesCommand>(fixtures(), m_services.engine));
        break;
    case CloneAction:
        if (selectedInstances.any() && m_services.startClone)
            m_services.startClone(Archive::ObjectId(selectedInstances.find_first()));
        break;
    case CombineAction:
        // The instance may have been deleted since its id was stored; then nothing happens. Its
        // fixture is the target the selected instances are combined into.
        if (const auto target = Archive::getObject<FixtureInstance>(Archive::ObjectId(reference), 0))
            push(std::make_unique<CombineFixtureInstancesCommand>(selectedInstances, target->fixture,
                                                                  m_services.engine));
        break;
    // Aligning gives the selected instances one shared coordinate through setValue(), so it is
    // undone like a typed one. For x values 10, 20 and 50, left gives 10, centre 30 and right 50.
    case AlignLeftAction: setValue(X, m_bounds.left()); break;
    case AlignHorizontalCentreAction: setValue(X, m_bounds.center().x()); break;
    case AlignRightAction: setValue(X, m_bounds.right()); break;
    case AlignTopAction: setValue(Y, m_bounds.top()); break;
    case AlignVerticalCentreAction: setValue(Y, m_bounds.center().y()); break;
    case AlignBottomAction: setValue(Y, m_bounds.bottom()); break;
    case AlignWithThisXAction:
    case AlignWithThisYAction:
        if (const auto target = Archive::getObject<FixtureInstance>(Archive::ObjectId(reference), 0))
            setValue(id == AlignWithThisXAction ? X : Y, id == AlignWithThisXAction ? target->x() : target->y());
        break;
    case RemoveFromCanvasAction:
        if (selectedInstances.any())
            push(std::make_unique<DeleteFixtureInstanceCommand>(selectedInstances, m_services.engine));
        break;
    case UnpatchAction: {
        // The records are fetched anew at the click, since the patch may have changed after the
        // action was enabled. With none left, no empty step reaches the undo list.
        const PatchRecordContainer records = PatchCache::instance().records().subsetOfFixtures(fixtures());
        if (records.size() > 0)
            push(std::make_unique<UnpatchFixturesCommand>(records, m_services.engine));
        break;
    }
    case DistributeHorizontallyAction:
    case DistributeVerticallyAction:
        // The last argument picks the axis, 1 for horizontal and 2 for vertical; the reflect
        // commands below use the same numbers.
        push(std::make_unique<DistributeFixtureInstancePositionsCommand>(
            selectedInstances, id == DistributeHorizontallyAction ? 1 : 2));
        break;
    case ReflectHorizontallyAction:
        // The axis lies midway between the outermost positions and is not their average: x values
        // 10, 20 and 50 mirror about 30, however the inner ones are spread.
        push(std::make_unique<ReflectFixtureInstancesCommand>(selectedInstances, m_bounds.center().x(), 1));
        break;
    case ReflectVerticallyAction:
        push(std::make_unique<ReflectFixtureInstancesCommand>(selectedInstances, m_bounds.center().y(), 2));
        break;
    default:
        break;
    }
}
