#include "orbisk/helpers/configure_tags/configure_tag_set_page.h"

ConfigureTagSetPage::ConfigureTagSetPage(QWidget *wizard) : HelperPage(wizard)
{
    setObjectName(QStringLiteral("configureTagSetPage"));
    retranslateUi();
}

void ConfigureTagSetPage::retranslateUi() { setFinishButtonText(tr("Save")); }
