/*
 * Decides where the ten launchers sit and where a window frame goes. PlaceLaunchers returns a
 * block rectangle and its column count. LauncherCell splits such a block into the ten cells in
 * reading order. FitWithin moves and shrinks a frame into an area.
 */
#include "shell/launcherplaces.h"

#include <QList>

#include <algorithm>

namespace {
constexpr int kLaunchers = 10;
constexpr int kGap = 8;
} // namespace

LauncherBlock PlaceLaunchers(const QRect &area, const QRect &designed, const QRect &keepClear)
{
    // The designed block stands when nothing must be kept clear, when it does not overlap that, or
    // when it has no size. It is also the result when no strip has any room.
    const LauncherBlock asDesigned{designed, 2};
    if (keepClear.isEmpty() || !designed.intersects(keepClear) || designed.isEmpty())
        return asDesigned;
    const double cellWidth = designed.width() / 2.0;
    const double cellHeight = designed.height() / 5.0;
    // The free strips: left, below, right, above.
    const QList<QRect> strips{
        QRect(QPoint(area.left(), area.top()), QPoint(keepClear.left() - kGap, area.bottom())),
        QRect(QPoint(area.left(), keepClear.bottom() + kGap), area.bottomRight()),
        QRect(QPoint(keepClear.right() + kGap, area.top()), area.bottomRight()),
        QRect(area.topLeft(), QPoint(area.right(), keepClear.top() - kGap)),
    };
    LauncherBlock best = asDesigned;
    double bestScale = 0;
    for (const QRect &strip : strips) {
        if (strip.width() <= 0 || strip.height() <= 0)
            continue;
        for (int columns : {2, 1, 5, 10}) {
            const int rows = kLaunchers / columns;
            // Cells keep their designed size. For example, 100x100 cells in a 300x400 strip scale
            // by 0.8 in two columns, 0.4 in one and 0.6 in five, so two columns at 160x400 win.
            // Only a strictly larger scale replaces the best, so a tie keeps the earlier strip and
            // column count.
            const double scale = std::min({1.0, strip.width() / (columns * cellWidth), strip.height() / (rows * cellHeight)});
            if (scale <= bestScale)
                continue;
            bestScale = scale;
            const int width = int(columns * cellWidth * scale);
            const int height = int(rows * cellHeight * scale);
            // As near the designed place as the strip allows.
            const int left = std::clamp(designed.left(), strip.left(), std::max(strip.left(), strip.right() + 1 - width));
            const int top = std::clamp(designed.top(), strip.top(), std::max(strip.top(), strip.bottom() + 1 - height));
            best = {QRect(left, top, width, height), columns};
        }
    }
    return best;
}

QRect LauncherCell(const LauncherBlock &block, int index)
{
    const int columns = std::max(1, block.columns);
    const int rows = (kLaunchers + columns - 1) / columns;
    const double width = block.rect.width() / double(columns);
    const double height = block.rect.height() / double(rows);
    const int column = index % columns;
    const int row = index / columns;
    const int left = block.rect.left() + int(column * width);
    const int top = block.rect.top() + int(row * height);
    // Edges come from truncated running sums, so cells meet without gaps or overlap. A block 161
    // wide in two columns gives cells 80 and 81 wide.
    return QRect(left, top, int((column + 1) * width) - int(column * width), int((row + 1) * height) - int(row * height));
}

QRect FitWithin(const QRect &frame, const QRect &area)
{
    const int width = std::min(frame.width(), area.width());
    const int height = std::min(frame.height(), area.height());
    // The width is never more than the area's, so the upper bound of the clamp never falls below
    // the lower one.
    const int left = std::clamp(frame.left(), area.left(), area.right() + 1 - width);
    const int top = std::clamp(frame.top(), area.top(), area.bottom() + 1 - height);
    return QRect(left, top, width, height);
}
