// The records the probing pass of the MIP presolve shares between its driver
// (mippresolve/mip_probing.h), the probe of one column (mippresolve/mip_probe_column.h) and the steps a
// probe side runs (mippresolve/mip_probe_steps.h): what probing remembers of each column from one
// pass to the next, the affine relations a probe finds, and the probe's work arrays.
//
// A probe tries one integer column j on two sides of a split value: the up side x_j >= up, then
// the down side x_j <= down (down + 1 = up). Each side changes bounds in place in the context and
// in the working copy's activity sums; the snapshot arrays hold every column's bounds outside the
// probe, and everything is put back to them when the side ends.
#ifndef PRESOLVE_MIP_PROBE_TYPES_H
#define PRESOLVE_MIP_PROBE_TYPES_H

#include <cstdint>
#include <vector>

// Bits of ColumnProbeInfo::flags.
constexpr int kProbeUpFixed = 0x2;        // a probe's up side fixed the column
constexpr int kProbeDownFixed = 0x4;      // a probe's down side fixed the column
constexpr int kProbeExpressed = 0x8;      // written through another column: never probed again
constexpr int kProbeQuiet = 0x10;         // probed and nothing new found
constexpr int kProbeHadResult = 0x20;     // its last completed probe had a result or a step > 1
constexpr int kProbeTightenLater = 0x40;  // coefficient tightening is pending

// What probing remembers of a column between passes.
struct ColumnProbeInfo {
  int32_t flags = 0;
  int8_t pending_count = 0;  // one more than the entries the column is expected to need
  int16_t last_range = 0;    // its integer range when last completed, capped at 32767
  int16_t last_row_count = 0;
};

// Bits of MipProbeState::row_probe_bits: the row is redundant when the probed column takes its
// upper (kRowRedundantAtUpper) or its lower (kRowRedundantAtLower) value.
constexpr uint16_t kRowRedundantAtUpper = 0x2;
constexpr uint16_t kRowRedundantAtLower = 0x4;

// The state of probing over one presolve: zeroed when the presolve starts, kept from one probing
// pass to the next.
struct MipProbeState {
  std::vector<ColumnProbeInfo> info;     // per column
  std::vector<uint16_t> row_probe_bits;  // per row
  std::vector<int16_t> row_growth;       // per row: entries probing expects to add
  std::vector<double> row_max_coef;      // per row: its largest coefficient over live columns
  int probe_nnz = 0;                     // the nonzero count when the current pass started
  int probing_enabled = 1;               // cleared once probing proves too costly
  // Sizes the per-column and per-row vectors (zeroed) for a model of `cols` columns and `rows`
  // rows. False when memory runs out.
  bool reset(int cols, int rows);
  // Grows the vectors (new entries zeroed) to a model that gained columns or rows. False when
  // memory runs out.
  bool fit(int cols, int rows);
};

// p x_a + q x_b = c, x_a the probed column.
struct ProbeEquation {
  int a = -1, b = -1;
  double p = 0, q = 0, c = 0;
};
constexpr int kProbeEquationCapacity = 250;

// Bits of MipProbeWork::request_flags: the strengthening steps ask the driver for the row pass
// (a row has at most one term left) or the singleton-column step.
constexpr int kProbeWantsRowPass = 0x2;
constexpr int kProbeWantsSingletons = 0x4;

// Implication bits of a column (MipProbeWork::implication_bits).
constexpr uint8_t kImplUpAtZero = 0x2;
constexpr uint8_t kImplUpAtOne = 0x4;
constexpr uint8_t kImplDownAtZero = 0x8;
constexpr uint8_t kImplDownAtOne = 0x10;

// What the implications step of a binary's probe (mippresolve/mip_probe_implications.h) may lift
// the binary into, and what it lifted: the driver keeps it for the whole pass.
struct ProbeLifting {
  int row_extension = 0;  // lift into a row even when that makes no other row redundant
  int class6 = 1;         // rows of class 6 may absorb a two-literal row of the binary
  int lifted_total = 0;   // entries lifted so far
  int largest = 0;        // the most entries one call lifted
};

// The arrays of one probe, laid out by the driver. Marks are zero between probes; the column
// queue holds each column at most once (its mark non-zero), the row queue each row once.
struct MipProbeWork {
  double *lower_work = nullptr;  // the snapshot, per column
  double *upper_work = nullptr;
  const double *max_reserve = nullptr;  // per row (mippresolve/mip_probe_setup.h)
  const double *min_reserve = nullptr;
  int *col_marks = nullptr;  // per column
  int *col_list =
      nullptr;  // the column queue; a seed ~k fixes k at its upper bound, k at its lower
  int col_count = 0;
  int *row_marks = nullptr;  // per row
  int *row_list = nullptr;
  int row_count = 0;
  int *saved_cols = nullptr;  // columns the up side changed, with their up-side bounds
  double *saved_bounds = nullptr;
  int saved_count = 0;
  int *implied_cols = nullptr;  // binaries a side fixed, with their bits
  uint8_t *implication_bits = nullptr;
  int implied_count = 0;
  ProbeEquation *equations = nullptr;  // kProbeEquationCapacity of them
  int equation_count = 0;
  int work_count = 0;  // advanced by the probe, read by the driver's limits
  int request_flags = 0;
  ProbeLifting lifting;
};

#endif
