// The statistics report of an integer solve: one row per pass of the MIP presolve and per
// component of the search that ran (a row never called is left out), kept in the solve's MIP
// solution record, where the C interface reads them after the solve, and written to the log at
// the end of the solve as a table.
//
// A presolve pass's row holds its runs, the runs that reduced (found) and the rows and columns
// those took out (used); a component's row its calls, its exclusive seconds, and what it found
// and what of that the search used, as its family counts them.
#ifndef MIP_MIP_COMPONENT_REPORT_H
#define MIP_MIP_COMPONENT_REPORT_H

#include <string>
#include <vector>

#include "mip/context/mip_components.h"
#include "mippresolve/mip_pass_loop.h"

struct MipSolution;

// The presolve passes' counters, in the order of MipPassStage, and the components' rows of the
// search (MipComponentStats::rows) as the solve took them.
struct MipComponentReport {
  std::vector<MipPassCounts> passes;
  std::vector<MipComponentRow> components;
};

// Takes the presolve's counters (kStageCount rows, or null: the presolve did not run).
void mip_report_take_passes(const MipPassCounts *passes, MipComponentReport *report);

// Writes the rows of `report` that ran into the record, presolve passes first, in place of the
// rows it held (as many as the record keeps).
void mip_report_store(const MipComponentReport &report, MipSolution *mip);

// The log lines of the record's table: a heading, one line per row and the sums of the
// presolve's and the search's seconds; none when the record holds no row.
std::vector<std::string> mip_report_lines(const MipSolution &mip);

#endif
