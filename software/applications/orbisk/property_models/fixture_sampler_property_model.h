#pragma once

#include "orbisk/property_models/fixture_property_model.h"

#include "tarnix_core/util/bitvector.h"

#include <functional>
#include <optional>
#include <memory>

class LumekUndoManager;
class QAction;
template <class T> struct ArrayChanges;
class FixtureSampler;

// What the sampler model needs of the engine; tests give it the pieces.
struct FixtureSamplerPropertyServices
{
    // Asked on use: the engine makes them after its property models.
    std::function<LumekUndoManager *()> undo;
    // The pixel grid editor's own commit and cancel.
    std::function<QAction *()> commitAction;
    std::function<QAction *()> cancelAction;
};

// The pixel grid page's model: rows, columns and angle of the sampler that
// the pixel grid editor holds open.
class FixtureSamplerPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property { Rows = 0, Columns = 1, Angle = 2 };
    enum Action { CommitAction = 0, CancelAction = 1, BestFitAction = 2 };
    static constexpr uint32_t SamplerBits = 300;

    explicit FixtureSamplerPropertyModel(const FixtureSamplerPropertyServices &services = {},
                                         QObject *parent = nullptr);
    ~FixtureSamplerPropertyModel() override;

    void setServices(const FixtureSamplerPropertyServices &services) { m_services = services; }

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    Flags flags(int32_t id) const override;
    QAction *action(int32_t id) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override;

    // -1 for none.
    void setSampler(qint32 sampler);
    qint32 sampler() const;
    void onSamplersChanged(const ArrayChanges<FixtureSampler> &changes);
    void refresh();
    void reloadIcons();

    // The angle as stored: brought into [0, 360); nothing for a value that
    // is not a finite number.
    static std::optional<double> normalisedAngle(const QVariant &value);

private:
    bool push(std::unique_ptr<ArchiveCommand> command);

    FixtureSamplerPropertyServices m_services;
    bitvector m_samplers;
    PropertyCell<quint32> m_rows, m_columns;
    PropertyCell<double> m_angle;
    std::unique_ptr<QAction> m_bestFit;
};
