#include "orbisk/helpers/authenticate_user_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/controller/node_login_page.h"

AuthenticateUserHelper::AuthenticateUserHelper(LumekAppEngine *engine, const NodeKey &key, QWidget *parent)
    : HelperWidget(parent), m_page(new NodeLoginPage(this, engine->nodeController()))
{
    addPage(0, m_page);
    m_page->watcher()->setKey(key);
    m_page->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    connect(m_page, &NodeLoginPage::authenticated, this, &HelperWidget::accept);
}

QString AuthenticateUserHelper::finishButtonText() const { return tr("Log In"); }

void AuthenticateUserHelper::retranslateUi()
{
    setHeaderText(tr("Authenticate"));
    m_page->setPrompt(tr("Enter your credentials to access restricted functions."));
    HelperWidget::retranslateUi();
}
