#pragma once

// The edit buffer of one background image while a wizard adds or changes it:
// the file, the line drawn across a known distance with its two lengths, the
// crop, and the position kept from a loaded element. Pages and the editing
// scene share it by property id; nothing here is stored or undoable.

#include "lx_objects/background_element.h"

#include "tarnix_widgets/property/abstract_property_model.h"

#include <QLineF>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QUuid>

class BackgroundElementPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property {
        ImagePath = 0,
        ImageSize = 1,
        ScaleLine = 2,
        ScaleLineStart = 3,
        ScaleLineEnd = 4,
        PixelLength = 5,
        RealLength = 6,
        Separator = 7,
        ClipRect = 8,
        ClipLeft = 9,
        ClipTop = 10,
        ClipWidth = 11,
        ClipHeight = 12
    };
    enum Action { ResetClipAction = 0 };

    // Only the canvas model's length unit (its value 0) is read.
    explicit BackgroundElementPropertyModel(AbstractPropertyModel *canvas, QObject *parent = nullptr);

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    QAction *action(int32_t id) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override;

    void updatePalette();
    void reset();
    // The stored copy is read when the element's own file is gone, so an
    // edit never loses the image it started from.
    void loadElement(const BackgroundElement &element, const QString &storedCopy = QString());
    BackgroundElement toElement() const;
    void emitAllValues();

    bool setImagePath(const QString &path);
    void setClipRect(const QRect &rect);

    QString imagePath() const { return m_imagePath; }
    QSize imageSize() const { return m_imageSize; }
    QLineF scaleLine() const { return m_line; }
    double pixelLength() const { return m_pixelLength; }
    double realLength() const { return m_realLength; }
    QRect clipRect() const { return m_clipRect; }
    QPointF position() const { return m_position; }

    // The pixel size a file declares; invalid when it cannot be read.
    static QSize readImageSize(const QString &path);

private:
    void setDefaults();
    void setLine(const QLineF &line, std::initializer_list<int32_t> emitted);
    void followLineLength();
    void setPixelLength(double length);
    void setRealLength(double length);
    void setClipLeft(int value);
    void setClipTop(int value);
    void setClipWidth(int value);
    void setClipHeight(int value);
    void updateResetAction();
    // The whole image; empty without one.
    QRect imageRect() const;

    AbstractPropertyModel *m_canvas;
    QString m_imagePath;
    QSize m_imageSize;
    QLineF m_line;
    double m_pixelLength = 1.0;
    double m_realLength = 1.0;
    QRect m_clipRect;
    QPointF m_position;
    // What a loaded element had, kept while its path stays chosen.
    QString m_loadedPath;
    QString m_loadedSource;
    QUuid m_loadedImage;
    quint8 m_loadedFlag = 0;
    QAction *m_resetAction;
};
