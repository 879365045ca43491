/*
 * Builds a small wizard about newer program releases. Both constructors end in build(), which sets
 * up either a list page followed by a details page, or the details page alone. Picking an entry
 * hands its version to the details page and then shows that page.
 */
#include "orbisk/helpers/update_software/update_software_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/update_software/software_release_pages.h"

#include <QCoreApplication>

UpdateSoftwareHelper::UpdateSoftwareHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_engine(engine)
{
    build(SoftwareReleaseList::fromEngine(engine));
}

UpdateSoftwareHelper::UpdateSoftwareHelper(LumekAppEngine *engine, const SoftwareReleaseList &releases,
                                           QWidget *parent)
    : HelperWidget(parent), m_engine(engine)
{
    build(releases);
}

void UpdateSoftwareHelper::build(const SoftwareReleaseList &releases)
{
    m_details = new SoftwareReleaseDetailsPage(this, releases);
    // With one release there is nothing to choose, so its details are the whole wizard. An empty
    // list takes the other road and gets a list page.
    if (releases.versions.size() == 1) {
        addPage(DetailsPage, m_details);
        m_details->setButtonMask(4);
        m_details->setRelease(releases.versions.front());
        return;
    }
    auto *list = new AvailableSoftwareReleasesPage(this, releases, releaseProductName(m_engine));
    list->setButtonMask(4);
    addPage(ReleasesPage, list);
    addPage(DetailsPage, m_details);
    m_details->setButtonMask(5);
    connect(list, &HelperMenuPage::activated, this, [this](const QVariant &key) {
        m_details->setRelease(unpackSoftwareVersion(key.toUInt()));
        setCurrentPage(DetailsPage);
    });
}

void UpdateSoftwareHelper::retranslateUi()
{
    setHeaderText(tr("Update %1").arg(releaseProductName(m_engine)));
    HelperWidget::retranslateUi();
}

QString UpdateSoftwareHelper::finishButtonText() const
{
    return QCoreApplication::translate("HelperWidget", "Close");
}
