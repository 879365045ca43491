#pragma once

// The ten item colours that the colour choosers offer, each with a swatch.

#include <QStandardItemModel>

class LumekItemColourModel : public QStandardItemModel
{
    Q_OBJECT
public:
    static constexpr int ColourRole = 257;

    explicit LumekItemColourModel(QObject *parent = nullptr);
    // Swatches at the style's small icon size; again after every theme.
    void refreshIcons();
};
