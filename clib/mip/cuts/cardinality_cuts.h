// Cardinality cuts by probing, the separators' second chance when a round found no cut. From the
// binaries of the relaxation point with the smallest values (or, failing that, the largest) it
// builds a row sum a_c x_c <= d with coefficients +1 (or -1) and an integral d that the point
// violates, adds it to the pool for a while and solves the relaxation with it (probing the row).
// When that relaxation is infeasible or cut off, no solution worth finding satisfies the row, so
// its integral complement sum a_c x_c >= d + 1 is a cut the point violates too. Further probes
// drop columns from the row or add columns to it, each change kept only while the probe stays
// infeasible or cut off. Accepted cuts are tagged "CARD".
//
// The cuts are optimality-based (a cut-off probe says only that no better solution satisfies the
// row) and come from the node's relaxation: below the root the add-cut routine keeps them local
// to the node's subtree. They need the pool's cuts in the relaxation (the model's cut-row flag);
// without it, or where optimality-based cuts are off, nothing is probed.
#ifndef MIP_CARDINALITY_CUTS_H
#define MIP_CARDINALITY_CUTS_H

struct MipBnbContext;
struct MipView;
struct SeparatorCall;

// One binary column and its value at the point.
struct CardRecord {
  int column;
  double value;
};

// Orders records by ascending value; equal values by column, so that every platform sorts alike.
int cardgub2_cmp_value_asc(const void *a, const void *b);

// Stores up to `max_cuts` cuts; *cut_count is set to 0 and counts them. `buckets` (10 from the
// round loop) sets how far the candidate rows reach into the sorted records; `sep_tol` is not
// used. Returns 0 after a normal end (also for max_cuts <= 0 or an entry solve that solved
// nothing); 2001 or 2023 from the entry solve; -1 when no candidate was accepted, a probing row
// was refused or a probe was interrupted; 2001, 2017 or 2023 (else -1) when the solve after a
// stored cut failed, whose cut is then taken out again; the error of an allocation.
int cardgub2_cardinality_cuts(MipBnbContext *ctx, int buckets, int max_cuts, int *cut_count,
                              double sep_tol);

// The cardinality cuts as a member of the separator family (separator_family.h), as the cut
// round loop asks for them: ten buckets, call.room cuts at most, call.tol; the cuts stored in
// call.count. Returns what cardgub2_cardinality_cuts returns.
int cardgub2_cardinality_run(const MipView &view, SeparatorCall &call);

#endif
