#include "printing/printgate.h"

namespace {
// Prints run on the window thread only; the flag needs no lock.
bool s_atWork = false;
} // namespace

bool PrintAtWork()
{
    return s_atWork;
}

QString BusyPrintMessage()
{
    return QStringLiteral("Another cheque is being printed. Wait until it has finished, then try again.");
}

PrintSlot::PrintSlot()
{
    if (!s_atWork) {
        s_atWork = true;
        m_held = true;
    }
}

PrintSlot::~PrintSlot()
{
    if (m_held)
        s_atWork = false;
}
