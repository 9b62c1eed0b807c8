#pragma once
// Cheques in doubt: register rows left "Printing" by a print that never
// learnt whether its paper came out (a crash, a power cut, a killed program).
// The user is asked about each before the program prints on that account
// again, and at the start after a login.
#include "storage/cheques.h"

#include <QString>
#include <QtGlobal>

class QWidget;

// The question asked about one cheque in doubt.
QString InDoubtQuestion(const InDoubtCheque &cheque);

// Names each reservation of the company (of one account when `accountKey`
// is not 0) that a program no longer at work left behind, and asks whether it
// printed: Yes marks it "Printed", No frees its number (a new row) or gives
// the row its earlier status back, Cancel leaves it in doubt, its number
// still taken. Only reservations whose program stopped are asked about; an
// answer another workstation gave first is said and changes nothing. Each is asked once per process unless
// settled. True when none is left in doubt; false when one stays, or the
// register could not be read (said to the user).
bool SettleChequesInDoubt(qint32 companyKey, qint32 accountKey, QWidget *parent);

// A reservation whose cheque this program knows printed, held by the window
// that offers to record it: not asked about while that window keeps it.
void HoldPrintedReservation(qint64 key);
// The window recorded it or went: from now on it is in doubt like any other.
void LetGoPrintedReservation(qint64 key);
