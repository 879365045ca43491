/*
 * Fills a one-column list with a fixed palette, one colour per row under ColourRole. The
 * constructor sets no icons, so refreshIcons() has to run before swatches appear.
 */
#include "orbisk/models/lumek_item_colour_model.h"

#include "lumek_style/lumek_style.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

LumekItemColourModel::LumekItemColourModel(QObject *parent) : QStandardItemModel(parent)
{
    // The literals carry no alpha; qRgb() adds a full one, so 0xEE1C25 becomes 0xFFEE1C25, which
    // is red 238, green 28, blue 37.
    static const QRgb colours[] = {0xEE1C25, 0xF58225, 0xFEF102, 0x70BE44, 0x03A45E,
                                   0x00ACAC, 0x0465B2, 0x21409A, 0x592F93, 0xA3218E};
    for (const QRgb rgb : colours) {
        auto *item = new QStandardItem;
        item->setData(QColor(qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb))), ColourRole);
        appendRow(item);
    }
}

void LumekItemColourModel::refreshIcons()
{
    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem *entry = item(row);
        const QVariant value = entry->data(ColourRole);
        const QColor colour = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
        entry->setIcon(LumekStyle::colourIcon(colour, size));
    }
}
