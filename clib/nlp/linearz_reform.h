// The reformulation of rows for the convex relaxation of the global optimizer: rows are
// rewritten so that the relaxation sees fewer and simpler nonlinear terms.
//
// The row rewriter works by passes over a row's postfix code on the term model (linearz_terms.h).
// Each pass walks the code, transforms the terms and writes the row back; the next pass walks
// the written code. The first pass turns whole powers of expressions into products of one
// temporary ((x + y)^3 -> t t t) and reuses temporaries for operands equal to their definitions;
// first and factoring passes pull the common factors out of sums of two products
// (x y + x z -> x (y + z)); grouping passes put the terms holding the most frequent variable
// side by side (and rewrite univariate polynomials in shifted form); the last pass writes
// temporaries as their definitions and repeated factors as squares and powers. Passes follow one
// another as long as they find something, and never more than a cap that grows with the row.
//
// The entry points: linearz_reform_rows marks (row flag 4) the rows the rewriter would change;
// ZKReformModel rebuilds both lists, each nonlinear row by the product expansion
// (linearz_expand.h) or by the row rewriter, then reduces the rows flagged 0x20 to the constant
// 0 and compacts the lists.
#ifndef NLP_LINEARZ_REFORM_H
#define NLP_LINEARZ_REFORM_H

#include <cstdint>

#include "nlp/linearz_factor.h"
#include "nlp/linearz_terms.h"
#include "zunka.h"

struct SolverModel;
struct InstructionList;

// Row flags the reformulation reads and writes.
constexpr int32_t kRowPolynomialRewritten = 0x2;  // moved from a rewritten copy to its source
constexpr int32_t kRowReformChanges = 0x4;        // the row rewriter would change the row
constexpr int32_t kRowReformPending = 0x8;        // set by the relaxation for its appended rows
constexpr int32_t kRowReduceToZero = 0x20;
constexpr int32_t kRowExpandAppended = 0x40;  // an appended row that goes to the expansion

// Modes of linearz_reform_row.
constexpr int kReformRewrite = 0;
constexpr int kReformReport = 1;

// Rows longer than this are not rewritten.
constexpr int32_t kReformMaxRowWords = 5000;

// The records of one call of an entry point, reused for every row.
struct ReformWork {
  TermModel terms;
  VarCounters counters[2];  // the grouping's marks and counts
  PackedTimeStamp start;    // the call's start, from which the time limit counts
};

// Rewrites row `row` of `list`, whose code is read from the working code at the row's begin and
// end. In kReformRewrite mode the new code is written at the list's code length and the row's
// begin, end and length are set to it; *report (may be NULL) receives 1 when a common factor was
// extracted. In kReformReport mode nothing changes and *report receives 1 when the rewriter would
// extract a common factor or group terms. Returns 0; 2001; 2015 for a temporary without its
// definition; 2017 or 2023 when the time check stops the call; 2067 for code the rewriter cannot
// read (EP_TRUNC, a vector push, a word that is no opcode, a row that does not leave one value);
// an error of the evaluation of an exponent. After an error in rewrite mode the caller stops.
int linearz_reform_row(SolverModel *model, InstructionList *list, int32_t row, int mode,
                       ReformWork *work, int *report);

// Sets flag 4 on every row of both lists that the row rewriter would change and clears it on the
// others; *changed (may be NULL) becomes 1 when a row was marked. Returns 0; 2010 without a
// model; 2033 when no instruction lists are loaded (*changed untouched); 2001, 2017, 2023 or 2067
// of the rewriter (the flags set so far stay).
int linearz_reform_rows(SolverModel *model, int *changed);

// ZKReformModel without the exported boundary (the model is valid).
int linearz_reform_model(SolverModel *model);

// The time and interrupt check of the relaxation's rewriters: the progress dispatch at the
// global optimizer's location with the model's ZK_DPARAM_GOP_TIMLIM counted from `start`.
// Returns 0, 2017 or 2023.
int linearz_check_time(SolverModel *model, const PackedTimeStamp &start);

#endif
