// Small services shared by the preprocessing, node, rounding and heuristic routines of the
// branch and bound: the comparators they hand to a generic array sort (each returns -1, 0 or 1,
// reads only its key fields, and lets equal keys compare equal, so the order of ties is the
// sort's), and the growth of the context's two work arrays when cut rows join the model.
#ifndef MIP_BNB_SERVICES_H
#define MIP_BNB_SERVICES_H

#include <cstdint>

struct MipBnbContext;

// {id, count, value}: larger count first, then smaller value.
struct CountValueRecord {
  int32_t id;
  int32_t count;
  float value;
};

// A probing candidate: the score decides unless exactly one of the two fractionalities is above
// 0.01; then (and on equal scores) the larger fractionality comes first.
struct ProbeCandidate {
  int32_t column;
  float score;
  float fractionality;
};

// {index, score} (or a longer record with this head): larger score first.
struct ScoreRecord {
  int32_t index;
  float score;
};

int bandb_cmp_count_desc_value_asc(const void *a, const void *b);
int bandb_cmp_probe_candidates(const void *a, const void *b);
// Records whose second 32-bit word is an int key: smaller key first.
int bandb_cmp_key_asc(const void *a, const void *b);
int bandb_cmp_score_desc(const void *a, const void *b);
// 32-byte records whose fourth 8-byte word is a double key: smaller key first.
int bandb_cmp_double_key_asc(const void *a, const void *b);

// Grows work_i and work_d to the sizes that n columns, m rows, c pool cuts and ni integer
// columns need (M = max(n, m + c)): M + 3 ni + 8 + 2 (m + c + n) ints and 3 M + 2 ni + n + 10
// doubles. Nothing happens while the pool holds no cut: set-up sized them for the model's own
// rows. Returns 0, or 2001 with the array that could not grow (and its length) unchanged.
int bandb_grow_work_arrays(MipBnbContext *ctx);

// 1 when both work arrays are large enough for one more row, else 0.
int bandb_work_arrays_fit(MipBnbContext *ctx);

#endif
