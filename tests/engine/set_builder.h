// Declares sets, attributes and membership conditions in a test engine's set store the way the
// SETS section does, so that tests of the store and of its readers start from a declared model.
#ifndef TESTS_ENGINE_SET_BUILDER_H
#define TESTS_ENGINE_SET_BUILDER_H

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_init.h"
#include "engine/core/model_blocks.h"
#include "engine/core/name_hash.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/language/set_store.h"
#include "tests/engine/engine_fixture.h"

class SetBuilder {
 public:
  explicit SetBuilder(TestEngine &e) : e_(e) {
    int32_t status = 0;
    NEWMOD(e.work, e.tpo, &status);
    EXPECT_EQ(status, 0);
    e.tpo->CNDCOD = e.alloc(kTypeInt, 64);
  }

  int32_t word(int32_t which, int32_t s) const {
    return getBlkInt(e_.work, e_.tpo, e_.tpo->SETIBLK[which], s);
  }
  void put(int32_t which, int32_t s, int32_t v) {
    putBlkInt(e_.work, e_.tpo, e_.tpo->SETIBLK[which], s, v);
  }

  // Declares set `name` over the given parents (none: a primitive set) with `attributes`
  // attributes and, when `condition` is not empty, these condition words. Returns its number.
  int32_t declare(const std::string &name, std::initializer_list<int32_t> parents,
                  int32_t attributes = 0, std::vector<int32_t> condition = {}) {
    TPOTYPE *t = e_.tpo;
    if (t->NSETS >= t->SETCAP - 1) {
      int32_t status = 0;
      SETSPC(e_.work, t, &status);
      EXPECT_EQ(status, 0);
    }
    const int32_t s = ++t->NSETS;
    const int32_t length = static_cast<int32_t>(name.size());
    PUTNAM(blkBytes(e_.work, t, t->SETNAMBLK), &s, name.c_str(), &length);
    put(kSETDNS, s, -1);
    put(kSETEVL, s, 0);
    for (int32_t p : parents) {
      append(t->PARLST, t->PARLSTCNT, p);
      const int32_t d = word(kLXSTUB, p + 1) - word(kLXSTUB, p);
      if (d == 0) append(t->NDXSTB, t->NDXSTBCNT, p);
      for (int32_t i = 0; i < d; ++i) {
        append(t->NDXSTB, t->NDXSTBCNT, getBlkInt(e_.work, t, t->NDXSTB, word(kLXSTUB, p) + i));
      }
    }
    t->NATTR += attributes;
    put(kLXSTUB, s + 1, t->NDXSTBCNT + 1);
    put(kLASTUB, s + 1, t->NATTR + 1);
    put(kSETPAR, s + 1, t->PARLSTCNT + 1);
    for (int32_t w : condition) putBlkInt(e_.work, t, t->CNDCOD, ++cnd_count_, w);
    put(kSETCND, s + 1, cnd_count_ + 1);
    return s;
  }

  // Enters the declared set names in their hash table, so that the compiler finds them.
  void hashSetNames() {
    TPOTYPE *t = e_.tpo;
    int32_t status = 0;
    HSHREB(e_.work, t, &t->SETSLOTBLK, &t->SETNSLOT, &t->SETNAMBLK, &t->NSETS, &status);
    EXPECT_EQ(status, 0);
  }

  // Names the attributes of set s, in their order, so that the compiler finds them.
  void nameAttributes(int32_t s, std::initializer_list<std::string> names) {
    TPOTYPE *t = e_.tpo;
    if (t->IDOWNR == 0) t->IDOWNR = e_.alloc(kTypeInt, 64);
    for (const std::string &n : names) {
      EXPECT_EQ(insertName(e_.work, t, t->ATTRNAMES, n.c_str(), static_cast<int32_t>(n.size())), 0);
      const int32_t a = t->ATTRNAMES.COUNT;
      EXPECT_EQ(a, word(kLASTUB, s) + (&n - names.begin()));
      putBlkInt(e_.work, t, t->IDOWNR, a, s);
    }
  }

  // Gives set s the members: names for a primitive set, or a tuple of d names per member.
  int32_t define(int32_t s, const std::vector<std::string> &names, int32_t first = 1) {
    const int32_t count = static_cast<int32_t>(names.size());
    int32_t blk = e_.alloc(kTypeName, 8 * std::max(count, 1));
    std::memset(blkBytes(e_.work, e_.tpo, blk), ' ', static_cast<size_t>(64 * std::max(count, 1)));
    for (int32_t k = 1; k <= count; ++k) {
      const int32_t length = static_cast<int32_t>(names[k - 1].size());
      PUTNAM(blkBytes(e_.work, e_.tpo, blk), &k, names[k - 1].c_str(), &length);
    }
    const int32_t n = count - first + 1;
    int32_t status = -1;
    SETMEMB(e_.work, e_.tpo, &s, &blk, &first, &n, &status);
    RLSBLK(e_.tpo, &blk);
    return status;
  }

  // The members of set s: tuples of member indices (one entry each for a primitive set).
  std::vector<std::vector<int32_t>> members(int32_t s) const {
    const int32_t d = word(kLXSTUB, s + 1) - word(kLXSTUB, s);
    std::vector<std::vector<int32_t>> out;
    for (int32_t m = 1; m <= word(kNNTRYS, s); ++m) {
      if (d == 0) {
        out.push_back({m});
        continue;
      }
      std::vector<int32_t> tuple;
      for (int32_t c = 0; c < d; ++c) {
        tuple.push_back(
            getBlkInt(e_.work, e_.tpo, e_.tpo->NDRVEL, word(kINXNTR, s) + (m - 1) * d + c));
      }
      out.push_back(tuple);
    }
    return out;
  }

  // The member numbers of a sparse set's sorted index.
  std::vector<int32_t> index(int32_t s) const {
    std::vector<int32_t> out;
    const int32_t blk = word(kSETDNS, s);
    for (int32_t k = 1; blk > 0 && k <= word(kNNTRYS, s); ++k) {
      out.push_back(getBlkInt(e_.work, e_.tpo, blk, k));
    }
    return out;
  }

 private:
  void append(int32_t &blk, int32_t &count, int32_t v) {
    if (blk == 0) blk = e_.alloc(kTypeInt, 1024);
    putBlkInt(e_.work, e_.tpo, blk, ++count, v);
  }

  TestEngine &e_;
  int32_t cnd_count_ = 0;
};

#endif
