/*
 * Hosts the grid and circle pages in a stack and offers the shape selector as a leading action of
 * the view. A click on the selector only writes ShapeProperty to the model; the page changes
 * through showShape(), when a shape state is entered or the model reports a shape the selector
 * does not yet show. Shape 0 is the grid and 1 the circle in the selector, the stack and the state
 * handlers alike, so these must change together. When the array painter's state exits, a
 * half-typed edit is discarded and both pages reload from the model.
 */
#include "orbisk/widgets/array_creation_widget.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/widgets/array_creation_property_widgets.h"
#include "orbisk/widgets/plan/states/lumek_state.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/input/segmented_control.h"

#include <QAbstractState>
#include <QApplication>
#include <QEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace A = FixtureArrayTool;

ArrayCreationWidget::ArrayCreationWidget(const Parts &parts, QWidget *parent)
    : PropertiesView(parent), m_model(parts.model), m_shapes(new Tarnix::SegmentedControl),
      m_shapeAction(std::make_unique<QWidgetAction>(nullptr)), m_stack(new QStackedWidget(this)),
      m_rectangular(new RectangularArrayCreationPropertyWidget(parts.model, parts.lengths)),
      m_circular(new CircularArrayCreationPropertyWidget(parts.model, parts.lengths))
{
    setObjectName(QStringLiteral("ArrayCreationWidget"));
    m_shapes->setIconSize(QSize(24, 24));
    m_shapes->addIconSegment(QIcon(), 0);
    m_shapes->addIconSegment(QIcon(), 1);
    // The action takes ownership of the selector, so m_shapes is valid only while m_shapeAction
    // exists.
    m_shapeAction->setDefaultWidget(m_shapes);
    // The order of these two calls fixes the stack indexes that showShape() relies on. Adding a
    // page also gives it its parent, as both were created without one.
    m_stack->addWidget(m_rectangular);
    m_stack->addWidget(m_circular);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    if (m_model) {
        connect(m_model, &AbstractPropertyModel::valueChanged, this, [this](int id, const QVariant &value) {
            // After a click the selector already holds the new shape, so the model's echo is
            // ignored and the page waits for the state to be entered. A change from elsewhere, say
            // to 1 while the selector shows 0, gets through.
            if (id == A::ShapeProperty && value != m_shapes->currentData())
                showShape(value.toInt());
        });
        connect(m_model, &AbstractPropertyModel::flagsChanged, this, [this](int id, AbstractPropertyModel::Flags flags) {
            if (id == A::ShapeProperty)
                m_shapes->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
        });
    }
    // The stack follows the painter's state, not the click: the state
    // machine decides.
    connect(m_shapes, &Tarnix::SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (m_model)
            m_model->setValue(A::ShapeProperty, m_shapes->segmentData(index));
    });
    if (parts.rectangular)
        connect(parts.rectangular, &QAbstractState::entered, this, [this] { showShape(0); });
    if (parts.circular)
        connect(parts.circular, &QAbstractState::entered, this, [this] { showShape(1); });
    if (parts.arrayPainter)
        connect(parts.arrayPainter, &QAbstractState::exited, this, &ArrayCreationWidget::dropUnfinishedEdit);
    // qobject_cast gives null both for a null state and for one of another type, so no separate
    // test is needed.
    if (auto *painter = qobject_cast<CommittableState *>(parts.arrayPainter)) {
        if (painter->commitAction())
            addLeadingAction(painter->commitAction());
        if (painter->cancelAction())
            addLeadingAction(painter->cancelAction());
    }
    addLeadingAction(m_shapeAction.get());
    // Both calls loop over the segments, so they must come after the segments have been added.
    retranslateUi();
    refreshIcons();
    showShape(m_model ? m_model->value(A::ShapeProperty).toInt() : 0);
}

// Defined here because unique_ptr needs the complete QWidgetAction type to delete it, and the
// header only declares it.
ArrayCreationWidget::~ArrayCreationWidget()
{
    // The selector lives in the action, which may be on a tool bar elsewhere.
    m_shapeAction.reset();
}

void ArrayCreationWidget::dropUnfinishedEdit()
{
    // With the focus outside this view there is no edit to drop, and the pages are left as they
    // are.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        return;
    // The array is gone: a number typed but not entered would reach the
    // next array when the hidden page lets the focus go.
    {
        // Covers only the focused widget and ends with this block, so the reload below runs with
        // signals on again.
        const QSignalBlocker blocker(focused);
        focused->clearFocus();
    }
    // The casts give both list elements one type, which the loop needs to deduce its list. The
    // hidden page is reloaded too, and a page without a model is skipped.
    for (ArrayCreationPropertyWidget *page : {static_cast<ArrayCreationPropertyWidget *>(m_rectangular),
                                              static_cast<ArrayCreationPropertyWidget *>(m_circular)})
        if (AbstractPropertyModel *model = page->model())
            for (int32_t id : model->properties())
                page->refreshValue(id);
}

void ArrayCreationWidget::showShape(int shape)
{
    // Without the block, moving the selector would write the shape back to the model as if it had
    // been clicked. Restoring the earlier state, not plain false, keeps a block set by a caller.
    const bool blocked = m_shapes->blockSignals(true);
    m_shapes->setCurrentIndex(m_shapes->findData(shape));
    m_shapes->blockSignals(blocked);
    // The shape is used directly as the page index; a value such as 2, with two pages, leaves the
    // current page showing.
    if (shape >= 0 && shape < m_stack->count())
        m_stack->setCurrentIndex(shape);
}

void ArrayCreationWidget::refreshIcons()
{
    m_rectangular->refreshIcons();
    m_circular->refreshIcons();
    for (int index = 0; index < m_shapes->count(); ++index) {
        const QString name = FixtureArray::shapeIconName(m_shapes->segmentData(index).toInt());
        m_shapes->setSegmentIcon(index, name.isEmpty() ? QIcon()
                                                       : LumekStyle::themedIcon(themeIconPath(name), palette(), 24));
    }
}

void ArrayCreationWidget::retranslateUi()
{
    for (int index = 0; index < m_shapes->count(); ++index)
        m_shapes->setSegmentToolTip(index, FixtureArray::shapeName(m_shapes->segmentData(index).toInt()));
}

bool ArrayCreationWidget::event(QEvent *event)
{
    // The icons are made with palette(), so they are built again on a style change. The base class
    // still handles the event, but its result is dropped and true is returned.
    if (event->type() == QEvent::StyleChange) {
        refreshIcons();
        PropertiesView::event(event);
        return true;
    }
    return PropertiesView::event(event);
}
