/*
 * Fills a grid with one row per feature, shows the stored states in it and passes the user's
 * choices on as a signal. The config creates a builder, the builder adds the rows, and the widget
 * then takes over its maps of labels and controls and drops it. Labels and segments start without
 * text; retranslateUi supplies it, both at construction and whenever it is called again.
 * featuresChanged loads the record of the current database and hands it to refreshFrom, which sets
 * the controls without reporting a choice.
 */
#include "lx_gui/widgets/gui_features_widget.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

constexpr Archive::ArrayId featuresMiscArray = 0;

// The position in this array is the heading id. The macro only marks the strings for extraction;
// headingText translates them at each call, so a change of language takes effect.
const char *const featuresHeadings[] = {QT_TRANSLATE_NOOP("QObject", "Protocols"),
                                        QT_TRANSLATE_NOOP("QObject", "Trigger"),
                                        QT_TRANSLATE_NOOP("QObject", "Devices"),
                                        QT_TRANSLATE_NOOP("QObject", "Editors"), QT_TRANSLATE_NOOP("QObject", "Tags")};

} // namespace

FeatureControl::FeatureControl(GuiFeature feature, QWidget *parent)
    : SegmentedControl(parent), m_feature(feature), m_hasAuto(GuiFeatures::hasAuto(feature))
{
    // The signal is declared with these type names, and Qt needs them registered to carry the
    // arguments through a queued connection. GuiFeature is an alias of int and still needs its own
    // name registered.
    qRegisterMetaType<GuiFeature>("GuiFeature");
    qRegisterMetaType<GuiFeatures::State>("GuiFeatures::State");
    addSegment(QString(), int(GuiFeatures::Disabled));
    if (m_hasAuto)
        addSegment(QString(), int(GuiFeatures::Auto));
    addSegment(QString(), int(GuiFeatures::Enabled));
    retranslate();
    setMinimumWidth(MINIMUM_WIDTH);
    // Connected after the segments are added, so index changes during setup are not reported. The
    // state comes from the segment's data and not from its index: without Auto, index 1 is
    // Enabled. Data that is no number is reported as Disabled.
    connect(this, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        bool ok = false;
        const int state = segmentData(index).toInt(&ok);
        emit stateChanged(m_feature, ok ? GuiFeatures::State(state) : GuiFeatures::Disabled);
    });
}

void FeatureControl::retranslate()
{
    // Must follow the order in which the constructor added the segments: Enabled is at index 2
    // with Auto and at index 1 without it.
    int index = 0;
    setSegmentText(index++, QCoreApplication::translate("FeatureControl", "Disabled"));
    if (m_hasAuto)
        setSegmentText(index++, QCoreApplication::translate("FeatureControl", "Auto"));
    setSegmentText(index, QCoreApplication::translate("FeatureControl", "Enabled"));
}

AbstractGuiFeaturesWidgetBuilder::AbstractGuiFeaturesWidgetBuilder(GuiFeaturesWidget *widget)
    : m_widget(widget), m_layout(new QGridLayout(widget))
{
}

AbstractGuiFeaturesWidgetBuilder::~AbstractGuiFeaturesWidgetBuilder() = default;

void AbstractGuiFeaturesWidgetBuilder::addFullWidth(QWidget *item)
{
    // rowCount() is the index just past the last row, so each call appends. An empty QGridLayout
    // already counts one row, so the first item lands in row 1.
    m_layout->addWidget(item, m_layout->rowCount(), NAME_COLUMN, 1, 3);
}

void AbstractGuiFeaturesWidgetBuilder::addHeading(int id)
{
    auto *label = new QLabel(m_widget);
    label->setFont(headingFont());
    addFullWidth(label);
    // Each id should be used once: a second heading with the same id replaces this entry, and the
    // first label would then get no text.
    headings[id] = label;
}

void AbstractGuiFeaturesWidgetBuilder::addFeature(GuiFeature id)
{
    FeatureRow row;
    row.name = new QLabel(m_widget);
    row.name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.control = new FeatureControl(id, m_widget);
    row.status = new QLabel(m_widget);
    row.status->hide();
    // Read once before the first addWidget, which raises rowCount(); reading it again would put
    // the three parts on different rows.
    const int at = m_layout->rowCount();
    m_layout->addWidget(row.name, at, NAME_COLUMN);
    m_layout->addWidget(row.control, at, CONTROL_COLUMN);
    m_layout->addWidget(row.status, at, STATUS_COLUMN);
    features[id] = row;
}

