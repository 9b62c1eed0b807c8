#pragma once
// The cheque the printing tests share: payee with a second line, date,
// amount, two words lines and reference, all in Arial 10 bold, laid out on a
// cheque of the given size (twips). Tests change only what they are about.
#include "printing/composedcheque.h"

ComposedCheque SampleComposedCheque(double width = 9000, double height = 4000);
