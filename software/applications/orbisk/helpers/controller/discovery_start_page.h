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
    void updateStatus();
    Status status() const;
    LumekHeaderLabel *header() const { return m_header; }

protected:
    DiscoveryStartPage(QWidget *wizard, NodeWatcher *watcher, bool needsInitialised);

    virtual QString titleText(bool ready) const = 0;
    // %1 already filled in.
    virtual QString statusText(Status status) const = 0;
    virtual QString discoverText() const = 0;
    NodeWatcher *watcher() const { return m_watcher; }

private:
    NodeWatcher *m_watcher;
    LumekHeaderLabel *m_header;
    bool m_needsInitialised;
};
