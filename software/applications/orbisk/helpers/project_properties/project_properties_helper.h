#pragma once

// The small wizard that edits the project's profile and its locale: a menu,
// and one page for each whose Commit is one undo step.

#include "orbisk/widgets/util/helper/helper_widget.h"

class LumekAppEngine;
class ProjectLocaleEditPage;
class ProjectProfilePropertiesPage;
class ProjectProfilePropertyModel;
class ProjectPropertiesMenuPage;

class ProjectPropertiesHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page { MenuPage = 0, ProfilePage = 1, LocalePage = 2 };

    explicit ProjectPropertiesHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~ProjectPropertiesHelper() override;

    bool start() override;
    void retranslateUi() override;

    void loadProfile();
    // False when the command changed nothing and was dropped.
    bool commitProfile();

    ProjectProfilePropertyModel *profileModel() const { return m_profileModel; }
    ProjectPropertiesMenuPage *menuPage() const { return m_menuPage; }
    ProjectProfilePropertiesPage *profilePage() const { return m_profilePage; }
    ProjectLocaleEditPage *localePage() const { return m_localePage; }

private:
    LumekAppEngine *m_engine;
    ProjectProfilePropertyModel *m_profileModel = nullptr;
    ProjectProfilePropertiesPage *m_profilePage = nullptr;
    ProjectPropertiesMenuPage *m_menuPage = nullptr;
    ProjectLocaleEditPage *m_localePage = nullptr;
};
