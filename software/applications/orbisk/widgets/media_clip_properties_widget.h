#pragma once

#include "tarnix_widgets/properties_view.h"
#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

class LumekAppEngine;
class LumekProgressiveDisclosureButton;
class MediaClipPropertyModel;
class QLabel;
class QLineEdit;

// The media page: the selected clips' name and, under a disclosure button,
// what their files tell of them.
class MediaClipPropertiesWidget
    : public PropertiesView<Tarnix::TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT
public:
    explicit MediaClipPropertiesWidget(MediaClipPropertyModel *model, QWidget *parent = nullptr);
    ~MediaClipPropertiesWidget() override;

    QLineEdit *nameEdit() const { return m_name; }
    // 0 format, 1 resolution, 2 duration, 3 frame rate, 4 bit rate.
    QLabel *valueLabel(int row) const { return row >= 0 && row < 5 ? m_values[row] : nullptr; }
    QWidget *metaDataArea() const { return m_metaData; }
    LumekProgressiveDisclosureButton *disclosureButton() const { return m_disclosure; }

    void retranslateUi() override;

    static QString frameRateText(double rate);
    static QString bitrateText(double kbps);

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    // The page never hides or disables its editors.
    void onFlagsChanged(int32_t, AbstractPropertyModel::Flags) override {}

private:
    QLabel *m_mediaCaption;
    QLabel *m_metaCaption;
    QLabel *m_nameLabel;
    QLineEdit *m_name;
    QLabel *m_captions[5];
    QLabel *m_values[5];
    QWidget *m_metaData;
    LumekProgressiveDisclosureButton *m_disclosure;
    // The name as the model last gave it.
    QString m_shownName;
};
