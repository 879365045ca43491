/*
 * Shows the times and skew settings of a property model and writes the user's edits back to it.
 * Values arrive through onValueChanged() and visibility through onFlagsChanged(), while the
 * connections made in the constructor carry edits the other way. A property id is at once the grid
 * row and the array index, so the ids, the label texts and the arrays must keep the same order,
 * with the time rows first.
 */
#include "orbisk/widgets/timeline/timeline_element_time_widget.h"

#include "orbisk/property_models/timeline_element_time_model.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_objects/enum_names.h"

#include "tarnix_widgets/enum_combo.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

#include <utility>

TimelineElementTimeWidget::TimelineElementTimeWidget(SceneEditor *sceneEditor, QWidget *parent)
    : TranslatableWidget(parent), m_skewType(new QComboBox(this)), m_skewDirection(new QComboBox(this))
{
    setObjectName(QStringLiteral("TimelineElementTimeWidget"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int row = 0; row < RowCount; ++row) {
        m_labels[size_t(row)] = new QLabel(this);
        m_labels[size_t(row)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(m_labels[size_t(row)], row, 0);
    }
    for (int row = 0; row < TimeRows; ++row) {
        auto *edit = new Tarnix::NaturalTimeEditWidget(this);
        m_times[size_t(row)] = edit;
        grid->addWidget(edit, row, 1);
        // The edit reads a text the user cleared as 0, which would move
        // every selected element: a cleared edit counts as no time.
        connect(edit, &QLineEdit::textEdited, this,
                [this, row](const QString &text) { m_cleared[size_t(row)] = text.trimmed().isEmpty(); });
        // The flag is read and reset in one step, so it counts for a single edit only. If the user
        // empties the field and presses Enter, the model's time is put back, and the next end of
        // editing is judged by its own text. textEdited reports typing only, so a refresh from the
        // model does not touch the flag.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, row] {
            const bool cleared = std::exchange(m_cleared[size_t(row)], false);
            // An edit without a valid time leaves the elements as they are.
            if (cleared || edit->time() == Tarnix::NaturalTimeEditWidget::NoTime) {
                refreshValue(row);
                return;
            }
            // Refused or not, the model may hold another time than the one
            // typed (elements stopped by their neighbours) without telling,
            // when what the selection shares reads as before.
            setModelValue(row, QVariant(edit->time()));
            refreshValue(row);
        });
    }
    grid->addWidget(m_skewType, TimelineElementTimeModel::SkewType, 1);
    grid->addWidget(m_skewDirection, TimelineElementTimeModel::SkewDirection, 1);
    // The empty row after the last one takes the spare height and keeps the others together at the
    // top.
    grid->setRowStretch(RowCount, 1);

    addTranslation(std::make_unique<Tarnix::EnumCombo<SkewType>>(
        m_skewType, SkewType(0), SkewType(SkewTypeCount), [](SkewType v) {
            // The enum's name serves as the translation key. The temporary UTF-8 bytes live until
            // the end of the full expression, so the pointer stays valid during the call.
            return QCoreApplication::translate("Skew Type", EnumNames::skewTypeName(v).toUtf8().constData());
        }));
    addTranslation(std::make_unique<Tarnix::EnumCombo<SkewDirection>>(
        m_skewDirection, SkewDirection(0), SkewDirection(SkewDirectionCount),
        [](SkewDirection v) {
            return QCoreApplication::translate("Skew Direction", EnumNames::skewDirectionName(v).toUtf8().constData());
        }));
    for (auto [combo, id] : {std::pair(m_skewType, int(TimelineElementTimeModel::SkewType)),
                             std::pair(m_skewDirection, int(TimelineElementTimeModel::SkewDirection))}) {
        // Plain copies, because a lambda in C++17 cannot capture structured bindings.
        QComboBox *box = combo;
        const int property = id;
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, box, property](int index) {
            // The model gets the enum value stored with the item, not the item's position in the
            // list.
            sendModelValue(property, box->itemData(index, Qt::UserRole));
        });
    }
    retranslateUi();

    // The model is attached last, when each label, edit and combo box it may update exists.
    // Without a scene editor or element editor the column stays without a model.
    if (sceneEditor && sceneEditor->timelineElementEditor())
        setModel(sceneEditor->timelineElementEditor()->timeModel());
}

// A focused edit that goes with its column reports the end of its editing
// when this part of the column is already gone.
TimelineElementTimeWidget::~TimelineElementTimeWidget()
{
    // The child widgets are deleted by the base class, after members such as m_cleared are gone,
    // so a late signal would run a lambda on destroyed data.
    for (int row = 0; row < RowCount; ++row)
        disconnect(editor(row), nullptr, this, nullptr);
}

// Maps a property id to its input widget, and gives null for an id that has none.
QWidget *TimelineElementTimeWidget::editor(int row) const
{
    if (row >= 0 && row < TimeRows)
        return m_times[size_t(row)];
    if (row == TimelineElementTimeModel::SkewType)
        return m_skewType;
    if (row == TimelineElementTimeModel::SkewDirection)
        return m_skewDirection;
    return nullptr;
}

void TimelineElementTimeWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    if (propertyId >= 0 && propertyId < TimeRows)
        updateTimeEdit(m_times[size_t(propertyId)], value);
    else if (propertyId == TimelineElementTimeModel::SkewType)
        updateComboBox(m_skewType, value, Qt::UserRole);
    else if (propertyId == TimelineElementTimeModel::SkewDirection)
        updateComboBox(m_skewDirection, value, Qt::UserRole);
}

void TimelineElementTimeWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    // The id is used as an array index below and the editor is used without a null check, so ids
    // outside the rows must be dropped here.
    if (propertyId < 0 || propertyId >= RowCount)
        return;
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    m_labels[size_t(propertyId)]->setVisible(visible);
    editor(propertyId)->setVisible(visible);
}

void TimelineElementTimeWidget::retranslateUi()
{
    // In the order of the property ids. The macro only marks the texts for extraction; the lookup
    // happens in the loop at each call, so the labels follow a change of language.
    static const char *const texts[RowCount] = {
        QT_TRANSLATE_NOOP("TimelineElementTimeWidget", "Start"),
        QT_TRANSLATE_NOOP("TimelineElementTimeWidget", "End"),
        QT_TRANSLATE_NOOP("TimelineElementTimeWidget", "Length"),
        QT_TRANSLATE_NOOP("TimelineElementTimeWidget", "Fade"),
        QT_TRANSLATE_NOOP("TimelineElementTimeWidget", "Release"),
        QT_TRANSLATE_NOOP("TimelineElementTimeWidget", "Skew type"),
        QT_TRANSLATE_NOOP("TimelineElementTimeWidget", "Skew direction"),
    };
    for (int row = 0; row < RowCount; ++row)
        m_labels[size_t(row)]->setText(QCoreApplication::translate("TimelineElementTimeWidget", texts[row]));
}
