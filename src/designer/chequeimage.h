#pragma once
// The account's pictures as files, without windows: the logo printed on the
// cheque (copied to <data folder>/Files/Logo/<key>.jpg, where the cheque
// screen loads it) and the scanned cheque read from the file the user chose.
// Target names are made from the integer key only; a source must be an
// existing regular file that holds a readable picture.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

// <DataFolder>/Files/Logo/<key>.jpg; empty while no data folder is known.
QString LogoFilePath(qint32 key);
// <data folder>/Files/Cheque/<key>.jpg: the copy of a cheque picture that a
// layout brought from an older database names. The folder of database.dat
// when there is one, else the data folder; empty while neither is known.
QString ChequePictureCopyPath(qint32 key);

// Reads a picture file: the picture's own bytes (see PictureBytesToKeep)
// and, when asked, the decoded image. False (with the reason) when it is no
// regular file, is larger than a picture needs to be, cannot be read, or
// holds no picture this program can show.
bool ReadPictureFile(const QString &path, QByteArray *bytes, QString *error = nullptr, QImage *image = nullptr);

// Copies a picture file to the target, creating the target's folder when
// missing and replacing an earlier file only once the new one is whole.
bool CopyPictureFile(const QString &source, const QString &target, QString *error = nullptr);
