#include "base/filewrite.h"

#include <QFileDevice>

bool WriteWhole(QFileDevice &out, QByteArrayView data, QString *why)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const qint64 n = out.write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            if (why)
                *why = out.error() != QFileDevice::NoError
                           ? out.errorString()
                           : QStringLiteral("the disk took no more of it (it may be full)");
            return false;
        }
        done += qsizetype(n);
    }
    return true;
}
