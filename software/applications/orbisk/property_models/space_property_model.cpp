/*
 * Presents the selected spaces as one set of properties and turns edits into undoable commands.
 * refresh copies the selection into m_spaces, folds the values of those spaces into one cell per
 * property and signals the cells that differ from the stored ones; value and flags then answer
 * from the stored cells alone. setValue writes no cell itself: it pushes a command, and the cells
 * catch up at the next refresh, which onSelectionChanged and onSpacesChanged trigger.
 * updateActions derives the state of the actions from what refresh stored, so it has to run after
 * it.
 */
#include "orbisk/property_models/space_property_model.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/models/action_helpers.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/display_names.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"
#include "tarnix_core/tarnix_app/state_action.h"

#include <QAbstractState>
#include <QAction>
#include <QCoreApplication>

namespace {

// Size of the empty set that stands in for the selection when there is no selection manager.
constexpr uint32_t SpaceBits = 30;

// The context has to equal the one in the QT_TRANSLATE_NOOP entries below, or the lookup finds no
// translation and returns the source text.
QString spaceTr(const char *text) { return QCoreApplication::translate("AbstractPropertyModel", text); }

// One row of texts for an action the model owns. id doubles as the index into m_actions, so rows
// may stand in any order but must not name an action that comes from a service.
struct SpaceActionText
{
    int id;
    const char *text;
    const char *description;
    const char *icon;
};

// In the order retranslateActions sets them.
const SpaceActionText spaceActionTexts[] = {
    {SpacePropertyModel::EditSpacesAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Enable space edits"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Allow modifications to the geometry of spaces"), "edit"},
    {SpacePropertyModel::EditFixtureOrderAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Edit fixture order..."),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Apply an order to fixtures for playback of effects"),
     "edit_fixture_order"},
    {SpacePropertyModel::DeleteAction, QT_TRANSLATE_NOOP("AbstractPropertyModel", "Delete"),
     QT_TRANSLATE_NOOP("AbstractPropertyModel", "Delete the selected space"), "delete"},
};

// Reads the name held in the object, which can differ from the one refresh shows, since that may
// be a generated default.
QString storedName(const Space &space) { return space.name(); }

// The colour of a set of spaces, set by swapping; successive edits of the
// same spaces merge into one step.
class SetSpaceColourCommand : public ArchiveCommand
{
public:
    // m_ids and m_colours run in parallel: entry i of one belongs to entry i of the other. Before
    // the first redo each colour is the new one.
    SetSpaceColourCommand(const QString &text, std::vector<Archive::ObjectId> ids, quint32 argb)
        : ArchiveCommand(text), m_ids(std::move(ids)), m_colours(m_ids.size(), argb)
    {
    }
    // A single space with another colour is enough. If all have the target colour already, or none
    // can be found, there is nothing to do.
    bool canExecute() override
    {
        for (size_t i = 0; i < m_ids.size(); ++i) {
            const auto space = Archive::getLatestObject<Space>(m_ids[i], 0);
            if (space && space->colour != m_colours[i])
                return true;
        }
        return false;
    }
    int id() const override { return commandIdOf<SetSpaceColourCommand>(); }
    // Nothing needs to be copied from the newer command. Take a space going from red to green to
    // blue: after its redo this command holds red, and the newer one, holding green, can be
    // dropped. Undo then swaps red in and keeps blue, which the next redo writes back. The id
    // lists must match in order too, as they are compared as vectors.
    bool mergeWithNewer(const QUndoCommand *other) override
    {
        const auto *newer = dynamic_cast<const SetSpaceColourCommand *>(other);
        return newer && newer->m_ids == m_ids;
    }

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    // Exchanges the stored colours with those in the spaces, so the same call serves redo and undo
    // as long as the two strictly alternate. A space that cannot be edited is skipped and its
    // stored colour stays as it was.
    void swap()
    {
        for (size_t i = 0; i < m_ids.size(); ++i) {
            const auto space = Archive::editObject<Space>(m_ids[i], 0);
            if (space)
                std::swap(space->colour, m_colours[i]);
        }
    }

    // Declared before m_colours because the constructor sizes m_colours from it, and members are
    // initialised in order of declaration.
    std::vector<Archive::ObjectId> m_ids;
    std::vector<quint32> m_colours;
};

