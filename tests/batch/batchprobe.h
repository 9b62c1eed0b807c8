#pragma once
// What the batch screens keep to themselves, read by their tests.
#include "batch/frmBPrint.h"
#include "batch/frmManual.h"

struct BatchScreenProbe
{
    template <class Screen>
    static bool isPrinting(const Screen *w) { return w->isPrinting(); }
    template <class Screen>
    static QList<batch::GridRow> gridRows(const Screen *w) { return w->gridRows(); }
    template <class Screen>
    static bool checkValid(Screen *w) { return w->checkValid(); }
};
