#include "orbisk/helpers/controller/discovery_start_page.h"

#include "orbisk/widgets/lumek_header_label.h"

#include "hardware/controller_network/node_watcher.h"

#include <QVBoxLayout>

DiscoveryStartPage::DiscoveryStartPage(QWidget *wizard, NodeWatcher *watcher, bool needsInitialised)
    : HelperPage(wizard), m_watcher(watcher), m_header(new LumekHeaderLabel(this)),
      m_needsInitialised(needsInitialised)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addStretch(1);
    connect(m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        updateStatus();
        emit validityChanged();
    });
}

DiscoveryStartPage::Status DiscoveryStartPage::status() const
{
    if (m_watcher->key().serial.isEmpty())
        return NoController;
    if (!m_watcher->isReachable())
        return NotOnline;
    if (!m_watcher->hasDirectAddress())
        return CloudOnly;
    if (m_needsInitialised && !m_watcher->isPresent())
        return Uninitialised;
    if (!m_watcher->sameNetwork())
        return WrongNetwork;
    if (!m_watcher->sameFirmware())
        return OtherFirmware;
    if (m_watcher->isTransferring())
        return Transferring;
    return Ready;
}

bool DiscoveryStartPage::isComplete() const
{
    return status() == Ready;
}

void DiscoveryStartPage::retranslateUi()
{
    updateStatus();
    setNextButtonText(tr("Discover"));
}

void DiscoveryStartPage::updateStatus()
{
    const Status now = status();
    m_header->setTitle(titleText(now == Ready));
    m_header->setSubtitle(statusText(now));
}

QString DiscoveryStartPage::statusText(Status status) const
{
    const QString name = m_watcher->displayName();
    switch (status) {
    case NoController:
        return tr("An %1 has not been assigned to the project.").arg(m_watcher->modelName());
    case NotOnline:
        return tr("%1 is not online.").arg(name);
    case CloudOnly:
        return cloudOnlyText();
    case Uninitialised:
        return tr("The security settings of %1 need to be initialised before it can be used.").arg(name);
    case WrongNetwork:
        return tr("%1 is on the wrong network.").arg(name);
    case OtherFirmware:
        return tr("%1 is running a different firmware version.").arg(name);
    case Transferring:
        return tr("%1 is currently performing a file transfer.").arg(name);
    case Ready:
        break;
    }
    return tr("Press Discover to start.");
}
