// The state of the upper-bound side of the global box loop (the local search of a box, the
// re-optimizations and re-checks of its candidate, the repeats of the local search with other
// solver settings) that lives across the steps of a pass or across passes. Plain data; the
// search's state record holds one.
#ifndef GLOBAL_GOP_BOX_UPPER_VALUES_H
#define GLOBAL_GOP_BOX_UPPER_VALUES_H

struct GopBoxUpper {
  // Set when a local solve of a box ended in numerical trouble: the head of the next pass builds
  // Omodel again. The head clears it once Omodel is rebuilt.
  int rebuild_omodel = 0;
  // The decomposition-point setting of the current box: the head of the box loop sets it when
  // it takes a box (DECOMPPTMD, 0 when MAXWIDMD is 1); the local search clears it when it solves
  // at the entry settings of the box at optimality; the split of the box reads it.
  int decomp_pt = 0;
  // The narrow attempt runs at most once per search: 1 until it has run.
  int narrow_pending = 1;
  // The incumbent stands in as the box's candidate (it is not offered for acceptance again).
  int incumbent_stands_in = 0;
  // The repeats of a box's local search with other settings, 1 while a repeat runs with its
  // setting changed. All three are cleared when the local search is entered for a new box.
  int repeat_autodev = 0;
  int repeat_nlppres = 0;
  int repeat_mippres = 0;
  // The repeats that ran in the current box, a bit each (autodev 1, nlppres 2, mippres 4).
  int repeats_tried = 0;
};

#endif  // GLOBAL_GOP_BOX_UPPER_VALUES_H
