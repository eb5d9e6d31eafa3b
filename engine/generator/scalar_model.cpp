// The scalar model's store and the solver model around a generation (see scalar_model.h).
#include "engine/generator/scalar_model.h"

#include <algorithm>
#include <string>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/solver_calls.h"
#include "engine/core/workmem.h"
#include "zunka.h"

namespace {

// Past this capacity the code array grows by a tenth of the need instead of doubling.
constexpr int32_t kCodeSlowGrowth = 240000000;
// PUTNUM relies on this floor to start an empty number table, since doubling a capacity of 0 would
// stay 0.
constexpr int32_t kMinCapacity = 1024;

bool heapArrays(const TPOTYPE *tpo) {
  return (tpo->HEAPARRAYS & 1) != 0;
}

void traceAllocation(TPOTYPE *tpo, bool granted, int64_t capacity) {
  if (tpo->TRACELVL < 1) return;
  outputLine(tpo, tpo->OUTUNIT,
             std::string(granted ? " SUCCESSFUL" : " UNSUCCESSFUL") +
                 " SCALAR INS ALLOCATION OF: " + std::to_string(capacity));
}

// While ranges are computed the host keeps its windows alive.
int rangeProgress(SolverModel *, int, void *) {
  WINDOZ();
  return 0;
}

// GETRNGS calls this before allocating as well as after a failure, so a partly granted or unfilled
// set of blocks is not left behind when it reports an error.
void releaseRanges(TPOTYPE *tpo) {
  RLSBLK(tpo, &tpo->VRNGLOBLK);
  RLSBLK(tpo, &tpo->VRNGUPBLK);
  RLSBLK(tpo, &tpo->RRNGLOBLK);
  RLSBLK(tpo, &tpo->RRNGUPBLK);
}

// Removing the callback means setting a null routine. Once GETRNGS has installed it, each way out
// of that function has to pass through a removal.
void setRangeCallback(TPOTYPE *tpo, bool install) {
  void *routine = install ? reinterpret_cast<void *>(&rangeProgress) : nullptr;
  void *data = install ? static_cast<void *>(tpo) : nullptr;
  ZKsetCallbackZ(&tpo->SOLVMODEL, &routine, &data);
}

// The position `from` is one-based. The pointer is good until the next allocation in the work
// memory, so fetchRanges takes its four addresses after GETRNGS has allocated all four blocks.
double *dblBlock(WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int32_t from) {
  return reinterpret_cast<double *>(blkBytes(work, tpo, blk)) + (from - 1);
}

// Fetches the ranges into the four blocks; the library's routine name on failure, else null.
const char *fetchRanges(WORKAREA *work, TPOTYPE *tpo, int32_t *code) {
  double *obj_lo = dblBlock(work, tpo, tpo->VRNGLOBLK, 1);
  double *obj_up = dblBlock(work, tpo, tpo->VRNGUPBLK, 1);
  // Row ranges start at the second element because the first belongs to the objective: with 3
  // constraints, rows 1 to 3 land in elements 2 to 4.
  double *rhs_lo = dblBlock(work, tpo, tpo->RRNGLOBLK, 2);
  double *rhs_up = dblBlock(work, tpo, tpo->RRNGUPBLK, 2);
  if (tpo->GENNLFLAG != 0) {
    // Null with *code untouched counts as success, so GETRNGS keeps the blocks it allocated.
    if (tpo->GENQPFLAG != 0) return nullptr;
    const int32_t yes = 1;
    const int32_t no = 0;
    *code = ZKgetNLPRangesZ(&tpo->SOLVMODEL, nullptr, &yes, obj_up, obj_lo, &yes, rhs_up, rhs_lo,
                            &no, nullptr, nullptr);
    return *code != 0 ? "ZKgetNLPRanges" : nullptr;
  }
  *code = ZKgetObjectiveRangesZ(&tpo->SOLVMODEL, obj_up, obj_lo);
  if (*code != 0) return "ZKgetObjectiveRanges";
  *code = ZKgetConstraintRangesZ(&tpo->SOLVMODEL, rhs_up, rhs_lo);
  return *code != 0 ? "ZKgetConstraintRanges" : nullptr;
}

}  // namespace

int32_t resizeScalarArray(WORKAREA *work, TPOTYPE *tpo, int32_t k, int32_t type, int32_t count) {
  if (count < 1) {
    // Both forms are released whatever HEAPARRAYS says, because scalarArray accepts either one and
    // would still find a leftover.
    RLSHEAP(&tpo->LPDATHEAP[k]);
    RLSBLK(tpo, &tpo->LPDATBLK[k]);
    return 0;
  }
  int32_t status = 0;
  if (heapArrays(tpo)) {
    SETHEAP(&type, &count, &tpo->LPDATHEAP[k], &status);
    return status == 0 ? 0 : kSclNoHeap;
  }
  status = setBlock(work, tpo, type, count, &tpo->LPDATBLK[k]);
  return status == kBlkGranted ? 0 : kSclNoWorkMemory;
}

// A heap pointer takes precedence over a work block. The choice follows what the array really has,
// not the HEAPARRAYS bit, which matters when an array is resized.
void *scalarArray(WORKAREA *work, const TPOTYPE *tpo, int32_t k) {
  if (tpo->LPDATHEAP[k] != nullptr) return tpo->LPDATHEAP[k];
  if (!isLiveBlock(tpo, tpo->LPDATBLK[k])) return nullptr;
  return blkBytes(work, tpo, tpo->LPDATBLK[k]);
}

