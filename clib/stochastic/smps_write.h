// The writers of an SMPS or SMPI file set (core, TIME and STOCH files) that the readers of
// smps_read.h read back, and the helpers they share. SMPS.md has the file shape and decisions.
#ifndef STOCHASTIC_SMPS_WRITE_H
#define STOCHASTIC_SMPS_WRITE_H

#include <cstdio>
#include <string>

struct SolverModel;
struct StocData;

// The file set of the record: the owner model as an MPS core of format `mps_format` (as
// ZKwriteMPSFile takes it), the TIME file and the STOCH file, each skipped for a null name. The
// first error ends the set (later files are not written): 2309 without record; the codes of the
// writers.
int spexio_write_smps(StocData *sd, const char *core_file, const char *time_file,
                      const char *stoc_file, int mps_format);
// The same with an MPI core; a derived (sampled) record's STOCH file follows the main one under
// the name spexio_sample_file_name gives.
int spexio_write_smpi(StocData *sd, const char *core_file, const char *time_file,
                      const char *stoc_file);
// The TIME file of the model's record: periods in first-entry form when the core's stages
// follow one another in the caller's order (a matrix core not reordered), else in explicit form
// with the stage of every row and column; the stochastic parameters of an instruction-list core
// with their stages and core values. 2010 without file name; 2309 without record; 2362 before
// the stages; 2015 for explicit periods without the stage of every row and column; 2002 when
// the file cannot be opened; the name lookups' codes (the file then ends without ENDATA).
int spexio_write_time(SolverModel *model, const char *file);
// The STOCH file: independent discrete and parametric events, blocks, explicit scenarios and
// chance constraints, each outcome with the modify word its values were given with (a tree not
// yet set up keeps added or multiplied values as given). 2010 without file name; 2309 without
// events and scenarios; 2002; the lookups' codes (the file then ends without ENDATA).
int spexio_write_stoch(StocData *sd, const char *file);

// `file` with "_<number>" put before the extension of its last path component: "m.stoc" gives
// "m_1.stoc", "dir.old/m" gives "dir.old/m_1".
std::string spexio_sample_file_name(const char *file, int number);

// Helpers of the two text writers: the two ruler comment lines; the name of stage `stage` (its
// model name, "TIME%04d" when the model has none) into `name` (ZK_STOC_NAME_SIZE bytes), 0 or the
// lookup's code.
void spexio_write_rulers(FILE *out);
int spexio_stage_name(SolverModel *model, int stage, char *name);

#endif
