/*
 * Builds a fixed list of feature switches, fills it from the stored record and writes each change
 * back at once. The config supplies the builder that lays out the headings and rows, and the
 * features widget reports a switched row through featureStateChanged. The page turns that signal
 * into a command on the engine's undo manager and keeps no pending edits.
 */
#include "orbisk/helpers/project_settings/gui_feature_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/project_settings_commands.h"

#include "lx_objects/gui_features.h"
#include "tarnix_core/archive/database.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

void GuiFeaturesWidgetBuilder::build()
{
    // Headings index the widget's heading names; features are feature numbers.
    const std::pair<int, std::vector<GuiFeature>> sections[] = {
        {0, {5}}, {2, {41}}, {4, {42}}, {1, {43}}, {3, {44, 45}}};
    // Rows are added in array order and not by heading number: 0, 2, 4, 1, 3. The last heading has
    // two features, 44 and 45.
    for (const auto &section : sections) {
        addHeading(section.first);
        for (GuiFeature feature : section.second)
            addFeature(feature);
    }
}

QFont GuiFeaturesWidgetBuilder::headingFont()
{
    QFont font;
    font.setPointSize(12);
    return font;
}

std::unique_ptr<AbstractGuiFeaturesWidgetBuilder> GuiFeaturesWidgetConfig::createBuilder()
{
    // Without a widget there is nothing to build into, so the caller has to cope with a null
    // builder.
    if (!widget())
        return nullptr;
    return std::make_unique<GuiFeaturesWidgetBuilder>(widget());
}

GuiFeaturesHelperPage::GuiFeaturesHelperPage(LumekAppEngine *engine, QWidget *wizard)
    : HelperPage(wizard), m_engine(engine),
      m_features(new GuiFeaturesWidget(engine->guiFeaturesManager(), std::make_unique<GuiFeaturesWidgetConfig>()))
{
    // Relies on the features widget having a layout as soon as it is constructed; layout() would
    // otherwise be null.
    m_features->layout()->setContentsMargins(0, 0, 0, 0);
    connect(m_features, &GuiFeaturesWidget::featureStateChanged, this,
            [this](GuiFeature feature, GuiFeatures::State state) {
                m_engine->undoManager()->push(std::make_unique<EditGuiFeaturesCommand>(feature, int(state)));
            });
    const Archive::ObjectPtr<GuiFeatures> record(
        Archive::getObject(0, GuiFeatures::OBJECT_ID, Archive::currentDatabaseId()));
    // A project without the record shows the default features.
    m_features->refreshFrom(record ? *record : GuiFeatures());

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setContentsMargins(0, 0, 0, 0);
    scroll->setWidgetResizable(true);
    // The features widget was created without a parent; setWidget makes the scroll area its owner.
    scroll->setWidget(m_features);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

GuiFeatureHelper::GuiFeatureHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_page(new GuiFeaturesHelperPage(engine, this))
{
    addPage(0, m_page);
    m_page->setButtonMask(HelperButton::Finish);
    setCurrentPage(0);
}

void GuiFeatureHelper::retranslateUi()
{
    setHeaderText(QCoreApplication::translate("HelperWidget", "Configure Project Features"));
    HelperWidget::retranslateUi();
}
