// The settings a control vector holds. The caller owns the vector as an array of ints and frees
// it itself, so the settings are plain data copied in and out of it (never a pointer to memory
// the layer owns), and a marker word tells an initialised vector from garbage.
#ifndef EXT_NLPSOLVER_CONTROL_BLOCK_H
#define EXT_NLPSOLVER_CONTROL_BLOCK_H

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "ext/nlpsolver/nlpsolver.h"

struct ControlBlock {
  int marker;
  int num_vars;
  int num_cons;  // rows including the objective
  int num_nz;
  int num_nlnz;
  int opt_dir;
  int iteration_limit;
  int error_limit;
  int debug_fv;
  int num_2d;
  double resource_limit;
  void *usrmem;
  CoiReadMatrix readmatrix;
  CoiFdEval fdeval;
  CoiStatus status;
  CoiSolution solution;
  CoiMessage message;
  CoiErrMsg errmsg;
  CoiOption option;
  CoiProgress progress;
  Coi2DLagr lagr2d;
  Coi2DDir dir2d;
};
static_assert(std::is_trivially_copyable_v<ControlBlock>);

constexpr int kControlMarker = 0x434f4931;
constexpr int kControlInts =
    static_cast<int>((sizeof(ControlBlock) + sizeof(int) - 1) / sizeof(int));

inline ControlBlock control_read(const int *cv) {
  ControlBlock block;
  std::memcpy(&block, cv, sizeof block);
  return block;
}

inline void control_write(int *cv, const ControlBlock &block) {
  std::memcpy(cv, &block, sizeof block);
}

// How a line of the layer's log is to be shown.
enum class MessageKind { kNotice, kLog, kDetail };

// Passes one line (cut to COI_MSG_WIDTH) to the block's MESSAGE routine as a notice, the ordinary
// log or detail; nothing without a routine.
inline void control_send_line(const ControlBlock &block, const std::string &line,
                              MessageKind kind) {
  if (!block.message) return;
  char text[COI_MSG_WIDTH + 1];
  const size_t len = std::min(line.size(), static_cast<size_t>(COI_MSG_WIDTH));
  std::memcpy(text, line.data(), len);
  text[len] = '\0';
  const int llen = static_cast<int>(len);
  block.message(kind == MessageKind::kNotice ? 1 : 0, 1, kind == MessageKind::kDetail ? 0 : 1,
                &llen, text, block.usrmem);
}

inline void control_send_message(const ControlBlock &block, const std::string &line, bool detail) {
  control_send_line(block, line, detail ? MessageKind::kDetail : MessageKind::kLog);
}

#endif
