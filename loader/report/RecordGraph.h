// The graph of one table in the calibration record: the volume curve V(L) over the level in the
// table's millimetres, and below it the second differences ddV(L) with the one-byte coding's limits
// -128 and 127. Unlike the editor's graph (VGRAF), which follows the samples, the record's axes
// are ticked at round values (1, 2 or 5 × 10^k), each plot's scale holds every value it shows, and
// nothing is drawn outside a plot's frame. The arithmetic knows no window library: it draws through
// GraphCanvas (a page's rectangle in the record, a recording canvas in the tests).
#pragma once

#include <cstdint>

#include "loader/data/Partab.h"
#include "loader/report/Vgraf.h"

namespace zemtab {

// Ticks at first, first + step, ... up to last: step is 1, 2 or 5 × 10^k (at least 1, the values
// being whole numbers), first the largest multiple of step not above lo, last the smallest not
// below hi, and at most `most` steps between them.
struct RoundTicks {
    std::int64_t first = 0;
    std::int64_t step = 1;
    std::int64_t last = 0;

    int Count() const { return static_cast<int>((last - first) / step) + 1; }
    std::int64_t At(int i) const { return first + i * step; }
};
RoundTicks RoundTicksFor(std::int64_t lo, std::int64_t hi, int most);

// A plot's frame in the canvas's pixels and the values at its edges.
struct PlotFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
    RoundTicks x, y;
};

// Draws the table's samples (point k at level 10·k mm). measuredPoints: the points that come from
// measured levels; those after them (the step the conversion adds beyond the last measured level)
// are drawn dashed. The two frames are given back for the tests.
void DrawRecordGraph(GraphCanvas& canvas, const PARTAB& samples, int measuredPoints,
                     PlotFrame* volumes = nullptr, PlotFrame* differences = nullptr);

}  // namespace zemtab
