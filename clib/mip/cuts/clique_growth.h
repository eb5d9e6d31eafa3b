// What the clique separators share: the literal conventions, the reading of set-packing rows as
// conflicts, the per-column literal state and the greedy growth of a clique around one candidate
// literal with its three services (common neighbours, adjacency count, extension by rows).
//
// Literals. For n columns, node j (j < n) is "column j at 1" and node j + n "column j at 0"; the
// value of node j at a point x is x_j, of node j + n it is 1 - x_j. A clique of literals gives
// the cut sum_{node j} x_j - sum_{node j + n} x_j <= 1 - (number of complement nodes).
//
// Literal state: one int per column, owned by the caller and all zero between candidates. Its
// sign is the polarity of the literal (+ node j, - node j + n), its magnitude 1 a conflict with
// the candidate of value at most P, 2 a promising one (value above P), 3 promising and a common
// neighbour of candidate and growth partner, 4 and above a member of the growing clique.
//
// Used marks: the caller's n + m ints. Column entry 1: the column took part in an added cut or a
// tried clique. Row entry 1: the row already served a cut; the row extension stamps rows in the
// row part and leaves it as it found it, except that a row entry 1 it meets becomes -1.
//
// Every routine reads the current bounds of the working model (the node's bounds). The graph
// handed to these routines must hold only edges that are valid for the whole model (the
// presolve's graph, or edges learned at the root): a clique of the graph is offered as a cut
// that the pool keeps for the node's subtree at least.
#ifndef MIP_CLIQUE_GROWTH_H
#define MIP_CLIQUE_GROWTH_H

struct ConflictGraph;
struct MipBnbContext;

// Bit of BbLpData::col_flags: the column is a member of a clique cut offered to the pool (the
// graph scan's pair cuts, grown cliques, row-triple cuts). Nothing clears it during a solve.
constexpr int kColCliqueMember = 0x100000;

// The caps of one growth: common neighbours listed, rows remembered, clique members.
constexpr int kCliqueListCap = 1000;

// How a set-packing row is read. Rule A (row literals, common neighbours) and rule C (adjacency
// count) read classes 3, 6 and 15 with factor -1 for class 15 and for a class 3 or 6 row of
// negative sense sign; rule B (row cuts, row extension, row triples) reads classes 3 and 15 with
// factor -1 for class 15 only.
enum class CliqueRowRule { kA, kB, kC };

// The factor f (+1 or -1) under which `rule` reads row r as sum (f a_j) x_j <= b, 0 when the rule
// does not read the row.
int cutgen_clique_row_factor(const MipBnbContext *ctx, int r, CliqueRowRule rule);
// An integer column whose current bounds are exactly 0 and 1.
bool cutgen_clique_is_binary(const MipBnbContext *ctx, int j);
// A column whose current lower bound equals its upper bound.
bool cutgen_clique_is_fixed(const MipBnbContext *ctx, int j);
// The value of literal node u (n columns) at x.
inline double cutgen_clique_literal_value(int u, int n, const double *x) {
  return u < n ? x[u] : 1 - x[u - n];
}

// Offers the clique of the k literal nodes under `tag` with sense <=, the context's zero_tol as
// drop tolerance, the caller's limit and counter. With `check`, the cut is offered only when its
// violation at x exceeds min_violation. With `flag`, the members get kColCliqueMember before the
// offer. Returns the add-cut result (1 stored), or 0 when the cut was not offered.
int cutgen_clique_offer(MipBnbContext *ctx, int k, const int *nodes, const double *x,
                        double min_violation, int check, int flag, int *cut_count, int cut_limit,
                        const char *tag);

// Grows a clique around the candidate literal (column `cand`, polarity 0 node cand, 1 node
// cand + n) from the first `selected` literals of `neighbours` (their state magnitude 2) and adds
// at most one cut, tag "CLIQUE". `scratch` holds n ints, zero on entry and on return. Returns 1
// when a cut was added. The states of the candidate, the partners and the listed common
// neighbours are reset before return.
int cutgen_clique_grow(MipBnbContext *ctx, const ConflictGraph *graph, int cand, int polarity,
                       int selected, int *neighbours, int *scratch, int *state, const double *x,
                       double min_violation, int *cut_count, int cut_limit, int *used,
                       int *row_used, double promising);

// Lists (at most kCliqueListCap) the common neighbours of the candidate and the partner literal
// (column `partner`, polarity as above): promising literals adjacent to the partner in the graph,
// and, when the partner's value is at most 1 - min(100 P, 0.01), in rule-A rows through it. The
// partner's state becomes +-3 and so does every listed literal's. *best receives the listed
// literal of largest value (-1 none). Returns the count, also written to *count.
int cutgen_clique_common_neighbours(MipBnbContext *ctx, const ConflictGraph *graph, int partner,
                                    int cand, int polarity, const double *x, int *state,
                                    const int *used, int *best, int *list, int *count,
                                    double promising);

// Whether literal node t (polarity 0 below n, 1 otherwise) is adjacent to the k - 1 clique
// members other than the candidate (state magnitude k + 1): through the graph, then rule-C rows.
// Every member found gets its state magnitude raised by one and goes to `found`; when at least
// one but fewer than k - 1 were found, the raised states are lowered again. Returns the number
// found (k - 1 on success).
int cutgen_clique_count_adjacent(MipBnbContext *ctx, const ConflictGraph *graph, int t, int cand,
                                 int polarity, int *state, int k, int *found);

// Extends the clique of *k literal nodes by the columns that lie, with one polarity, in a rule-B
// row with every member. `level` holds n ints, zero on entry and on return; `row_stamps` is the
// row part of the used marks. Returns 1 when members were added (*k grows).
int cutgen_clique_extend_by_rows(MipBnbContext *ctx, int *k, int *nodes, int *level,
                                 int *row_stamps, const double *x);

#endif
