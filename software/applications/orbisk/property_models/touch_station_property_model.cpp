/*
 * Holds editable values for a set of touch stations and turns them into undoable commands. reload
 * reads the stations into one cell for each property, setValue replaces cells in memory only, and
 * commit pushes commands built from the cells, so the archive is untouched until then. setStations
 * reloads as well, which replaces pending edits with the archived values. A cell that has no
 * single value reads as invalid and is left out of the commit.
 */
#include "orbisk/property_models/touch_station_property_model.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"

#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QCoreApplication>

namespace {

// The context has to match the one in the QT_TRANSLATE_NOOP marks in commit; with another one the
// lookup would miss and the untranslated text would appear.
QString touchTr(const char *text) { return QCoreApplication::translate("AbstractPropertyModel", text); }

const AbstractPropertyModel::Flags TouchBoth =
    AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// Builds one command that covers the whole set. Value is the type the command keeps and Arg the
// setter's parameter type; they are separate because the access code is kept as a QString but
// passed as a const reference.
template <class Value, class Arg>
std::unique_ptr<ArchiveCommand> stationCommand(const char *text, const bitvector &stations, const Value &value,
                                               void (TouchStation::*setter)(Arg),
                                               std::function<Value(const TouchStation &)> getter)
{
    return std::make_unique<SetPropertyCommand<TouchStation, Value, Arg>>(
        touchTr(text), objectIdsOf(stations), value, setter, std::move(getter), true, -1);
}

} // namespace

TouchStationPropertyModel::TouchStationPropertyModel(const bitvector &stations, LumekAppEngine *engine,
                                                     QObject *parent)
    : AbstractPropertyModel(parent), m_stations(stations), m_engine(engine)
{
    // Fills the cells before anything can be connected, so the signals sent here reach no
    // listener.
    reload();
}

TouchStationPropertyModel::~TouchStationPropertyModel() = default;

QVariant TouchStationPropertyModel::value(int32_t id) const
{
    const Values &v = m_values;
    switch (id) {
    case ModelClass: return cellValue(v.modelClass);
    case Theme: return cellValue(v.theme);
    case ThemeVersion: return v.themeVersion.state() == PropertyCell<quint32>::One ? QVariant(uint(v.themeVersion.value())) : QVariant();
    case DefaultSkin: return cellValue(v.defaultSkin);
    case WakeOnProximity: return cellValue(v.wakeOnProximity);
    case AccessCodeRequired: return cellValue(v.accessCodeRequired);
    case AccessCode: return cellValue(v.accessCode);
    default: return QVariant();
    }
}

AbstractPropertyModel::Flags TouchStationPropertyModel::flags(int32_t id) const
{
    // holds(true) fails both for a common false and for stations that differ, so the code row
    // becomes Visible only when the whole set requires a code.
    if (id == AccessCode && !m_values.accessCodeRequired.holds(true))
        return Flags(Enabled);
    return TouchBoth;
}

std::vector<int32_t> TouchStationPropertyModel::properties() const { return {0, 1, 2, 3, 6, 7, 8}; }

void TouchStationPropertyModel::setStations(const bitvector &stations)
{
    m_stations = stations;
    reload();
}

// Adds each station that still exists to the cells. Equal values leave a cell with one value,
// while skins 1 and 3 leave it without a common one. Ids of deleted stations are passed over, so a
// set may outlive its members.
TouchStationPropertyModel::Values TouchStationPropertyModel::gatherValues(const bitvector &stations) const
{
    Values v;
    for (const Archive::ObjectId id : objectIdsOf(stations)) {
        const auto station = Archive::getObject<TouchStation>(id, 0);
        if (!station)
            continue;
        v.modelClass.add(station->model.modelClass);
        v.theme.add(station->theme.first);
        v.themeVersion.add(station->theme.second);
        v.defaultSkin.add(station->defaultSkin);
        v.wakeOnProximity.add(station->wakeOnProximity);
        v.accessCodeRequired.add(station->accessCodeRequired);
        v.accessCode.add(station->accessCodeText());
    }
    return v;
}

void TouchStationPropertyModel::reload()
{
    const Values fresh = gatherValues(m_stations);
    auto take = [this](auto &held, const auto &now, int id) {
        if (held == now)
            return false;
        held = now;
        emitValueChanged(id);
        return true;
    };
    take(m_values.modelClass, fresh.modelClass, ModelClass);
    take(m_values.theme, fresh.theme, Theme);
    take(m_values.themeVersion, fresh.themeVersion, ThemeVersion);
    take(m_values.defaultSkin, fresh.defaultSkin, DefaultSkin);
    take(m_values.wakeOnProximity, fresh.wakeOnProximity, WakeOnProximity);
    const bool required = take(m_values.accessCodeRequired, fresh.accessCodeRequired, AccessCodeRequired);
    take(m_values.accessCode, fresh.accessCode, AccessCode);
    // Sent last, after the code cell is updated too, so a listener that reacts by reading the code
    // row sees its new value along with the new flags.
    if (required)
        emitFlagsChanged(AccessCode);
}

