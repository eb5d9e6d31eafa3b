// The buffers one call of the cut round loop separates with, shared by the root cut rounds and
// the node cut passes.
#ifndef MIP_CUT_PASS_STATE_H
#define MIP_CUT_PASS_STATE_H

#include <vector>

#include "mip/context/cut_contract.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/separation_dispatcher.h"

// The separation workspace, the separators' scratch, the work buffer, the statistics and the
// candidate with its column and coefficient arrays; freed with the call.
struct CutPassState {
  SeparationWorkspace ws;
  SeparationScratch scratch;
  CutWorkBuffer work{};
  CutStatistics stats;
  std::vector<int> cand_cols;
  std::vector<double> cand_coefs;
  CutCandidate cand;

  CutPassState() = default;
  CutPassState(const CutPassState &) = delete;
  CutPassState &operator=(const CutPassState &) = delete;
  ~CutPassState() {
    divbandb_sepwork_free(&ws);
    cutgen_workbuf_free(&work);
  }
};

#endif  // MIP_CUT_PASS_STATE_H
