#pragma once

#include <QWidget>

class CardButton;
class CenterLayout;
class QLabel;
class RecentFiles;
class RecentProjectsWidget;
class SvgView;

// Where work starts while no project is open: the logo, new and existing
// project, the recent projects and the version, centred in a column.
class LandingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LandingWidget(RecentFiles *recentFiles, QWidget *parent = nullptr);

    SvgView *logo() const { return m_logo; }
    CardButton *newProjectButton() const { return m_newProject; }
    CardButton *openProjectButton() const { return m_openProject; }
    RecentProjectsWidget *recentProjects() const { return m_recent; }
    QLabel *versionLabel() const { return m_version; }
    CenterLayout *centerLayout() const { return m_center; }

    // The version and the build's source revision.
    static QString versionText();

protected:
    bool event(QEvent *event) override;

private:
    SvgView *m_logo;
    CardButton *m_newProject;
    CardButton *m_openProject;
    RecentProjectsWidget *m_recent;
    QLabel *m_version;
    CenterLayout *m_center;
};
