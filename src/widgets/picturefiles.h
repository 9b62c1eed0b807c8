#pragma once
// Pictures that come from outside the program (a logo, a scanned cheque):
// decoded within bounds, so a huge or hostile file is refused with its cause
// instead of taking the memory, and kept without whatever follows the
// picture itself in its file.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

// A picture file larger than this is refused before it is read.
constexpr qint64 MaxPictureFileBytes = qint64(20) << 20;
// A picture larger than this, decoded, is refused: no cheque scan needs it.
constexpr int MaxPictureSide = 12000;
constexpr qint64 MaxPicturePixels = qint64(40) * 1000 * 1000;

// "20 MB", "512 bytes": a size as messages give it.
QString PictureSizeText(qint64 bytes);

// Decodes picture bytes. False, with *why naming the cause (no picture, too
// large to show with its size, damaged), when no image comes of them.
bool DecodePicture(const QByteArray &bytes, QImage *image, QString *why);

// The bytes worth keeping of a decoded picture: a PNG, JPEG or bitmap up to
// its own end (what a file carries after it is dropped), any other format,
// or one whose end cannot be found, saved anew as PNG from the decoded image.
QByteArray PictureBytesToKeep(const QByteArray &bytes, const QImage &decoded);
