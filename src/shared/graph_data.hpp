// The graph data file G1.HSD that TRAVONAL writes and HSGRUN.EXE draws: its
// limits, which the writer and the reader must agree on.
#pragma once

namespace shared {

inline constexpr int max_series = 6;    // series of a time chart, pairs of an x-y chart
inline constexpr int max_periods = 12;  // periods of a series

}  // namespace shared
