#pragma once
// Where the toolbar's launchers go so that the cheque screen and its header
// bar never cover one: their designed block (two columns of five) while it
// is clear of them, otherwise the largest copy of the block, re-arranged in
// two, one, five or ten columns and shrunk no more than needed, that fits
// beside, below or above them.
#include <QRect>

struct LauncherBlock
{
    QRect rect;        // equal cells, `columns` across, in reading order
    int columns = 2;
};

// area: the toolbar's own rectangle; designed: the block as designed (two
// columns, five rows); keepClear: what the launchers must stay out of, in
// the toolbar's coordinates (empty: nothing).
LauncherBlock PlaceLaunchers(const QRect &area, const QRect &designed, const QRect &keepClear);

// The rectangle of launcher `index` (reading order) of ten in a block.
QRect LauncherCell(const LauncherBlock &block, int index);

// A window's frame moved, and shrunk where it must, to lie wholly in an
// area (the screen less its panels), so its title bar stays in reach.
QRect FitWithin(const QRect &frame, const QRect &area);
