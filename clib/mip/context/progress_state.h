// What the progress line of one branch-and-bound solve remembers between lines: its mode, the
// best objective it last showed, the lines written, and the cut pass or feasibility pump it is
// reporting on. The progress log owns it.
#ifndef MIP_PROGRESS_STATE_H
#define MIP_PROGRESS_STATE_H

struct BnbProgressState {
  int log_mode = 0;
  double log_best_ip = 1e30;
  int log_line_count = 0;
  int in_cut_pass = 0;
  int cut_pass = 0;
  int cut_pass_cuts = 0;
  int in_pump = 0;
  double pump_sum = 0;
};

#endif