GuiFeaturesWidget::GuiFeaturesWidget(GuiFeaturesManager *manager,
                                     std::unique_ptr<AbstractGuiFeaturesWidgetConfig> config, QWidget *parent)
    : TranslatableWidget(parent), GuiFeatureListener(manager), m_manager(manager), m_config(std::move(config))
{
    // Has to come before createBuilder, which may return null while no widget is attached.
    m_config->setWidget(this);
    std::unique_ptr<AbstractGuiFeaturesWidgetBuilder> builder = m_config->createBuilder();
    for (QLabel **label : {&m_introduction, &m_explanation, &m_hint}) {
        *label = new QLabel(this);
        (*label)->setWordWrap(true);
        builder->addFullWidth(*label);
    }
    builder->build();
    QGridLayout *grid = builder->layout();
    // The stretch goes to the empty row after the last one, so spare height collects below the
    // rows instead of spreading them apart.
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnStretch(AbstractGuiFeaturesWidgetBuilder::STATUS_COLUMN, 1);
    // Only the maps move. The labels and controls are children of this widget and outlive the
    // builder.
    m_headings = std::move(builder->headings);
    m_features = std::move(builder->features);
    for (const auto &entry : m_features)
        connect(entry.second.control, &FeatureControl::stateChanged, this, &GuiFeaturesWidget::featureStateChanged);
    m_config->afterBuild();
    builder.reset();
    retranslateUi();
    // Watching starts last, because featuresChanged walks m_features and needs the finished rows.
    watchAllFeatures(true);
}

GuiFeaturesWidget::~GuiFeaturesWidget() = default;

QString GuiFeaturesWidget::headingText(int id)
{
    // Valid ids are 0 to 4; any other id gives an empty heading.
    if (id < 0 || id >= int(std::size(featuresHeadings)))
        return QString();
    return QCoreApplication::translate("QObject", featuresHeadings[id]);
}

void GuiFeaturesWidget::refreshFrom(const GuiFeatures &record)
{
    const bool active = m_config->showsActiveState();
    for (const auto &entry : m_features) {
        const GuiFeature id = entry.first;
        const AbstractGuiFeaturesWidgetBuilder::FeatureRow &row = entry.second;
        // The stored state doubles as the segment index when all three segments exist. Without
        // Auto the indexes above 0 move down by one: 2 becomes 1, and 1 becomes 0.
        int state = record.getFeature(id);
        // A stored Auto without an Auto segment shows as Disabled.
        if (!row.control->hasAuto() && state > 0)
            --state;
        {
            // Without the blocker, setting the index would emit stateChanged and a refresh would
            // look like a choice made by the user.
            const QSignalBlocker blocker(row.control);
            // A state outside the segments is clamped: 5 with three segments selects index 2.
            row.control->setCurrentIndex(qBound(0, state, row.control->count() - 1));
        }
        // Segment 0 is Disabled. It cannot be chosen while the feature is in use or when the
        // config forbids it.
        row.control->setSegmentEnabled(0, !m_manager->isInUse(id) && m_config->canDisable(id));
        row.status->setVisible(active && m_manager->isAvailable(id));
    }
}

void GuiFeaturesWidget::featuresChanged()
{
    const Archive::ObjectPtr<GuiFeatures> record(
        Archive::getObject(featuresMiscArray, GuiFeatures::OBJECT_ID, Archive::currentDatabaseId()));
    // A database without the record shows the states of a default GuiFeatures.
    refreshFrom(record ? *record : GuiFeatures());
}

void GuiFeaturesWidget::retranslateUi()
{
    m_introduction->setText(tr("Enable the project features that you need."));
    m_explanation->setText(tr("Enabled features are always available.\nDisabled features are never available.\n"
                              "Features set to Auto will be made available as they are needed."));
    m_hint->setText(tr("Hover over the feature name for a description of the feature."));
    for (const auto &entry : m_headings)
        entry.second->setText(headingText(entry.first));
    const int edition = m_config->edition();
    for (const auto &entry : m_features) {
        entry.second.name->setText(GuiFeatures::featureName(entry.first, edition));
        entry.second.name->setToolTip(GuiFeatures::featureDescription(entry.first, edition));
        entry.second.status->setText(tr("Active"));
        entry.second.control->retranslate();
    }
}