// Gives an action tied to a state, or a plain checkable one when there is no state. The result is
// never null, so callers can use the entries of m_actions unchecked.
QAction *makeStateAction(QAbstractState *state, int onEvent, int offEvent, QObject *parent)
{
    if (!state) {
        auto *action = new QAction(parent);
        action->setCheckable(true);
        return action;
    }
    auto *action = new StateAction(state, parent);
    action->setEventTypes(onEvent, offEvent);
    return action;
}

} // namespace

SpacePropertyModel::SpacePropertyModel(const SpacePropertyServices &services, QObject *parent)
    : AbstractPropertyModel(parent), GuiFeatureListener(services.features), m_services(services),
      m_spaces(SpaceBits)
{
    // The function-local static makes the registration run once, however many models are created.
    static const int registered = qRegisterMetaType<Space::SpaceType>("SpaceType");
    Q_UNUSED(registered);
    m_actions[EditSpacesAction] =
        makeStateAction(services.spaceEditState, services.spaceEditOnEvent, services.spaceEditOffEvent, this);
    m_actions[EditFixtureOrderAction] = makeStateAction(services.editFixtureOrderState, services.orderEditorOnEvent,
                                                        services.orderEditorOffEvent, this);
    m_actions[DeleteAction] = new QAction(this);
    m_actions[DeleteAction]->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    m_actions[DeleteAction]->setEnabled(false);
    // Asks for the selection at the moment of the trigger instead of using m_spaces, which is as
    // old as the last refresh.
    connect(m_actions[DeleteAction], &QAction::triggered, this, [this] {
        if (LumekSelectionManager *manager = selection())
            push(std::make_unique<DeleteSpacesCommand>(manager->selection(Space::ARRAY_ID), m_services.engine));
    });
    // Both calls go through m_actions by index, so they must follow the creation of all three
    // actions.
    retranslateActions();
    reloadIcons();
    // Comes last because featuresChanged leads to updateActions, which dereferences the actions.
    if (services.features)
        watchFeature(TagsFeature, true);
}

SpacePropertyModel::~SpacePropertyModel() = default;

LumekSelectionManager *SpacePropertyModel::selection() const
{
    return m_services.selection ? m_services.selection() : nullptr;
}

// Takes ownership of the command. Without an undo manager the command is destroyed unexecuted and
// the result is false, which setValue passes on as a refused edit.
bool SpacePropertyModel::push(std::unique_ptr<ArchiveCommand> command)
{
    LumekUndoManager *manager = m_services.undo ? m_services.undo() : nullptr;
    return manager && manager->push(std::move(command));
}

int SpacePropertyModel::selectedCount() const { return int(m_spaces.count()); }

std::vector<int32_t> SpacePropertyModel::properties() const { return {Name, Number, Colour, Type, X, Y}; }

// Ids 0 to 2 are the model's own and index m_actions, which has three entries. The other two are
// asked for on each call and may be null, so callers have to check.
QAction *SpacePropertyModel::action(int32_t id) const
{
    switch (id) {
    case EditSpacesAction:
    case DeleteAction:
    case EditFixtureOrderAction:
        return m_actions[size_t(id)];
    case EditPixelGridAction:
        return m_services.editPixelGridAction ? m_services.editPixelGridAction() : nullptr;
    case TagScenesAction:
        return m_services.tagScenesAction ? m_services.tagScenesAction() : nullptr;
    default:
        return nullptr;
    }
}

void SpacePropertyModel::retranslateActions()
{
    for (const SpaceActionText &texts : spaceActionTexts)
        setActionTexts(m_actions[size_t(texts.id)], spaceTr(texts.text), spaceTr(texts.description));
}

void SpacePropertyModel::reloadIcons()
{
    for (const SpaceActionText &texts : spaceActionTexts)
        m_actions[size_t(texts.id)]->setIcon(themeIcon(QLatin1String(texts.icon)));
}

QVariant SpacePropertyModel::value(int32_t id) const
{
    switch (id) {
    case Name: return cellValue(m_name);
    case Number: return cellValue(m_number);
    // The cell holds a bare number, so it is turned into a QColor here. Any state but One gives an
    // empty variant instead of a made-up colour.
    case Colour:
        return m_colour.state() == PropertyCell<quint32>::One ? QVariant(QColor::fromRgba(m_colour.value()))
                                                               : QVariant();
    case Type:
        return m_type.state() == PropertyCell<quint8>::One ? QVariant::fromValue(Space::SpaceType(m_type.value()))
                                                            : QVariant();
    case X: return cellValue(m_x);
    case Y: return cellValue(m_y);
    default: return QVariant();
    }
}

