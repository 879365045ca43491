#pragma once

// Tells the user of the program's newer releases: their notes and where to
// download them.

#include "orbisk/widgets/util/helper/helper_widget.h"

class LumekAppEngine;
class SoftwareReleaseDetailsPage;
struct SoftwareReleaseList;

class UpdateSoftwareHelper : public HelperWidget
{
    Q_OBJECT
public:
    enum Pages
    {
        ReleasesPage = 0,
        DetailsPage = 1
    };

    explicit UpdateSoftwareHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    // The releases given instead of the engine's monitor.
    UpdateSoftwareHelper(LumekAppEngine *engine, const SoftwareReleaseList &releases, QWidget *parent = nullptr);

    void retranslateUi() override;
    QString finishButtonText() const override;
    SoftwareReleaseDetailsPage *detailsPage() const { return m_details; }

private:
    void build(const SoftwareReleaseList &releases);

    LumekAppEngine *m_engine;
    SoftwareReleaseDetailsPage *m_details = nullptr;
};
