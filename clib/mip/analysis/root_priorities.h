// The root structure analysis' steps over the objective and the branching order
// (root_structure.h): the objective levels of the integer columns, the branching priorities
// that the column classes give, and the tighter integrality tolerance of a pure integer model.
#ifndef MIP_ROOT_PRIORITIES_H
#define MIP_ROOT_PRIORITIES_H

struct MipBnbContext;

// When lpdata.obj_level holds levels, the integer columns with a cost keep their levels' order
// in levels 1, 2, ... without gaps, the other integer columns get level 0, and obj_level_count
// becomes the number of levels (0 included).
void bandb_renumber_objective_levels(MipBnbContext *ctx);

// The branching priorities (higher branches first) into ctx->branch.col_priority. With
// settings.branch_prio 2 they are the model's own. Otherwise they start from those already in
// col_priority (0 without): with p the least of 0 and the smallest of them, a single-entry
// column of class 3 or 4 without cost in an inequality row that stays one gets at most p - 1, a
// column of class 14 or 15 without cost at most min(p, -1) and one of class 12 or 13 at most -1;
// with branch_prio 4 the binaries then rise above every other integer column when both kinds
// exist and no binary lies above them already. Any non-zero priority shifts all of them to
// start at 0 and adds the model's own; with none the model's own stay (or none). Reads
// root_analysis.col_class. Returns 0 or 2001.
int bandb_root_priorities(MipBnbContext *ctx);

// The branching priorities computed again once cuts joined the relaxation, when there are any
// and settings.branch_prio is 0 or 3: as the root's, from none, with a column's entries in the
// pool's cuts counted among its row entries (a column that a cut took in no longer sits alone in
// its row). Returns 0 or 2001.
int bandb_update_priorities(MipBnbContext *ctx);

// With settings.use_int_zero_tol on, inttol above 1e-9 and a linear pure integer model
// (root_analysis.pure_integer), the solve's inttol and rel_int_tol become 1e-9: with integral
// coefficients a point within 1e-6 of whole values may still violate a row by that much times
// the coefficients, the tighter test takes fewer such points for integral. The caller's
// parameters are left as they are.
void bandb_tighten_integer_tolerance(MipBnbContext *ctx);

#endif
