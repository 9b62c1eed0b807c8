/*
 * Holds the process's one Session; SetSession copies the whole value over it.
 */
#include "base/session.h"

namespace {
Session g_session;
}

const Session &CurrentSession()
{
    return g_session;
}

void SetSession(const Session &session)
{
    g_session = session;
}
