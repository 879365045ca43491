#include "orbisk/helpers/configure_tags/configure_tags_helper.h"

#include "orbisk/helpers/configure_tags/configure_tag_set_page.h"
#include "orbisk/helpers/configure_tags/select_behaviour_page.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/util/helper/helper_page.h"

#include <QAction>
#include <QListView>
#include <QVBoxLayout>

ConfigureTagsHelper::ConfigureTagsHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_engine(engine)
{
    auto *listPage = new HelperPage(this);
    m_tagSetList = new ObjectViewWidget(new QListView);
    m_tagSetList->setObjectName(QStringLiteral("tagSetList"));
    auto *column = new QVBoxLayout(listPage);
    column->addWidget(m_tagSetList);
    addPage(TagSetsPage, listPage);
    m_behaviourPage = new SelectBehaviourPage(this);
    addPage(BehaviourPage, m_behaviourPage);
    m_tagSetPage = new ConfigureTagSetPage(this, engine);
    addPage(TagSetPage, m_tagSetPage);
    connect(m_tagSetList->action(ObjectViewWidget::AddAction), &QAction::triggered, this,
            [this] { setCurrentPage(BehaviourPage); });
}

ConfigureTagsHelper::~ConfigureTagsHelper() = default;

bool ConfigureTagsHelper::start() { return setCurrentPage(TagSetsPage); }

void ConfigureTagsHelper::nextPage(HelperPageId current)
{
    if (current == BehaviourPage)
        setCurrentPage(TagSetPage);
}
