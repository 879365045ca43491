#pragma once

// Image files of known sizes, and broken ones, written where a test asks:
// what the canvas wizard's tests and its fuzz seeds are made of.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QtEndian>


namespace CanvasImages {

// A picture of the size: the colour, with a white cross through its middle
// so that a crop or an offset shows.
inline QString write(const QDir &folder, const QString &name, QSize size, const QColor &colour,
                     const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawLine(0, size.height() / 2, size.width() - 1, size.height() / 2);
    painter.drawLine(size.width() / 2, 0, size.width() / 2, size.height() - 1);
    painter.end();
    const QString path = folder.filePath(name);
    return image.save(path, format) ? path : QString();
}

inline QString writeBytes(const QDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline quint32 pngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// A PNG of a header declaring the size and an empty pixel stream: its size
// reads, its pixels never decode, and a reader that trusted the header would
// allocate that many.
inline QByteArray pngWithoutPixels(quint32 width, quint32 height)
{
    QByteArray ihdr("IHDR");
    char numbers[8];
    qToBigEndian(width, numbers);
    qToBigEndian(height, numbers + 4);
    ihdr.append(numbers, 8);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    const quint32 crc = pngCrc(ihdr);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    char length[4];
    qToBigEndian(quint32(13), length);
    png.append(length, 4);
    png.append(ihdr);
    char crcBytes[4];
    qToBigEndian(crc, crcBytes);
    png.append(crcBytes, 4);
    for (const char *type : {"IDAT", "IEND"}) {
        qToBigEndian(quint32(0), length);
        png.append(length, 4);
        png.append(type, 4);
        qToBigEndian(pngCrc(QByteArray(type, 4)), crcBytes);
        png.append(crcBytes, 4);
    }
    return png;
}

} // namespace CanvasImages
