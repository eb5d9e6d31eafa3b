// Stand-in for the branch-and-bound search (see bnb_solve.h).
#include "mip/bnb_solve.h"

#include "mip/bnb_context.h"
#include "zunka.h"

namespace {

constexpr int kEndReasonSolving = 3;

}  // namespace

int bandb_solve(MipBnbContext *ctx, int) {
  ctx->end_reason = kEndReasonSolving;
  return ZKERR_NOT_SUPPORTED;
}