AbstractPropertyModel::Flags SpacePropertyModel::flags(int32_t id) const
{
    // With nothing selected the properties stay visible but cannot be edited.
    const Flags base = m_anySelected ? Flags(Enabled | Visible) : Flags(Visible);
    switch (id) {
    case Name:
        return m_nameGenerated.holds(true) ? base | Flags(Flag(DefaultValue)) : base;
    case Number:
        return m_number.state() == PropertyCell<quint32>::One ? base : base & ~Flags(Enabled);
    case Colour:
        return m_projectSpaceOnly ? base & ~Flags(Enabled) : base;
    case X:
    case Y: {
        const auto &cell = id == X ? m_x : m_y;
        // A position can be edited only when the selected spaces share one parent, because
        // m_parent collects the space each of them lies in. Two spaces with parents 1 and 2
        // therefore have X and Y disabled, even if their coordinates agree.
        if (m_projectSpaceOnly || cell.state() == PropertyCell<double>::None ||
            m_parent.state() != PropertyCell<quint32>::One)
            return base & ~Flags(Enabled);
        return base;
    }
    default:
        return base;
    }
}

bool SpacePropertyModel::setValue(int32_t id, const QVariant &value)
{
    switch (id) {
    case Name: {
        const QString text = value.toString();
        // Empty text is taken only while the name cell is in the One state. Otherwise an empty
        // entry would wipe the names of a mixed selection.
        if (text.isEmpty() && m_name.state() != PropertyCell<QString>::One)
            return false;
        std::vector<Archive::ObjectId> ids;
        // Spaces that already have the text are left out. If that leaves none, the edit is refused
        // and no empty undo step appears.
        for (Archive::ObjectId space : objectIdsOf(m_spaces)) {
            const auto object = Archive::getObject<Space>(space, 0);
            if (object && object->name() != text)
                ids.push_back(space);
        }
        if (ids.empty())
            return false;
        return push(std::make_unique<SetPropertyCommand<Space, QString>>(
            spaceTr("Set Space Name"), ids, text, static_cast<void (Space::*)(const QString &)>(&Space::setName),
            &storedName, true, Name));
    }
    case Number: {
        // A number is given to one space at a time, so find_first below is the whole selection.
        if (selectedCount() != 1)
            return false;
        bool ok = false;
        const quint32 number = value.toUInt(&ok);
        if (!ok)
            return false;
        return push(std::make_unique<SetSpaceNumberCommand>(Archive::ObjectId(m_spaces.find_first()), number,
                                                            QCoreApplication::translate("QObject", "Set Space Number")));
    }
    case Colour: {
        // A value that is no colour would be written as black: refuse it.
        const QColor colour = value.userType() == QMetaType::QColor ? value.value<QColor>()
                              : value.canConvert<QColor>()           ? value.value<QColor>()
                                                                     : QColor();
        if (!colour.isValid())
            return false;
        const quint32 argb = colour.rgba();
        std::vector<Archive::ObjectId> ids;
        for (Archive::ObjectId space : objectIdsOf(m_spaces)) {
            // Id 0 is passed over here just as refresh leaves it out of the colour cell. With 0
            // and 3 selected, the colour shown and the colour changed are both those of space 3.
            if (space == 0)
                continue;
            const auto object = Archive::getObject<Space>(space, 0);
            if (object && object->colour != argb)
                ids.push_back(space);
        }
        if (ids.empty())
            return false;
        return push(std::make_unique<SetSpaceColourCommand>(spaceTr("Set Space Colour"), ids, argb));
    }
    case Type: {
        // Accepts the enum itself or anything that converts to an int.
        const Space::SpaceType type = value.userType() == qMetaTypeId<Space::SpaceType>() ? value.value<Space::SpaceType>()
                                      : value.canConvert<int>() ? Space::SpaceType(value.toInt())
                                                                : Space::SpaceType(0);
        return push(std::make_unique<SetSpaceTypeCommand>(m_spaces, quint8(type)));
    }
    case X:
    case Y: {
        bool ok = false;
        const double coordinate = value.toDouble(&ok);
        if (!ok)
            return false;
        // One axis is passed and the other is nullopt, so an edit of X hands the command no value
        // for Y.
        return push(id == X ? std::make_unique<SetSpacePositionCommand>(m_spaces, coordinate, std::nullopt)
                            : std::make_unique<SetSpacePositionCommand>(m_spaces, std::nullopt, coordinate));
    }
    default:
        return false;
    }
}

void SpacePropertyModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (deselected.containsArray(Space::ARRAY_ID) || selected.containsArray(Space::ARRAY_ID))
        refresh();
}

void SpacePropertyModel::onSpacesChanged()
{
    // With nothing selected there are no cells that a change to a space could affect.
    if (m_anySelected)
        refresh();
}

// Collects everything into local cells first and compares afterwards, so unchanged properties send
// no signal. Each member is stored before its own signal, letting a listener read the new value
// back; members handled further down still hold their old values at that point.
void SpacePropertyModel::refresh()
{
    LumekSelectionManager *manager = selection();
    m_spaces = manager ? manager->selection(Space::ARRAY_ID) : bitvector(SpaceBits);
    const size_t count = m_spaces.count();
    // True for a selection of exactly id 0. With 0 and 3 selected it is false, so Colour stays
    // enabled.
    const bool projectSpaceOnly = count == 1 && m_spaces.find_first() == 0;
    bool hasFixtures = false;
    bool hasScenes = false;
    PropertyCell<QString> name;
    PropertyCell<bool> generated;
    PropertyCell<quint32> number, colour, parent;
    PropertyCell<quint8> type;
    PropertyCell<double> x, y;
    for (Archive::ObjectId id : objectIdsOf(m_spaces)) {
        const auto space = Archive::getObject<Space>(id, 0);
        if (!space)
            continue;
        bool isDefault = false;
        name.add(DisplayNames::spaceName(qint32(id), false, &isDefault));
        generated.add(isDefault);
        number.add(space->id.number());
        if (id != 0)
            colour.add(space->colour);
        type.add(space->type);
        x.add(space->location.position.x());
        y.add(space->location.position.y());
        parent.add(space->location.spaceId);
        // Once one space has fixtures the usage lookup is skipped for the rest; the same goes for
        // scenes.
        hasFixtures = hasFixtures || UsageTracker::fixtureInstancesInSpace(id, 0).any();
        hasScenes = hasScenes || UsageTracker::scenesInSpace(id, 0).any();
    }
    m_hasFixtures = hasFixtures;
    m_hasScenes = hasScenes;

    // Both are compared because the text can stay the same while its origin changes, as when a
    // user types in exactly the generated name.
    if (name != m_name || generated != m_nameGenerated) {
        m_name = name;
        m_nameGenerated = generated;
        emitValueChanged(Name);
    }
    if (number != m_number) {
        m_number = number;
        emitValueChanged(Number);
        emitFlagsChanged(Number);
    }
    if (colour != m_colour) {
        m_colour = colour;
        emitValueChanged(Colour);
    }
    if (type != m_type) {
        m_type = type;
        emitValueChanged(Type);
    }
    if (x != m_x) {
        m_x = x;
        emitValueChanged(X);
        emitFlagsChanged(X);
    }
    if (y != m_y) {
        m_y = y;
        emitValueChanged(Y);
        emitFlagsChanged(Y);
    }
    // The parent is not a property of its own, but flags reads it for X and Y, so those two are
    // announced again.
    if (parent != m_parent) {
        m_parent = parent;
        emitFlagsChanged(X);
        emitFlagsChanged(Y);
    }
    // This feeds the base flags of all the properties, hence the signal for each.
    if ((count > 0) != m_anySelected) {
        m_anySelected = count > 0;
        for (int32_t id : properties())
            emitFlagsChanged(id);
    }
    if (projectSpaceOnly != m_projectSpaceOnly) {
        m_projectSpaceOnly = projectSpaceOnly;
        for (int32_t id : {Colour, X, Y})
            emitFlagsChanged(id);
    }
    updateActions();
}

void SpacePropertyModel::updateActions()
{
    m_actions[DeleteAction]->setEnabled(m_anySelected && !m_projectSpaceOnly);
    m_actions[EditFixtureOrderAction]->setEnabled(selectedCount() == 1 && m_hasFixtures);
    // While the tags feature is in use, or with nothing selected, the visibility of the tag action
    // is left as it is. The action belongs to another object, so it is fetched anew and may be
    // null.
    const bool tagsOn = m_services.features && featureInUse(TagsFeature);
    if (m_anySelected && !tagsOn) {
        if (QAction *tagScenes = action(TagScenesAction))
            tagScenes->setVisible(m_hasScenes);
    }
}
