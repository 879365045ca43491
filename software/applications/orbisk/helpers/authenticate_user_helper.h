#pragma once

// The one-page wizard that logs the user in to one secured controller so
// that its restricted functions become available. Nothing in the project
// changes, so it has no undo scope.

#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/value_records.h"

class LumekAppEngine;
class NodeLoginPage;

class AuthenticateUserHelper : public HelperWidget
{
    Q_OBJECT

public:
    AuthenticateUserHelper(LumekAppEngine *engine, const NodeKey &key, QWidget *parent = nullptr);

    QString finishButtonText() const override;
    void retranslateUi() override;

    NodeLoginPage *loginPage() const { return m_page; }

private:
    NodeLoginPage *m_page;
};
