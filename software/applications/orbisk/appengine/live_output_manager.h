#pragma once

// Sends the desktop's output to the real fixtures through the project's
// controller: "Live Output" hands the output drivers' live frames to the node
// controller, "Highlight" lights the patch view's selected channels or
// ballasts. It decides whether the controller is ready for either and runs
// the enabling wizard when it is not. GUI thread only.

#include "orbisk/appengine/dali_ballast_highlighter.h"
#include "orbisk/appengine/dmx_channel_highlighter.h"

#include "hardware/controller_network/node_watcher.h"

#include <QObject>

#include <functional>
#include <memory>

class DaliBallastHighlightBuffer;
class DmxChannelHighlightBuffer;
class LumekStateMachine;
class NodeController;
class PatchModel;
class QAction;

class LiveOutputManager : public QObject
{
    Q_OBJECT

public:
    enum Mode
    {
        Off = 0,
        LiveOutput = 1,
        Highlight = 2
    };
    static constexpr quint8 CONTROLLER_DEVICE_TYPE = 7;

    // The enabling wizard for a mode (LiveOutput or Highlight), run modally on
    // the controller's key; true when the user accepted it.
    using WizardRunner = std::function<bool(Mode mode, const NodeKey &key)>;

    LiveOutputManager(NodeController *nodeController, LumekStateMachine *stateMachine, PatchModel *patchModel,
                      DmxChannelHighlightBuffer *dmxBuffer, DaliBallastHighlightBuffer *daliBuffer);
    ~LiveOutputManager() override;

    QAction *liveOutputAction() const { return m_liveOutputAction; }
    QAction *highlightAction() const { return m_highlightAction; }
    int availability() const { return m_availability; }
    Mode mode() const { return m_mode; }
    const NodeWatcher &watcher() const { return m_watcher; }
    DmxChannelHighlighter &dmxHighlighter() { return *m_dmxHighlighter; }
    DaliBallastHighlighter &daliHighlighter() { return *m_daliHighlighter; }
    void setWizardRunner(WizardRunner runner) { m_wizardRunner = std::move(runner); }

    void onProjectOpened();
    void onProjectClosed();
    void refreshKey();
    void refreshAvailability();
    void onUniverseChanged();
    void retranslateActions();
    void updateIcons();

private:
    void applyTexts();
    void applyIcons();
    void setSerial(const QString &serial);
    void onToggled(Mode mode, bool on);
    void changeMode(Mode mode);
    void applyHighlighters();
    bool isPresent() const;
    bool isAccessible() const;

    NodeController *m_nodeController;
    LumekStateMachine *m_stateMachine;
    PatchModel *m_patchModel;
    NodeWatcher m_watcher;
    std::unique_ptr<DmxChannelHighlighter> m_dmxHighlighter;
    std::unique_ptr<DaliBallastHighlighter> m_daliHighlighter;
    quint16 m_universeKind = 0;
    int m_availability = 0;
    Mode m_mode = Off;
    std::function<void(const Mode &, const Mode &)> m_modeChange;
    QAction *m_liveOutputAction;
    QAction *m_highlightAction;
    WizardRunner m_wizardRunner;
};
