#pragma once

#include "orbisk/widgets/util/helper/helper_page.h"

// The tags wizard's page that edits one tag set; its Finish button saves it.
class ConfigureTagSetPage : public HelperPage
{
    Q_OBJECT
public:
    explicit ConfigureTagSetPage(QWidget *wizard);
    void retranslateUi() override;
};
