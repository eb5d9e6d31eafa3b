// Fields of the state record that the model input/output and display routines keep.
#ifndef ENGINE_CORE_TPO_MODELIO_H
#define ENGINE_CORE_TPO_MODELIO_H

#include <cstdint>

inline constexpr int32_t kPullArrays = 11;

struct TpoModelIO {
  // Blocks of a model pulled back from the solver library; entries 1 to 3 are PULLBLKS, the
  // matrix that the host's picture reads.
  int32_t PULLBLK[1 + kPullArrays];
  int32_t PULLCNT[1 + kPullArrays];
};

#endif
