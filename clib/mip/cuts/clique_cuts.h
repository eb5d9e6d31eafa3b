// Clique cuts over the conflict graph: violated clique inequalities among binary literals whose
// conflicts come from the edges of the ConflictGraph and from the set-packing rows of the model,
// two-term cuts between a binary and a general-integer column joined by an edge ("CLIQUE2"), and
// the fixing of a literal that conflicts with a literal fixed true ("GUB", a bound candidate of
// the caller's record). At the root the row-triple clique search (clique_row_triples.h) runs
// first. The literal conventions, the literal state and the growth are those of
// clique_growth.h; the graph handed over must hold only edges valid for the whole model. Without
// a graph (null) the conflicts are those of the set-packing rows alone, and only while the
// search's graph cuts are switched on (BnbSettings::conflict_graph_cuts); otherwise only the
// row-triple search runs.
#ifndef MIP_CLIQUE_CUTS_H
#define MIP_CLIQUE_CUTS_H

struct ConflictGraph;
struct CutCandidate;
struct MipBnbContext;
struct MipView;
struct SeparatorCall;

// The caller's arrays of one clique separation (n columns, m rows of the context's BbLpData).
// The separator clears what it relies on; nothing needs to be zero on entry.
struct CliqueCutBuffers {
  double *coefs = nullptr;  // [n] the cut's coefficients
  int *cols = nullptr;      // [n] the cut's columns
  int *neighbours = nullptr;
  int neighbour_capacity = 0;  // a candidate is skipped when its degree + n exceeds it
  // Column part (n): used marks of the columns; row part (m): rows that served a cut; then m
  // per-row counters of the GUB-row cut. Capacity at least n + 2m.
  int *used = nullptr;
  int used_capacity = 0;
  int *order = nullptr;  // the candidate order, or null: the integer list's order
  int order_capacity = 0;
  // Laid out as the exclusion list of the row-triple search (n), the literal state (n), the row
  // states or the GUB-row cut's row list (m) and the member list or the growth's scratch (n).
  // Capacity at least 3n + m.
  int *work = nullptr;
  int work_capacity = 0;
  double *row_sums = nullptr;  // [m] the GUB-row cut's row sums
  int row_sum_capacity = 0;
  // [n] the literals the row-triple search sets aside in its phase over tight unit rows, zero
  // between calls; null skips that phase.
  int *codes = nullptr;
};

// One clique separation of the point x within the bounds [lower, upper] (the node's bounds):
// cut_count and cut_limit go to the add-cut routine, min_violation is the least violation of an
// offered cut, `best` (or null) receives the "GUB" fixings as bound candidates. Reads the depth
// (cuts.cut_node_depth), the sub-MIP flag and mode and the cut tolerance of the context; sets
// kColCliqueMember on the columns of its clique cuts. Returns 1 when a cut was added or the
// row-triple search succeeded, else 0 (also when a capacity is short).
int cutgen_clique_cuts(MipBnbContext *ctx, const ConflictGraph *graph, const double *lower,
                       const double *upper, int *cut_count, int cut_limit, double min_violation,
                       const double *x, CutCandidate *best, const CliqueCutBuffers &buf);

// Appends to neighbours[*fill ...] the literals of the rule-A rows through the candidate literal
// (column cand, polarity 0 node cand, 1 node cand + n) whose column is free, unused and without
// state; each gets state +-2 when its value exceeds `promising`, +-1 otherwise.
void cutgen_clique_row_literals(MipBnbContext *ctx, int cand, int polarity, int *state,
                                const int *used, int *neighbours, int *fill, double promising,
                                const double *x);

// The clique of the candidate literal with the listed literals of one set-packing row (rule B)
// that does not hold the candidate: the row whose fractional listed literals sum highest. Adds it
// with tag "CLIQUE" and marks its row and columns used. `counters` (m ints) is zero on entry and
// on return; `row_list` and `row_sums` need room for m. Returns 1 when a cut was added.
int cutgen_clique_gub_row_cut(MipBnbContext *ctx, int *cut_count, int cut_limit,
                              double min_violation, const double *lower, const double *upper,
                              const double *x, int cand, int polarity, const int *neighbours,
                              int count, const int *state, int *used, int *counters, int *row_used,
                              int *row_list, int row_list_capacity, double *row_sums,
                              int row_sum_capacity, double promising);

// The clique cuts as a member of the separator family (separator_family.h), on the solve's cut
// graph with the pass's workspace bounds, room and tolerance; the cuts they added go to
// call.clique_cuts and the clique cut count. Returns 0.
int cutgen_clique_run(const MipView &view, SeparatorCall &call);

#endif
