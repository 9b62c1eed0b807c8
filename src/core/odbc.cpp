#include "core/odbc.h"

bool RegisterAccessDsn(int, const QString &, const QString &, const QString &, const QString &)
{
    // The data source comes with the report runner; until then nothing is registered.
    return false;
}
