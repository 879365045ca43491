#pragma once

// The page on which the image file of a background is chosen.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

class BackgroundElementPropertyModel;

class BrowseForCanvasImageHelperPage : public HelperFileBrowserPage
{
    Q_OBJECT

public:
    static const QString SettingsKey;

    BrowseForCanvasImageHelperPage(QWidget *wizard, BackgroundElementPropertyModel *buffer);

    void retranslateUi() override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

private:
    BackgroundElementPropertyModel *m_buffer;
};
