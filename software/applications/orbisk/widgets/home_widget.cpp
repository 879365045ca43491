#include "orbisk/widgets/home_widget.h"

#include "orbisk/widgets/suggestions_widget.h"
#include "orbisk/widgets/support_widget.h"
#include "orbisk/widgets/svg_view.h"

#include "tarnix_widgets/dpi.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

const QString HomeWidget::AppLogo = QStringLiteral("tnrl:/images/app_logo.svg");
const QString HomeWidget::VendorLogo = QStringLiteral("tnrl:/images/vendor_logo.svg");

HomeWidget::HomeWidget(LumekAppEngine *engine, QWidget *parent)
    : QWidget(parent), m_appLogo(new SvgView(this)), m_vendorLogo(new SvgView(this)),
      m_support(new SupportWidget(engine, this)), m_suggestions(new SuggestionsWidget(engine, this))
{
    setObjectName(QStringLiteral("HomeWidget"));
    m_appLogo->setMinimumWidth(int(dpiScaled(200)));
    m_appLogo->setFixedHeight(int(dpiScaled(50)));
    m_vendorLogo->setMinimumWidth(int(dpiScaled(200)));
    m_vendorLogo->setFixedHeight(int(dpiScaled(30)));

    auto *column = new QVBoxLayout;
    column->addWidget(m_appLogo);
    column->addWidget(m_support, 1);
    column->addWidget(m_vendorLogo);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(column);
    layout->addWidget(m_suggestions, 1);
    loadLogos();
}

void HomeWidget::loadLogos()
{
    m_appLogo->setFile(AppLogo);
    m_vendorLogo->setFile(VendorLogo);
}

bool HomeWidget::event(QEvent *event)
{
    // The theme may bring logos of its own.
    if (event->type() == QEvent::StyleChange)
        loadLogos();
    return QWidget::event(event);
}
