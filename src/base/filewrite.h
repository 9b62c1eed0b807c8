#pragma once
// Writing a file's bytes whole. On a nearly full disk the system takes part
// of a write and refuses the rest; Qt then reports a short count with no
// error ("Unknown error"). Writing on until the refusal names the cause
// ("No space left on device").
#include "base/result.h"

#include <QByteArrayView>
#include <QString>

class QFileDevice;

// Writes all of `data` to the open device; the system's own reason when it
// takes less. Open the device Unbuffered: a buffered write is refused only
// when flushed, where the cause is lost again.
Result<void> WriteWhole(QFileDevice &out, QByteArrayView data);
