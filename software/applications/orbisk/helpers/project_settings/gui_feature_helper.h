#pragma once

// A short, fixed choice of the project's optional interface features. Every
// switch is its own undo step at once, so the wizard has no Cancel and no
// undo scope.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_gui/widgets/gui_features_widget.h"

class LumekAppEngine;

class GuiFeaturesWidgetBuilder : public AbstractGuiFeaturesWidgetBuilder
{
public:
    using AbstractGuiFeaturesWidgetBuilder::AbstractGuiFeaturesWidgetBuilder;
    void build() override;
    QFont headingFont() override;
};

class GuiFeaturesWidgetConfig : public AbstractGuiFeaturesWidgetConfig
{
public:
    std::unique_ptr<AbstractGuiFeaturesWidgetBuilder> createBuilder() override;
    // The rows' "Active" labels stay hidden here.
    bool showsActiveState() const override { return false; }
};

class GuiFeaturesHelperPage : public HelperPage
{
    Q_OBJECT

public:
    GuiFeaturesHelperPage(LumekAppEngine *engine, QWidget *wizard);

    GuiFeaturesWidget *featuresWidget() const { return m_features; }

private:
    LumekAppEngine *m_engine;
    GuiFeaturesWidget *m_features;
};

class GuiFeatureHelper : public HelperWidget
{
    Q_OBJECT

public:
    explicit GuiFeatureHelper(LumekAppEngine *engine, QWidget *parent = nullptr);

    void retranslateUi() override;

    GuiFeaturesHelperPage *page() const { return m_page; }

private:
    GuiFeaturesHelperPage *m_page;
};
