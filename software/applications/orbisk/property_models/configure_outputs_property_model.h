#pragma once

// The output settings of the project's controller for the outputs wizard:
// each setting shown only for the protocol it belongs to, every edit one
// command, and a check of the alternate address with a one-click fix.

#include "lx_gui/models/universe_model.h"

#include "tarnix_widgets/input/ip_configuration_widget.h"
#include "tarnix_widgets/property/abstract_property_model.h"

#include <QHostAddress>
#include <QMetaType>

#include <functional>
#include <memory>

class Controller;
class LumekAppEngine;
class LumekUndoManager;
class ArchiveCommand;
class QAction;

// The output type is the universe kind of the driver (1 DMX, 4 Art-Net,
// 8 KiNET, 16 sACN).
enum DmxRefreshRate : quint8 { RefreshSlow = 0, RefreshNormal = 1, RefreshFast = 2 };
Q_DECLARE_METATYPE(DmxRefreshRate)

class ConfigureOutputsPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property {
        OutputType = 0,
        RefreshRate = 1,
        UseAlternateIp = 2,
        AlternateIpAddress = 3,
        AlternateSubnetMask = 4,
        AlternateIpProblems = 5,
        VlanTag = 6,
        DmxMirrored = 7,
        ArtNetBroadcastDisabled = 8,
        ArtPollEnabled = 9,
        ArtSyncEnabled = 10,
        KinetSyncEnabled = 11
    };
    enum Action { FixAlternateIpAction = 0 };

    // The undo manager is asked on use; tests hand their own.
    ConfigureOutputsPropertyModel(LumekAppEngine *engine, std::function<LumekUndoManager *()> undo,
                                  QObject *parent = nullptr);
    explicit ConfigureOutputsPropertyModel(LumekAppEngine *engine, QObject *parent = nullptr);
    ~ConfigureOutputsPropertyModel() override;

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    Flags flags(int32_t id) const override;
    QAction *action(int32_t id) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override;

    void refresh();
    void onControllersChanged(const Controller *changed);
    bool setUseAlternateIp(bool use);

private:
    struct Settings
    {
        quint8 refreshRate = RefreshNormal;
        bool useAlternateIp = false;
        QHostAddress address;
        QHostAddress mask;
        quint16 vlanTag = 0;
        bool dmxMirrored = false;
        bool artNetBroadcastDisabled = false;
        bool artPollEnabled = false;
        bool artSyncEnabled = false;
        bool kinetSyncEnabled = false;
    };
    static Settings settingsOf(const Controller &controller);
    void updateAlternateIpProblems();
    bool push(std::unique_ptr<ArchiveCommand> command);
    template <class Value> bool pushSetting(const char *text, Value value, void (Controller::*setter)(Value),
                                            Value (Controller::*getter)() const, bool merging);

    LumekAppEngine *m_engine;
    std::function<LumekUndoManager *()> m_undo;
    quint16 m_outputType = 0;
    Settings m_settings;
    quint32 m_problems = 0;
    QAction *m_fixAction = nullptr;
};
