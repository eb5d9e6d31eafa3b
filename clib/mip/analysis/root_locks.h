// The locks of the root structure analysis and what the analysis reads off them: per column the
// inequality rows that block it going up and going down, the rows a one-sided move of a column
// depends on, and the kind of the model.
//
// An entry a of column j in row i locks j when the row is an inequality (sense s = +1 for <=,
// -1 for >=) or an equality that acts as one through a singleton slack (row flag
// kRowActsLess: s = +1, kRowActsGreater: s = -1): up when s a > 0, down when s a < 0. Ignored,
// free and plain equality rows, and zero entries, lock nothing.
#ifndef MIP_ROOT_LOCKS_H
#define MIP_ROOT_LOCKS_H

struct MipBnbContext;

// Fills lpdata.col_down_locks and lpdata.col_up_locks (n entries each). Returns 0, or 2001 when
// they cannot be had.
int bandb_count_locks(MipBnbContext *ctx);

// Lists in root_analysis.lock_rows every linear row that is an inequality, or an equality with
// one of the flags kRowActsGreater, kRowActsLess, kRowPartnerCovered or kRowHasAbsorbingColumn,
// and that: as an equality without an acting flag, holds a column every other entry of which
// locks it one way; otherwise, holds a column of class 3 or 4 (locked one way only). Needs the
// locks.
void bandb_collect_lock_rows(MipBnbContext *ctx);

// Sets root_analysis.model_kind when every row is skipped (free, ignored, class 10), a
// set-packing row (class 3 or 15) or a unit binary row (class 1): with s = -1 in class 15 rows
// and >= rows, +1 otherwise, a column is one-signed when its s a are all > 0 or all <= 0. The
// kind is 2 (no class-1 row) or 3 (with one) when every open column is one-signed and meets no
// equality row, 4 when every open column is one-signed and meets at most one equality row, 1
// otherwise. Any other row, or a quadratic row, leaves the kind as it was.
void bandb_detect_model_kind(MipBnbContext *ctx);

#endif
