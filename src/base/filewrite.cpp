/*
 * Writes in a loop until every byte is taken; a write taking none fails with the device's error
 * text, else a disk-full hint.
 */
#include "base/filewrite.h"

#include <QFileDevice>

Result<void> WriteWhole(QFileDevice &out, QByteArrayView data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const qint64 n = out.write(data.constData() + done, data.size() - done);
        if (n <= 0)
            return Failure{out.error() != QFileDevice::NoError
                               ? out.errorString()
                               : QStringLiteral("the disk took no more of it (it may be full)")};
        done += qsizetype(n);
    }
    return {};
}
