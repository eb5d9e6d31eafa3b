// The per-box state of the lower-bound side of the global box loop: the convex relaxation of the
// current box (its solve kind, its point and its outcome), the cut rounds that improve it and the
// sharpness of its point. The head of the box loop resets it when a box is taken
// (gop_box_relax_take); the relaxation, the cut rounds and the repair of its point read and write
// it; the local search of the box reads the point and the sharp flag.
#ifndef GLOBAL_GOP_BOX_RELAX_VALUES_H
#define GLOBAL_GOP_BOX_RELAX_VALUES_H

#include <vector>

struct GopBoxRelax {
  // Set by the head of the box loop and by propagation (read here).
  int bestin = 0;              // the incumbent point lies in the current box
  int pure_lp_int = 0;         // the pure-LP-integer flag of the box's propagation
  int pure_lp_int_memory = 0;  // its memory over the run
  int improved_bound = 0;      // propagation withdrew the pure-LP-integer flag in this box
  int narrow_repeat = 0;       // the box is processed again: all its branching variables narrow
  double epsx = 0;             // 0 off, else replaces Amodel's DELTATOL while Cmodel is built
  double entry_floor = -1e30;  // the box floor when the box was taken
  // Relaxation of the box.
  int cm_mip = 0;                // Cmodel is solved as a MIP with its integer columns
  int flg_logfnc = 0;            // Cmodel's relaxed operators are all linearizable (and some exist)
  int speedy = 1;                // the lgfnc speedy mode (1 at the start of the run)
  int lin_mip_optimal = 0;       // a speedy MIP relaxation ended optimal in this box
  int better_mip_point = 0;      // the MIP relaxation replaced in a re-solve had a better point
  int flg_conv_sol = 0;          // the relaxation gave a point and a bound later steps may use
  int flg_impvd_lbnd = 0;        // the relaxation raised the box floor in this box
  int box_at_optimality = 0;     // the gap of the box is closed
  int from_omodel = 0;           // Cmodel is built from Omodel (after a rebuild) for this box
  int lbn_flag = 0;              // set at each build of Cmodel; cleared by the LBN re-solve
  int mip_resolve_ok = 1;        // the MIP relaxation may still be replaced by an LP re-solve
  int box_reduce_ok = 1;         // the wide nonlinear bounds may still be reduced once
  int lp_method = 0;             // method of the next LP solve of Cmodel
  int optstat = 0;               // status of the relaxation after classification
  int outcome = 0;               // of the box's last relaxation: 1 a bound, 2 infeasible, 0 none
  double relax_obj = -1e30;      // internal-sense objective of conv_sol
  std::vector<double> conv_sol;  // the relaxation's point over Cmodel's columns
  std::vector<double> conv_sol_copy;  // its copy (refreshed while lbn_flag is 1)
  // Cut rounds.
  int tgc_iter = 0;                // cut rounds made in this box
  int tmx_tgc_iter = 0;            // their limit
  double cut_round_floor = -1e30;  // the floor when the last cut round began
  std::vector<double> tgc_pt;      // the point cuts are made at
  std::vector<double> cut_pt;      // the point of the previous cut round
  // Repair of the point.
  int sharp = 0;             // conv_sol holds Omodel's rows and Cmodel's integrality within FLTTOL
  int flg_imp_conv_sol = 0;  // the re-optimization of conv_sol found a point
};

#endif  // GLOBAL_GOP_BOX_RELAX_VALUES_H
