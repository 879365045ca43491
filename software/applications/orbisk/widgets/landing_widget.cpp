#include "orbisk/widgets/landing_widget.h"

#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/home_widget.h"
#include "orbisk/widgets/recent_projects_widget.h"
#include "orbisk/widgets/svg_view.h"

#include "tarnix_widgets/center_layout.h"
#include "tarnix_widgets/dpi.h"

#include "tarnix_core/settings/recent_files.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"
#include "tarnix_core/util/running_version.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

LandingWidget::LandingWidget(RecentFiles *recentFiles, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LandingWidget"));
    // Without the application's list the page shows an empty one.
    if (!recentFiles)
        recentFiles = new RecentFiles(0, this);
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("landingColumn"));
    column->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_logo = new SvgView(column);
    m_logo->setFixedHeight(int(dpiScaled(100)));
    m_logo->setFile(HomeWidget::AppLogo);
    m_newProject = new CardButton(column);
    m_newProject->setObjectName(QStringLiteral("newProjectButton"));
    m_openProject = new CardButton(column);
    m_openProject->setObjectName(QStringLiteral("openProjectButton"));
    if (auto *app = qobject_cast<TarnixApp *>(QCoreApplication::instance())) {
        m_newProject->setDefaultAction(app->fileAction(TarnixApp::NewAction));
        m_openProject->setDefaultAction(app->fileAction(TarnixApp::OpenAction));
    }
    m_recent = new RecentProjectsWidget(recentFiles, column);
    m_version = new QLabel(versionText(), column);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(column);
    layout->addWidget(m_logo);
    layout->addSpacing(int(dpiScaled(10)));
    layout->addWidget(m_newProject);
    layout->addWidget(m_openProject);
    layout->addWidget(m_recent, 1);
    layout->addWidget(m_version);

    m_center = new CenterLayout(this);
    m_center->setHorizontalFraction(0.5);
    m_center->addWidget(column);
}

QString LandingWidget::versionText()
{
    return runningSoftwareVersion().toString(true) + tr(" (Revision %1)").arg(buildRevision());
}

bool LandingWidget::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        m_logo->setFile(HomeWidget::AppLogo);
    else if (event->type() == QEvent::LanguageChange)
        m_version->setText(versionText());
    return QWidget::event(event);
}
