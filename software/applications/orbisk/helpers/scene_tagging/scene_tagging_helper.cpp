#include "orbisk/helpers/scene_tagging/scene_tagging_helper.h"

#include "orbisk/widgets/tags_view.h"
#include "orbisk/widgets/util/helper/helper_page.h"

#include <QHBoxLayout>
#include <QListView>

SceneTaggingHelper::SceneTaggingHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_engine(engine), m_scenes(new QListView), m_tags(new TagsView)
{
    auto *page = new HelperPage(this);
    m_scenes->setObjectName(QStringLiteral("sceneView"));
    m_tags->setObjectName(QStringLiteral("tagsView"));
    m_tags->setLayoutMode(TagsView::Stacked);
    auto *row = new QHBoxLayout(page);
    row->addWidget(m_scenes, 1);
    row->addWidget(m_tags, 2);
    addPage(0, page);
}

SceneTaggingHelper::~SceneTaggingHelper() = default;

bool SceneTaggingHelper::start() { return setCurrentPage(0); }
