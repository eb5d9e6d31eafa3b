// The C-source dump of a stochastic model, a debugging aid: with bits 1, 2 and 4 of the record's
// debug mask (its copy of ZK_IPARAM_STOC_DEBUG_MASK) the core's instruction lists, the stage
// data and the stochastic data are written, as the record is loaded, as brace-enclosed blocks
// of C that repeat the loads through the library's exports on a model handle `pModel`:
// "addcore.c", "addtime.c" and "addstoc.c" in the current folder ("addcore01.c" ... for a
// sampled record). Numbers are written with all their digits, so that the replayed model is the
// model. A record that cannot open its file goes to the standard output, except the add-time
// scenario and block records (2002).
#ifndef STOCHASTIC_C_DUMP_H
#define STOCHASTIC_C_DUMP_H

#include <string>

struct EventTree;
struct SolverModel;
struct StocData;
struct StocStructure;

constexpr int kDumpCoreBit = 1;
constexpr int kDumpTimeBit = 2;
constexpr int kDumpStocBit = 4;

// Whether the record (may be null) has `bit` in its debug mask.
bool spexio_dump_wanted(const StocData *sd, int bit);
// "<stem>.c", or "<stem>NN.c" with the sample number of a sampled record.
std::string spexio_dump_file_name(const StocData *sd, const char *stem);

// The driver, run when the stage arrays of a tree are prepared: the core record (an
// instruction-list core only) and the time record, each by its bit, and the stochastic dump
// file emptied for the records of this loading. 0; 2010; the first code of the two records.
int spexio_dump_model(StocData *sd);
// The core's instruction lists as a ZKloadInstruct call. 0; 2010; 2009 without lists.
int spexio_dump_core_instructions(SolverModel *model, const char *file);
// The stages of the columns, rows and stochastic parameters as the stage loads (a core in
// temporal order: a comment only). 0.
int spexio_dump_time_data(StocData *sd, const char *file);

// The add-time records, appended to the stochastic dump file of the tree's record with the
// arguments of an add that succeeded (so that the replay holds no add that was refused; a
// record that cannot be written does not undo the add). 0; 2010 without structure or tree; the
// scenario and block records 2002 when the file cannot be opened. A scenario of a matrix core
// has no replayable record: a comment stands in its place.
int spexio_dump_param_dist_indep(StocStructure *s, EventTree *t, int row, int col, int stoc_par,
                                 int dist, int param_count, const double *params, int rule);
int spexio_dump_discrete_indep(StocStructure *s, EventTree *t, int row, int col, int stoc_par,
                               int n, const double *probs, const double *values, int rule);
int spexio_dump_scenario(StocStructure *s, EventTree *t, int scenario, int parent, int stage,
                         double prob, int count, const int *stoc_pars, const double *values,
                         int rule);
int spexio_dump_discrete_block(StocStructure *s, EventTree *t, int stage, int n,
                               const double *probs, const int *starts, const int *rows,
                               const int *cols, const int *stoc_pars, const double *values,
                               int rule);

// The target correlation (when one is loaded) and the sample sizes being set, one per stage,
// as the loads of ZKloadCorrelationMatrix and ZKloadSampleSizes, appended to "addstoc.c". 0;
// 2010; 2015 for a sampled record, nothing written.
int spexio_dump_correlation(StocData *sd, const int *sizes);

// The whole event list of the record appended to the stochastic dump file: the block events,
// the independent discrete events, the parametric events, then the explicit scenarios. A STOCH
// read, whose adds write no add-time records, writes it at its end, so the file holds every
// event once. 0, or the first code of the position lookups.
int spexio_dump_all_events(StocData *sd);

#endif
