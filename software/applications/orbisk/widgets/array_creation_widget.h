#pragma once

#include "tarnix_widgets/properties_view.h"
#include "tarnix_widgets/translatable_widget.h"

#include <memory>

class ArrayCreationToolPropertyModel;
class CircularArrayCreationPropertyWidget;
class QAbstractState;
class QStackedWidget;
class QWidgetAction;
class RectangularArrayCreationPropertyWidget;
namespace Tarnix {
class LengthStrategy;
class SegmentedControl;
} // namespace Tarnix

// The array tool's page: the grid and circle pages in a stack, and the
// shape selector on the panel's tool bar beside the painter's commit and
// cancel.
class ArrayCreationWidget : public PropertiesView<Tarnix::TranslatableWidget<QWidget, Ui::NoForm>>
{
    Q_OBJECT
public:
    struct Parts
    {
        ArrayCreationToolPropertyModel *model = nullptr;
        std::shared_ptr<Tarnix::LengthStrategy> lengths;
        // The painter's states; the first holds commit and cancel.
        QAbstractState *arrayPainter = nullptr;
        QAbstractState *rectangular = nullptr;
        QAbstractState *circular = nullptr;
    };
    explicit ArrayCreationWidget(const Parts &parts, QWidget *parent = nullptr);
    ~ArrayCreationWidget() override;

    void showShape(int shape);
    void refreshIcons();
    void retranslateUi() override;

    QStackedWidget *stack() const { return m_stack; }
    Tarnix::SegmentedControl *shapeSelector() const { return m_shapes; }
    RectangularArrayCreationPropertyWidget *rectangularPage() const { return m_rectangular; }
    CircularArrayCreationPropertyWidget *circularPage() const { return m_circular; }

protected:
    bool event(QEvent *event) override;

private:
    void dropUnfinishedEdit();

    ArrayCreationToolPropertyModel *m_model;
    Tarnix::SegmentedControl *m_shapes;
    std::unique_ptr<QWidgetAction> m_shapeAction;
    QStackedWidget *m_stack;
    RectangularArrayCreationPropertyWidget *m_rectangular;
    CircularArrayCreationPropertyWidget *m_circular;
};