template <class T> bool TouchStationPropertyModel::setCell(PropertyCell<T> &cell, const T &value, int id)
{
    if (cell.holds(value))
        return false;
    // Starts from an empty cell because adding to the old one would mix values: 5 added to a cell
    // fed with 1 and 3 would still have no common value.
    PropertyCell<T> fresh;
    fresh.add(value);
    cell = fresh;
    emitValueChanged(id);
    return true;
}

bool TouchStationPropertyModel::isStorableAccessCode(const QString &text)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    // Compares with the plain characters 0 to 9, since QChar::isDigit would also accept decimal
    // digits of other scripts.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool TouchStationPropertyModel::setValue(int32_t id, const QVariant &value)
{
    switch (id) {
    case Theme: return setCell(m_values.theme, value.toUuid(), Theme);
    case DefaultSkin: {
        bool ok = false;
        const uint skin = value.toUInt(&ok);
        return setCell(m_values.defaultSkin, ok ? quint8(skin) : quint8(0), DefaultSkin);
    }
    case WakeOnProximity: return setCell(m_values.wakeOnProximity, value.toBool(), WakeOnProximity);
    case AccessCodeRequired:
        // The flags of the code row depend on this cell, so they are announced after it changed,
        // and not when the same value is set again.
        if (!setCell(m_values.accessCodeRequired, value.toBool(), AccessCodeRequired))
            return false;
        emitFlagsChanged(AccessCode);
        return true;
    case AccessCode: {
        // The station keeps the code as a number and its digit count: any
        // other text would be stored as a code nobody entered.
        const QString text = value.toString();
        // The text is checked first, so a refused one leaves the cell as it was. False therefore
        // means either refused or already held.
        return isStorableAccessCode(text) && setCell(m_values.accessCode, text, AccessCode);
    }
    default: return false;
    }
}

QUuid TouchStationPropertyModel::themeOrDefault() const
{
    // A common value is not enough: stations without a theme agree on the null id, and they need
    // the fallback too.
    if (m_values.theme.state() == PropertyCell<QUuid>::One && !m_values.theme.value().isNull())
        return m_values.theme.value();
    const Touch::ThemeLibrary *library = m_engine ? m_engine->themeLibrary() : nullptr;
    return library ? library->defaultThemeUuid() : QUuid();
}

bool TouchStationPropertyModel::commit()
{
    LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr;
    if (!undo)
        return false;
    std::vector<std::unique_ptr<ArchiveCommand>> commands;
    const Values &v = m_values;
    // Stations that differ keep their own values: with skins 1 and 3 and no edit there is no skin
    // command. The order of these blocks is the order on the undo stack, so the access code is the
    // first to be undone.
    if (v.defaultSkin.state() == PropertyCell<quint8>::One)
        commands.push_back(stationCommand<quint8, quint8>(
            QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set Default Skin"), m_stations, v.defaultSkin.value(),
            &TouchStation::setDefaultSkin, [](const TouchStation &s) { return s.defaultSkin; }));
    if (v.wakeOnProximity.state() == PropertyCell<bool>::One)
        commands.push_back(stationCommand<bool, bool>(
            QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set 'Wake on Proximity' On Touch Station"), m_stations,
            v.wakeOnProximity.value(), &TouchStation::setWakeOnProximity,
            [](const TouchStation &s) { return s.wakeOnProximity; }));
    if (v.accessCodeRequired.state() == PropertyCell<bool>::One)
        commands.push_back(stationCommand<bool, bool>(
            QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set Touch Station Access Code Required"), m_stations,
            v.accessCodeRequired.value(), &TouchStation::setAccessCodeRequired,
            [](const TouchStation &s) { return s.accessCodeRequired; }));
    if (v.accessCode.state() == PropertyCell<QString>::One)
        commands.push_back(stationCommand<QString, const QString &>(
            QT_TRANSLATE_NOOP("AbstractPropertyModel", "Set Touch Station Access Code"), m_stations,
            v.accessCode.value(), &TouchStation::setAccessCodeText,
            [](const TouchStation &s) { return s.accessCodeText(); }));
    bool pushed = false;
    // push stands to the left of || so that it runs for each command; the other way round, the
    // first success would skip the rest. The result is true if at least one command was accepted.
    for (auto &command : commands)
        pushed = undo->push(std::move(command)) || pushed;
    return pushed;
}
