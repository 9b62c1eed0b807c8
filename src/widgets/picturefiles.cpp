#include "widgets/picturefiles.h"

#include <QBuffer>
#include <QImageReader>

QString PictureSizeText(qint64 bytes)
{
    if (bytes < (1 << 20))
        return QStringLiteral("%1 bytes").arg(bytes);
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / (1 << 20), 'f', bytes % (1 << 20) ? 1 : 0));
}

namespace {

QString tooLarge(const QSize &size)
{
    return QStringLiteral("the picture is too large to show (%1 x %2 pixels; at most %3 pixels a side and %4 million "
                          "pixels in all).")
        .arg(size.width())
        .arg(size.height())
        .arg(MaxPictureSide)
        .arg(MaxPicturePixels / 1000000);
}

bool fitsBounds(const QSize &size)
{
    return size.width() <= MaxPictureSide && size.height() <= MaxPictureSide
           && qint64(size.width()) * size.height() <= MaxPicturePixels;
}

quint32 bigEndian32(const QByteArray &b, qsizetype at)
{
    const auto u = [&b](qsizetype i) { return quint32(quint8(b.at(i))); };
    return (u(at) << 24) | (u(at + 1) << 16) | (u(at + 2) << 8) | u(at + 3);
}

// The end of a PNG: just past its IEND chunk; 0 when it cannot be found.
qsizetype pngEnd(const QByteArray &b)
{
    qsizetype at = 8; // the signature
    while (at + 12 <= b.size()) {
        const quint32 length = bigEndian32(b, at);
        const qsizetype next = at + 12 + qsizetype(length);
        if (length > 0x7fffffffu || next > b.size())
            return 0;
        if (b.mid(at + 4, 4) == "IEND")
            return next;
        at = next;
    }
    return 0;
}

// The end of a JPEG: just past its end-of-image marker, found by walking the
// segments (a thumbnail inside one carries markers of its own); 0 when it
// cannot be found.
qsizetype jpegEnd(const QByteArray &b)
{
    const auto byte = [&b](qsizetype i) { return quint8(b.at(i)); };
    qsizetype at = 2; // SOI
    while (at + 1 < b.size()) {
        if (byte(at) != 0xFF)
            return 0;
        quint8 marker = byte(at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0xD9)
            return at;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (at + 2 > b.size())
            return 0;
        const qsizetype length = (qsizetype(byte(at)) << 8) | byte(at + 1);
        if (length < 2)
            return 0;
        at += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data: a marker is 0xFF followed by neither 0 nor a restart.
        while (at + 1 < b.size()) {
            if (byte(at) == 0xFF) {
                marker = byte(at + 1);
                if (marker != 0x00 && marker != 0xFF && !(marker >= 0xD0 && marker <= 0xD7))
                    break;
            }
            ++at;
        }
    }
    return 0;
}

} // namespace

bool DecodePicture(const QByteArray &bytes, QImage *image, QString *why)
{
    *image = QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Our own bounds below decide; the reader's allocation limit must not speak first.
    reader.setAllocationLimit(qMax(reader.allocationLimit(), 256));
    if (!reader.canRead()) {
        *why = QStringLiteral("the file holds no picture this program can show.");
        return false;
    }
    // The size from the picture's header, before any pixel is decoded.
    const QSize size = reader.size();
    if (size.isValid() && !fitsBounds(size)) {
        *why = tooLarge(size);
        return false;
    }
    if (!reader.read(image) || image->isNull()) {
        *why = QStringLiteral("the picture is damaged or incomplete (%1).").arg(reader.errorString());
        return false;
    }
    if (!fitsBounds(image->size())) {
        *why = tooLarge(image->size());
        *image = QImage();
        return false;
    }
    return true;
}

QByteArray PictureBytesToKeep(const QByteArray &bytes, const QImage &decoded)
{
    qsizetype end = 0;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        end = pngEnd(bytes);
    else if (bytes.startsWith("\xFF\xD8"))
        end = jpegEnd(bytes);
    else if (bytes.startsWith("BM") && bytes.size() >= 26) {
        // A bitmap gives its file's size in its header.
        const auto u = [&bytes](qsizetype i) { return quint32(quint8(bytes.at(i))); };
        const qsizetype size = qsizetype(u(2) | (u(3) << 8) | (u(4) << 16) | (u(5) << 24));
        if (size >= 26 && size <= bytes.size())
            end = size;
    }
    if (end > 0)
        return end == bytes.size() ? bytes : bytes.left(end);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    decoded.save(&out, "PNG");
    return png;
}
