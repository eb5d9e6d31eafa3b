// The fixed-LP arrays kept with an integer solution (ZKgetDualMIPsolution makes their contents).
#ifndef MIP_MIP_DUAL_H
#define MIP_MIP_DUAL_H

struct MipSolution;

// Frees the four fixed-LP arrays kept with the integer solution (made again on the next query).
void drop_fixed_lp_arrays(MipSolution *mip);

#endif
