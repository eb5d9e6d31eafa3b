// The full solution report of a model: a commented text with the solve status, statistics, the
// objective value and one line per variable and per constraint, optionally followed by the
// sensitivity ranges. ZKwriteSolution and ZKwriteSolutionOfType (zunka.h) write it, or the short
// solution file (io/solution_short.h).
#ifndef MIP_SOLUTION_REPORT_H
#define MIP_SOLUTION_REPORT_H

struct SolverModel;

// Report types: the continuous solution, the integer solution, and the continuous solution of
// an interior-point solve.
constexpr int kReportContinuous = 0;
constexpr int kReportInteger = 1;
constexpr int kReportInteriorPoint = 2;

// Writes the report of `type` to `path`. Returns 0 or an error code; once the file is open, a
// failure is written into it (the error block) before the closing line.
int soluio_write_report(SolverModel *model, const char *path, int type);

// The body of ZKwriteSolution for a valid handle and path: the report or the short file that
// ZK_IPARAM_SOL_REPORT_STYLE chooses, of the integer solution when the model has one.
int soluio_write_solution(SolverModel *model, const char *path);

#endif