// The element accessors look up the address on each call, so they stay correct when an allocation
// has moved the work memory in between. They check neither the index nor that the array exists,
// and k must name an array of the matching element type.
int32_t scalarInt(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i) {
  return static_cast<const int32_t *>(scalarArray(work, tpo, k))[i - 1];
}
double scalarDbl(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i) {
  return static_cast<const double *>(scalarArray(work, tpo, k))[i - 1];
}
char scalarChar(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i) {
  return static_cast<const char *>(scalarArray(work, tpo, k))[i - 1];
}
void putScalarInt(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i, int32_t v) {
  static_cast<int32_t *>(scalarArray(work, tpo, k))[i - 1] = v;
}
void putScalarDbl(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i, double v) {
  static_cast<double *>(scalarArray(work, tpo, k))[i - 1] = v;
}
void putScalarChar(WORKAREA *work, const TPOTYPE *tpo, int32_t k, int64_t i, char v) {
  static_cast<char *>(scalarArray(work, tpo, k))[i - 1] = v;
}

int32_t RSVCODE(WORKAREA *work, TPOTYPE *tpo, const int32_t *n) {
  const int64_t c = tpo->SCLCODECAP;
  // The sum is 64-bit, so a count near the 32-bit limit cannot wrap and pass for a small need.
  // With capacity 1000, 900 words used and *n = 200, the need is 1100 and the new capacity 2 *
  // (1000 + 200) = 2400.
  const int64_t need = int64_t{tpo->LPDATCNT[kSclCode]} + *n;
  if (need <= c) return 0;
  int64_t capacity = std::max<int64_t>(2 * (c + *n), kMinCapacity);
  if (c >= kCodeSlowGrowth) {
    // Single precision rounds the need by some words at this size, which the ten percent of
    // headroom easily absorbs.
    capacity = static_cast<int64_t>(static_cast<float>(need) * 1.1f);
  }
  // An oversized request is turned into an allocation failure without being tried, because the
  // array's element count is a 32-bit value. It is still traced.
  const bool fits = capacity <= MAXINT;
  const int32_t status =
      fits ? resizeScalarArray(work, tpo, kSclCode, kTypeInt, static_cast<int32_t>(capacity))
           : (heapArrays(tpo) ? kSclNoHeap : kSclNoWorkMemory);
  traceAllocation(tpo, status == 0, capacity);
  // The capacity is recorded on success alone, so after a refusal it still describes the array
  // that was kept.
  if (status == 0) tpo->SCLCODECAP = static_cast<int32_t>(capacity);
  return status;
}

void PUTCODE(WORKAREA *work, TPOTYPE *tpo, const int32_t *word) {
  // The incremented count is also the one-based index of the new word.
  putScalarInt(work, tpo, kSclCode, ++tpo->LPDATCNT[kSclCode], *word);
}

// The table grows here when it is full, from 0 to 1024 and then 2048 numbers, but the code array
// does not. A failed growth returns before anything is appended, so numbers and code stay in step.
int32_t PUTNUM(WORKAREA *work, TPOTYPE *tpo, const double *value) {
  int32_t &count = tpo->LPDATCNT[kSclNumbers];
  if (count >= tpo->SCLNUMCAP) {
    const int64_t capacity = std::max<int64_t>(2 * int64_t{tpo->SCLNUMCAP}, kMinCapacity);
    if (capacity > MAXINT) return heapArrays(tpo) ? kSclNoHeap : kSclNoWorkMemory;
    const int32_t status =
        resizeScalarArray(work, tpo, kSclNumbers, kTypeDouble, static_cast<int32_t>(capacity));
    if (status != 0) return status;
    tpo->SCLNUMCAP = static_cast<int32_t>(capacity);
  }
  putScalarDbl(work, tpo, kSclNumbers, ++count, *value);
  // With a base of 5, the third number in the table gets index 3 + 5 - 1 = 7.
  const int32_t index = count + tpo->SCLNUMBASE - 1;
  PUTCODE(work, tpo, &index);
  return 0;
}

void GETRNGS(WORKAREA *work, TPOTYPE *tpo, int32_t *status) {
  *status = 0;
  int32_t columns = 0;
  int32_t constraints = 0;
  int32_t code = ZKgetDimensionsZ(&tpo->SOLVMODEL, &columns, &constraints, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // This exit comes before the callback is installed and the old blocks are released, so there is
  // nothing to undo and earlier ranges survive.
  if (code != 0) {
    tpo->SCLSOLVERR = code;
    setFailedRoutine(tpo, "ZKgetDimensions");
    *status = kRangesSolverFailed;
    return;
  }
  setRangeCallback(tpo, true);
  releaseRanges(tpo);
  const int32_t per_row = constraints + 2;
  // The chain stops at the first refusal, leaving the later blocks unallocated; releaseRanges then
  // clears all four alike. The column count is raised to 1 so that a model without columns still
  // asks for a real block.
  const bool granted =
      setBlock(work, tpo, kTypeDouble, std::max(columns, 1), &tpo->VRNGLOBLK) == kBlkGranted &&
      setBlock(work, tpo, kTypeDouble, std::max(columns, 1), &tpo->VRNGUPBLK) == kBlkGranted &&
      setBlock(work, tpo, kTypeDouble, per_row, &tpo->RRNGLOBLK) == kBlkGranted &&
      setBlock(work, tpo, kTypeDouble, per_row, &tpo->RRNGUPBLK) == kBlkGranted;
  if (!granted) {
    releaseRanges(tpo);
    setRangeCallback(tpo, false);
    *status = kRangesNoMemory;
    return;
  }
  const char *failed = fetchRanges(work, tpo, &code);
  if (failed != nullptr) {
    tpo->SCLSOLVERR = code;
    setFailedRoutine(tpo, failed);
    // There is no return here: the failure path must still reach the callback removal below.
    releaseRanges(tpo);
    *status = kRangesSolverFailed;
  }
  setRangeCallback(tpo, false);
}
