// The readers of an SMPS or SMPI file set (core, TIME and STOCH files) and the two naming
// routines of the SMPS writers. The file format and the reader's decisions are in SMPS.md.
#ifndef STOCHASTIC_SMPS_READ_H
#define STOCHASTIC_SMPS_READ_H

struct SolverModel;
struct StocData;

// The core of a file set into `model`, which holds a stochastic data record: an MPS file of
// format `mps_format` (as ZKreadMPSFileFR takes it) or an MPI file. Records the core's folder
// and file, gives the model the default names "RHS" and "OBJ" where it has none and logs its
// size. Returns 0; 2010; 2301 / 2304 for an error in the file; 2306 when it cannot be opened;
// 2315 for an MPI core that leaves the model without stochastic data; the reader's other codes.
int spexio_read_smps_core(SolverModel *model, const char *path, int mps_format);
int spexio_read_smpi_core(SolverModel *model, const char *path);
// The TIME file: the stage count and names and the stage of every row, column and stochastic
// parameter of the core. Returns 0; 2010; 2307 when it cannot be opened; 2302 for an error in the
// file; 2015, 2311, 2316, 2318, 2337, 2338 and the lookups' codes as SMPS.md says. The model's
// file error holds the line where the read stopped.
int spexio_read_time(StocData *sd, const char *path);
// The STOCH file: its events, explicit scenarios and chance constraints, added through the event
// builders in file order, and the scenario and chance-constraint names. Returns 0; 2010; 2308
// when it cannot be opened; 2303 for an error in the file; the codes of SMPS.md and of the
// builders. Events of a failed read that were not complete are dropped.
int spexio_read_stoch(StocData *sd, const char *path);

// The name an SMPS writer gives column `col`: the right-hand-side set name (or "RHS1") for
// -5, else the column name or "C%07d" when the model has no names. `name` takes
// ZK_STOC_NAME_SIZE bytes. Returns 0; 2049 for any other negative column; the lookup's codes.
int spexio_column_name(SolverModel *model, int col, char *name);
// The name of row `row`: the objective name (or "OBJ1") for -4, the bound set name (or "BND1")
// for -3 .. -1, else the row name or "R%07d" without names. Returns 0; 2052 for any other
// negative row; the lookup's codes.
int spexio_row_name(SolverModel *model, int row, char *name);

#endif
