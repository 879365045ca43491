/*
 * Shows and edits the row count, column count and angle of the sampler chosen with setSampler().
 * Edits do not touch the cells: setValue() turns a value into a command for the undo manager, and
 * the cells change when refresh() reads FixtureSamplers again, after setSampler() or when
 * onSamplersChanged() meets the shown sampler. The sampler is kept as a bit set with at most one
 * bit, which the angle and best fit commands take as it is. The commit and cancel actions come
 * from the services on request, while best fit is owned here.
 */
#include "orbisk/property_models/fixture_sampler_property_model.h"

#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_sampler_commands.h"
#include "orbisk/models/action_helpers.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_objects/fixture_sampler.h"

#include <QAction>
#include <QCoreApplication>

#include <cmath>

namespace {

// The context has to match the one in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
// translation and returns the source text.
QString samplerTr(const char *text) { return QCoreApplication::translate("AbstractPropertyModel", text); }

} // namespace

FixtureSamplerPropertyModel::FixtureSamplerPropertyModel(const FixtureSamplerPropertyServices &services,
                                                         QObject *parent)
    : AbstractPropertyModel(parent), m_services(services), m_samplers(SamplerBits),
      m_bestFit(std::make_unique<QAction>())
{
    m_bestFit->setEnabled(false);
    connect(m_bestFit.get(), &QAction::triggered, this,
            [this] { push(std::make_unique<ResetFixtureSamplerGeometryCommand>(m_samplers)); });
    retranslateActions();
    reloadIcons();
}

FixtureSamplerPropertyModel::~FixtureSamplerPropertyModel() = default;

// Without an undo service or manager the command is dropped and the result is false, so setValue()
// reports that nothing was changed.
bool FixtureSamplerPropertyModel::push(std::unique_ptr<ArchiveCommand> command)
{
    LumekUndoManager *manager = m_services.undo ? m_services.undo() : nullptr;
    return manager && manager->push(std::move(command));
}

std::vector<int32_t> FixtureSamplerPropertyModel::properties() const { return {Rows, Columns, Angle}; }

AbstractPropertyModel::Flags FixtureSamplerPropertyModel::flags(int32_t) const { return Enabled | Visible; }

QAction *FixtureSamplerPropertyModel::action(int32_t id) const
{
    switch (id) {
    case CommitAction:
        return m_services.commitAction ? m_services.commitAction() : nullptr;
    case CancelAction:
        return m_services.cancelAction ? m_services.cancelAction() : nullptr;
    case BestFitAction:
        return m_bestFit.get();
    default:
        return nullptr;
    }
}

void FixtureSamplerPropertyModel::retranslateActions()
{
    setActionTexts(m_bestFit.get(), samplerTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Best fit")),
                   samplerTr(QT_TRANSLATE_NOOP("AbstractPropertyModel", "Reset to default grid, fitting the fixtures")));
}

void FixtureSamplerPropertyModel::reloadIcons() { m_bestFit->setIcon(themeIcon(QStringLiteral("reset"))); }

QVariant FixtureSamplerPropertyModel::value(int32_t id) const
{
    switch (id) {
    case Rows:
        return cellValue(m_rows);
    case Columns:
        return cellValue(m_columns);
    case Angle:
        return cellValue(m_angle);
    default:
        return QVariant();
    }
}

// Reduces by remainder instead of by repeated steps: 725 gives 5, -90 gives 270 and 360 gives 0.
// Text that does not parse as a number, infinities and NaN give nothing, and setValue() then
// pushes no command.
std::optional<double> FixtureSamplerPropertyModel::normalisedAngle(const QVariant &value)
{
    bool ok = false;
    const double angle = value.toDouble(&ok);
    // A loop of steps of 360 never ends for infinities and huge values.
    if (!ok || !std::isfinite(angle))
        return std::nullopt;
    // fmod keeps the sign of its first operand, so -450 leaves -90 here and the next step lifts it
    // to 270.
    double reduced = std::fmod(angle, 360.0);
    if (reduced < 0)
        reduced += 360.0;
    // A tiny negative remainder rounds up to exactly 360.
    if (reduced >= 360.0)
        reduced = 0.0;
    return reduced;
}

bool FixtureSamplerPropertyModel::setValue(int32_t id, const QVariant &value)
{
    switch (id) {
    case Rows:
    case Columns: {
        // The row and column commands take a single sampler id, so an empty set is refused before
        // find_first() is used.
        if (m_samplers.count() != 1)
            return false;
        bool ok = false;
        const uint count = value.toUInt(&ok);
        if (!ok)
            return false;
        const quint32 sampler = quint32(m_samplers.find_first());
        if (id == Rows)
            return push(std::make_unique<SetFixtureSamplerRowCountCommand>(sampler, quint16(count)));
        return push(std::make_unique<SetFixtureSamplerColumnCountCommand>(sampler, quint16(count)));
    }
    case Angle: {
        const std::optional<double> angle = normalisedAngle(value);
        if (!angle)
            return false;
        return push(std::make_unique<SetFixtureSamplerAngleCommand>(m_samplers, *angle));
    }
    default:
        return false;
    }
}

// A negative id, or one of 300 and above, leaves the set empty: the cells then fall back to no
// value and best fit is disabled.
void FixtureSamplerPropertyModel::setSampler(qint32 sampler)
{
    m_samplers.reset();
    if (sampler >= 0 && quint32(sampler) < SamplerBits)
        m_samplers.set(size_t(sampler));
    refresh();
    m_bestFit->setEnabled(m_samplers.any());
}

qint32 FixtureSamplerPropertyModel::sampler() const
{
    return m_samplers.any() ? qint32(m_samplers.find_first()) : -1;
}

void FixtureSamplerPropertyModel::onSamplersChanged(const ArrayChanges<FixtureSampler> &changes)
{
    // Tests for null and for the range before the bit, since a change can carry an id beyond the
    // set's 300 bits. Both halves of a modified pair go through it, so one match is enough.
    auto shown = [this](const auto &object) {
        return object && object->objectId() < SamplerBits && m_samplers.test(object->objectId());
    };
    bool touched = false;
    for (const auto &modified : changes.modified)
        touched = touched || shown(modified.first) || shown(modified.second);
    for (const auto &added : changes.added)
        touched = touched || shown(added);
    for (const auto &removed : changes.removed)
        touched = touched || shown(removed);
    if (touched)
        refresh();
}

// Reads into fresh cells and compares them with the held ones, so a row signals only when its
// state or value differs. With no sampler the loop adds nothing, and rows that showed a value turn
// empty.
void FixtureSamplerPropertyModel::refresh()
{
    PropertyCell<quint32> rows, columns;
    PropertyCell<double> angle;
    for (Archive::ObjectId sampler : objectIdsOf(m_samplers)) {
        const FixtureSamplers::Resolution resolution = FixtureSamplers::resolution(sampler);
        rows.add(resolution.rows);
        columns.add(resolution.columns);
        angle.add(FixtureSamplers::geometry(sampler).rotation);
    }
    if (rows != m_rows) {
        m_rows = rows;
        emitValueChanged(Rows);
        emitFlagsChanged(Rows);
    }
    if (columns != m_columns) {
        m_columns = columns;
        emitValueChanged(Columns);
        emitFlagsChanged(Columns);
    }
    if (angle != m_angle) {
        m_angle = angle;
        emitValueChanged(Angle);
        emitFlagsChanged(Angle);
    }
    m_bestFit->setEnabled(m_samplers.any());
}
