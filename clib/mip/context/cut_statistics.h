// The cuts added per family during one cut phase (the root cut rounds or one node cut pass):
// 28 counters that the separators raise when the add-cut routine stored their cut, the report
// written through the model's log routine at the end of the phase, and the transfer of the
// counts into the model's MIP information, from which the information queries answer.
#ifndef MIP_CUT_STATISTICS_H
#define MIP_CUT_STATISTICS_H

#include <cstdint>

struct SolverModel;

// All zero at the start of a phase. Two counters of a pair ("flow" and "flos") share one report
// line; `spare` is never raised, printed or summed.
struct CutStatistics {
  uint32_t obj_cuts = 0;
  uint32_t contra_cuts = 0;
  uint32_t gub_cuts = 0;
  uint32_t lift_cuts = 0;  // row cuts tagged "LIFT"
  uint32_t flow_cuts = 0;  // row cuts tagged "FLOW"
  uint32_t flos_cuts = 0;  // row cuts tagged "FLOS"
  uint32_t pflow_cuts = 0;
  uint32_t gomory_cuts = 0;  // tableau cuts tagged "GMRY", "GMRY RU", "GMRY RD"
  uint32_t mir_cuts = 0;     // row cuts tagged "GMRY"
  uint32_t disjun_cuts = 0;  // row cuts tagged "MIGC"
  uint32_t gcd_cuts = 0;
  uint32_t spare = 0;
  uint32_t clique_cuts = 0;
  uint32_t disagg_cuts = 0;
  uint32_t planloc_cuts = 0;
  uint32_t latice_cuts = 0;
  uint32_t coef_cuts = 0;
  uint32_t cover_cuts = 0;
  uint32_t disjun_basis_cuts = 0;  // the tableau cuts of the row families
  uint32_t lift_basis_cuts = 0;
  uint32_t flow_basis_cuts = 0;
  uint32_t flos_basis_cuts = 0;
  uint32_t gcd_basis_cuts = 0;
  uint32_t latice_basis_cuts = 0;
  uint32_t coef_basis_cuts = 0;
  uint32_t cover_basis_cuts = 0;
  uint32_t cardinality_cuts = 0;   // the round loop's cardinality cuts
  uint32_t ecardinality_cuts = 0;  // the enumeration heuristic's cuts
};

// Counts one stored row cut by its tag, the first exact match of "LATC", "GMRY", "MIGC",
// "COFR", "GCDC", "LIFT", "COV", "FLOS", "FLOW" and "FLOP" raising its counter; returns 1 when a
// counter grew, 0 for any other tag (null included), which counts nowhere. Called only for a
// cut the add-cut routine stored (result 1).
int divbandb_count_row_cut(CutStatistics *stats, const char *tag);

// Writes the report through the model's log routine, one line per non-zero counter (a pair as
// its sum) in the report order, between two empty lines when any counter other than the clique
// and plant-location ones is non-zero. Nothing without a log routine.
void divbandb_cut_report(const CutStatistics *stats, SolverModel *model);

// Adds the counters to the cut counters of the model's MIP solution record (the families that
// one information item reports are summed into it); nothing when the model has none.
void divbandb_cut_stats_to_info(const CutStatistics *stats, SolverModel *model);

#endif
