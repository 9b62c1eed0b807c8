#pragma once
// A print whose copy went to a spooler that then fell silent, as the print
// road leaves it once the user stopped waiting: its number reserved in the
// register, its hold waiting on the spooler's answer, which the test gives.
#include "printing/printhold.h"
#include "storage/cheques.h"

#include <functional>
#include <optional>

struct SilentSpoolerPrint
{
    qint64 key = 0; // the register row held
    std::function<void(const SpoolAnswer &)> answer; // the spooler's late answer, on the window's thread
};

// `ownPrint`: the user's own print, whose late paper asks the record question.
// Nothing when the number could not be reserved.
std::optional<SilentSpoolerPrint> PrintToSilentSpooler(const ChequeRecord &cheque, bool ownPrint = false);
