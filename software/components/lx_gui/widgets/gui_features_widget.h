/*
 * Splits a feature list into a config that holds the owner's decisions, a builder that lays out
 * the rows, and the widget that shows them. The widget owns the config, which points back at it;
 * the builder exists only during the widget's constructor. Changes come in from the manager
 * through featuresChanged, and the user's choices go out through FeatureControl::stateChanged and
 * then featureStateChanged.
 */
#pragma once

#include "lx_engine/appengine/gui_features_manager.h"

#include "lx_objects/gui_features.h"

#include "tarnix_widgets/input/segmented_control.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QFont>

#include <map>
#include <memory>

class QGridLayout;
class QLabel;

using GuiFeature = int;
// Lets the enum be stored in a QVariant and registered by name in the FeatureControl constructor.
Q_DECLARE_METATYPE(GuiFeatures::State)

// Disabled, Auto (where the feature has it) and Enabled.
class FeatureControl : public Tarnix::SegmentedControl
{
    Q_OBJECT
public:
    static constexpr int MINIMUM_WIDTH = 150;

    explicit FeatureControl(GuiFeature feature, QWidget *parent = nullptr);

    GuiFeature feature() const { return m_feature; }
    bool hasAuto() const { return m_hasAuto; }
    void retranslate();

signals:
    // Follows every change of the current index, also one made by code, unless the control's
    // signals are blocked.
    void stateChanged(GuiFeature feature, GuiFeatures::State state);

private:
    GuiFeature m_feature;
    // Fixed at construction, as the number of segments and their indexes depend on it.
    bool m_hasAuto;
};

class GuiFeaturesWidget;

// The rows a widget shows, in order: headings and features.
class AbstractGuiFeaturesWidgetBuilder
{
public:
    // Plain pointers: the widget being built is the parent of all three and deletes them.
    struct FeatureRow
    {
        QLabel *name = nullptr;
        FeatureControl *control = nullptr;
        QLabel *status = nullptr;
    };
    static constexpr int NAME_COLUMN = 0;
    static constexpr int CONTROL_COLUMN = 1;
    static constexpr int STATUS_COLUMN = 2;

    // Installs a new grid layout on the widget. A QWidget takes only one layout, so a widget gets
    // one builder.
    explicit AbstractGuiFeaturesWidgetBuilder(GuiFeaturesWidget *widget);
    virtual ~AbstractGuiFeaturesWidgetBuilder();

    // Called once, after the three text labels are in place. Rows appear in the order in which an
    // implementation calls addHeading and addFeature.
    virtual void build() = 0;
    virtual QFont headingFont() = 0;

    void addHeading(int id);
    void addFeature(GuiFeature id);
    // A row across the three columns.
    void addFullWidth(QWidget *widget);

    QGridLayout *layout() const { return m_layout; }
    // Public because the widget's constructor moves both maps out. They are sorted by id, which
    // need not be the order on screen.
    std::map<int, QLabel *> headings;
    std::map<GuiFeature, FeatureRow> features;

private:
    GuiFeaturesWidget *m_widget;
    QGridLayout *m_layout;
};

// What an owner decides about the widget.
class AbstractGuiFeaturesWidgetConfig
{
public:
    virtual ~AbstractGuiFeaturesWidgetConfig() = default;
    // Null only while no widget is attached.
    virtual std::unique_ptr<AbstractGuiFeaturesWidgetBuilder> createBuilder() = 0;
    // Runs when the rows are connected and already belong to the widget, but before they have any
    // text.
    virtual void afterBuild() {}
    virtual bool showsActiveState() const { return true; }
    virtual bool canDisable(GuiFeature) const { return true; }
    virtual int edition() const { return 0; }

    GuiFeaturesWidget *widget() const { return m_widget; }
    void setWidget(GuiFeaturesWidget *widget) { m_widget = widget; }

private:
    // Set by the widget's constructor. The widget owns this config, so the pointer is not an
    // owning one.
    GuiFeaturesWidget *m_widget = nullptr;
};

// A row per feature with its switch; a choice is reported, not applied.
class GuiFeaturesWidget : public Tarnix::TranslatableWidget<QWidget, Ui::NoForm>, public GuiFeatureListener
{
    Q_OBJECT
public:
    GuiFeaturesWidget(GuiFeaturesManager *manager, std::unique_ptr<AbstractGuiFeaturesWidgetConfig> config,
                      QWidget *parent = nullptr);
    ~GuiFeaturesWidget() override;

    void refreshFrom(const GuiFeatures &record);
    void featuresChanged() override;
    void retranslateUi() override;

    static QString headingText(int id);

    const std::map<GuiFeature, AbstractGuiFeaturesWidgetBuilder::FeatureRow> &featureRows() const { return m_features; }
    const std::map<int, QLabel *> &headingLabels() const { return m_headings; }
    QLabel *introductionLabel() const { return m_introduction; }
    QLabel *explanationLabel() const { return m_explanation; }
    QLabel *hintLabel() const { return m_hint; }

signals:
    // Nothing here stores the choice; a receiver has to write it to the record.
    void featureStateChanged(GuiFeature feature, GuiFeatures::State state);

private:
    // Not owned. refreshFrom asks it about each feature, so it must still exist whenever a refresh
    // can happen.
    GuiFeaturesManager *m_manager;
    std::unique_ptr<AbstractGuiFeaturesWidgetConfig> m_config;
    QLabel *m_introduction = nullptr;
    QLabel *m_explanation = nullptr;
    QLabel *m_hint = nullptr;
    std::map<int, QLabel *> m_headings;
    std::map<GuiFeature, AbstractGuiFeaturesWidgetBuilder::FeatureRow> m_features;
};
