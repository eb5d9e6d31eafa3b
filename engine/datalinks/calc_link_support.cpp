// What the data statements' routines share (calc_link_support.h).
#include "engine/datalinks/calc_link_support.h"

#include <cstring>

#include "engine/core/workmem.h"
#include "engine/language/link_arguments.h"
#include "engine/language/literal_list.h"

// Block sizes count 4-byte words, so the scan stops at the block's end even when no NUL is found:
// a block of 3 words yields at most 12 characters.
std::string argumentText(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk) {
  if (!isLiveBlock(tpo, blk)) return {};
  const char *chars = blkBytes(work, tpo, blk);
  return std::string(chars, strnlen(chars, static_cast<size_t>(blkWords(tpo, blk)) * 4));
}

// Works in two stages: EXPSETCOL turns the objects into four parallel descriptor lists, then
// SSARGS completes the arguments against them.
int32_t sheetArguments(WORKAREA *work, TPOTYPE *tpo, bool import, std::vector<int32_t> objects,
                       std::vector<int32_t> kinds, std::vector<int32_t> sets,
                       std::vector<int32_t> classes, std::vector<std::string> *arguments,
                       int32_t *entries, int32_t *joined) {
  const auto n = static_cast<int32_t>(objects.size());
  int32_t blocks[4] = {};
  int32_t capacity = 0, expanded = 0;
  EXPSETCOL(work, tpo, &n, entries, objects.data(), kinds.data(), sets.data(), classes.data(),
            &blocks[0], &blocks[1], &blocks[2], &blocks[3], &capacity, &expanded);
  std::vector<int32_t> lists[4];
  for (int32_t c = 0; c < 4 && expanded == 0; ++c) {
    // Block positions are one-based, the vectors zero-based; the copies outlive the blocks
    // released below.
    for (int32_t k = 1; k <= *entries; ++k) lists[c].push_back(getBlkInt(work, tpo, blocks[c], k));
  }
  // Released before the failure test, so both outcomes give the blocks back.
  for (int32_t &blk : blocks) RLSBLK(tpo, &blk);
  if (expanded != 0) return kSheetDescriptorsNoMemory;
  LiteralBlocks list;
  if (!writeLiterals(work, tpo, *arguments, &list)) return kSheetDescriptorsNoMemory;
  auto count = static_cast<int32_t>(arguments->size());
  const int32_t direction = import ? 1 : 0;
  int32_t parsed = 0;
  SSARGS(work, tpo, &direction, entries, &list.end_blk, &list.text_blk, &count, &list.end_capacity,
         &list.text_capacity, lists[0].data(), lists[1].data(), lists[2].data(), lists[3].data(),
         joined, &parsed);
  // The list is replaced whatever the parser's status, so callers must test the result before
  // using it.
  arguments->clear();
  for (const Literal &l : readLiterals(work, tpo, list.end_blk, list.text_blk, count)) {
    // An absent literal becomes an empty text rather than being skipped, which keeps the later
    // ranges at their positions.
    arguments->push_back(l.value_or(""));
  }
  RLSBLK(tpo, &list.end_blk);
  RLSBLK(tpo, &list.text_blk);
  return parsed;
}
