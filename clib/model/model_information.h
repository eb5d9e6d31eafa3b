// ModelInformation: what a SolverModel reports about itself beside its solutions: the
// statistics report and its text slots, totals of the analyses' sub-solves, the state of the
// queries, the creation time, the presolve's report counters and the error of a model file.
#ifndef MODEL_MODEL_INFORMATION_H
#define MODEL_MODEL_INFORMATION_H

#include <cstdint>

#include "zunka.h"

// Counts and ranges of the statistics report, made zero-filled with the model.
struct ModelStats {
  int32_t vars_lb;
  int32_t vars_ub;
  int32_t vars_boxed;
  int32_t vars_fixed;
  int32_t vars_free;
  int32_t rows_le;
  int32_t rows_eq;
  int32_t rows_ne;
  int32_t rows_range;
  int32_t rows_ge;
  int32_t nonzeros;
  int32_t vars_bin;
  int32_t vars_int;
  int32_t vars_cont;
  int32_t rows_with_bin;
  int32_t rows_with_int;
  int32_t rows_with_cont;
  int32_t num_sets;
  int32_t card_members;
  int32_t sos1_members;
  int32_t sos2_members;
  int32_t sos3_members;
  int32_t semicont;
  int32_t qc_nonzeros;
  int32_t qc_vars;
  int32_t qc_rows;
  int32_t cone_nonzeros;
  int32_t nlp_rows;
  int32_t nlp_vars;
  int32_t nlp_nonzeros;
  int32_t nlp_obj_nonzeros;
  double a_max, a_min, b_max, b_min, c_max, c_min, u_max, u_min, l_max, l_min;
  double scaled_ranges[10];
  int32_t bad_scale;
  int32_t bad_scale_scaled;
  int32_t complete;
};

// Totals accumulated over the sub-solves of the infeasibility analyses.
struct SolveTotals {
  double sim_iters;
  double bar_iters;
  double nlp_iters;
};

// Text slots the number formatting of the statistics report writes into.
constexpr int kReportTextSlots = 4;
constexpr int kReportTextSize = 32;

struct ModelInformation {
  ModelStats *model_stats;
  SolveTotals *solve_totals;
  int32_t query_state;           // negative: queries are refused with 2009
  int32_t callback_query_mode;   // the value query_state takes while a user callback runs
  PackedTimeStamp create_stamp;  // wall clock at creation
  int32_t presolve_report;       // set while the presolve reports its passes
  int32_t presolve_counters[6];
  char report_text[kReportTextSlots][kReportTextSize];
  int32_t file_error_line;
  char *file_error_text;
  int32_t class_preset;  // model class set by the caller's side; -1 fresh: computed instead
};

#endif
