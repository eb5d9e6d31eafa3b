// The column steps of the root structure analysis (root_structure.h): the column classes and
// what follows from them, once per solve over the classified rows and the global bounds.
//
//  - The columns are classified (column_classes.h) into root_analysis.col_class; rows whose
//    one-sided columns can always satisfy them get kRowAlwaysSatisfiable and locked-both columns
//    are refined. The classes also become lpdata.col_class, which the search reads.
//  - bandb_mark_singleton_rows: equality rows holding a column that can absorb their change.
//  - The column-class counters colclass_count, the integer objective's range and the
//    pure-integer flag.
//  - The on/off columns: a column x switched by a binary y through two variable-bound rows
//    (x <= u y and x >= l y, both with right-hand side 0) is 0 with y at 0 and at least l with y
//    at 1; onoff_count counts them, an integer x gets the semi-continuous threshold ceil(l) (within
//    min(1e-4, max(inttol, 1e-5))). With search_structure each becomes an implied-lower record
//    {y, x, rows, l} of ctx->branch, mapped from x. A binary alone in one row with a cost
//    switches its column only at an optimum and gives no record.
//  - The big-M binaries (bblpdata_mark_big_m with 10000 or the big-M parameter, and a hundredth
//    of it): bigm_count.
//  - The set-packing (GUB) rows numbered as the branching's slots, col_pack_row and
//    gubs_disjoint; the integer slack rows; the rows some optimum keeps tight made equalities.
#ifndef MIP_ROOT_CLASSES_H
#define MIP_ROOT_CLASSES_H

struct MipBnbContext;

// Column flag: a column of class 5 or 7 whose every row is ignored, an inequality, or an
// equality with kRowHasAbsorbingColumn: its equality rows can follow any move of it.
constexpr int kColEqualitiesAbsorbed = 0x400000;

// Classifies the columns and marks the singleton rows, counts the classes and sets the objective
// range and the pure-integer flag (with search_structure, a positive max_nonimp_cut_pass grows
// by 2 for a pure integer model). Returns 0 or 2001.
int bandb_classify_root_columns(MipBnbContext *ctx);

// Every equality row without kRowNonlinear holding a column with a single entry or an equality
// partner (kColPartnerEquality), that column linear, gets kRowHasAbsorbingColumn; then columns of
// class 5 or 7 whose rows all leave them free get kColEqualitiesAbsorbed.
void bandb_mark_singleton_rows(MipBnbContext *ctx);

// The on/off columns and their thresholds (see above). Returns 0 or 2001.
int bandb_find_onoff_columns(MipBnbContext *ctx);

// Marks the big-M binaries and stores their count.
void bandb_mark_root_big_m(MipBnbContext *ctx);

// Numbers the rows of class 3 and 15 as set-packing slots (branch.row_pack_slot,
// pack_slot_rows, zeroed scores, statistics and flags), counts the plant rows (6, 26) and gives
// every integer column in a set-packing row (kColInPackingRow) the longest such row in
// col_pack_row: +(row + 1) when it enters the row's literals as itself, -(row + 1) as its
// complement; gubs_disjoint is 1 unless a column lies in two. Returns 0 or 2001.
int bandb_build_gub_structures(MipBnbContext *ctx);

// The classes and flag of the flow columns (bandb_retype_flow_columns).
constexpr short kColFlowLinked = 21;    // a flow column of class 14 or 15 whose rows switch it
constexpr short kColFlowGrouped = 22;   // the same, one of its switching rows a group row
constexpr int kColFlowColumn = 0x8000;  // a flow column of no group switching row

// Flow columns: a general integer column (range above 1) with a primary link, of class 6, 14
// or 15, in no equality row, every row that its growth can violate a switching row (a
// variable-bound row x <= u y or y-switched group row of class 7, 19, 20 or 27 whose binary's
// literal at 0 leaves the column no room). A class 6 column gets kColFlowColumn unless one of
// those rows is of class 7, 20 or 27; a class 14 or 15 column becomes kColFlowGrouped when such
// a row exists, else kColFlowLinked with kColFlowColumn. The classes go into
// root_analysis.col_class and its counters, into lpdata.col_class, and the flag into col_flags.
// Returns the number of columns retyped.
int bandb_retype_flow_columns(MipBnbContext *ctx);

// Marks in ipdata.int_map (entry n + i) each linear inequality row whose slack is whole at every
// point with whole integer columns: every open column integer or integral-valued (column flag
// 0x8) with an integral coefficient (within coef_tol), and the right-hand side less the fixed
// columns' terms whole within min(1e-8, (|r| + 1) zero_tol). Other rows get -1.
void bandb_mark_integer_slack_rows(MipBnbContext *ctx);

// Row i after a step rewrote its coefficients or right-hand side: a mark that the row no longer
// earns (a coefficient or the right-hand side now off a whole value) is taken away, since the
// cut code rounds over a marked slack as over an integer column. An unmarked row stays so.
void bandb_recheck_integer_slack_row(MipBnbContext *ctx, int i);

// Rows that some optimal solution satisfies with equality (bblpdata_mark_tight_rows over the
// classes and locks) become equalities in the working model and in the row data. Returns 0, or
// 2001 / 2015 when the work array or the model change fails.
int bandb_make_tight_rows_equalities(MipBnbContext *ctx);

#endif
