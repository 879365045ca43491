#include "orbisk/helpers/configure_tags/select_behaviour_page.h"

SelectBehaviourPage::SelectBehaviourPage(QWidget *wizard) : HelperPage(wizard)
{
    setObjectName(QStringLiteral("selectBehaviourPage"));
}
