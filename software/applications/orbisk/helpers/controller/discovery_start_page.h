#pragma once

// The first page of the discovery wizards: whether the project's controller
// can run a discovery now, and if not, why. Each wizard words it.

#include "orbisk/widgets/util/helper/helper_page.h"

class LumekHeaderLabel;
class NodeWatcher;

class DiscoveryStartPage : public HelperPage
{
    Q_OBJECT

public:
    enum Status
    {
        NoController,
        NotOnline,
        CloudOnly,
        // Only where the wizard needs a controller set up for secure use.
        Uninitialised,
        WrongNetwork,
        OtherFirmware,
        Transferring,
        Ready
    };

    bool isComplete() const override;
    void retranslateUi() override;
    // The subtitle of that status, with the controller's name filled in.
    QString statusText(Status status) const;
    void updateStatus();
    Status status() const;
    LumekHeaderLabel *header() const { return m_header; }

protected:
    DiscoveryStartPage(QWidget *wizard, NodeWatcher *watcher, bool needsInitialised);

    virtual QString titleText(bool ready) const = 0;
    // Why the wizard's discovery cannot go through the cloud.
    virtual QString cloudOnlyText() const = 0;
    NodeWatcher *watcher() const { return m_watcher; }

private:
    NodeWatcher *m_watcher;
    LumekHeaderLabel *m_header;
    bool m_needsInitialised;
};
