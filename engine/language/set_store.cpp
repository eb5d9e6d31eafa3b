// Evaluation, member definition and domain tests of the set store (see set_store.h).
#include "engine/language/set_store.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_blocks.h"
#include "engine/core/name_hash.h"
#include "engine/core/text_services.h"
#include "engine/core/workmem.h"

namespace {

// While the engine's services have no condition evaluator, a membership condition cannot be run:
// it is reported as a run error, so the user learns which set's condition was not evaluated.
int32_t conditionStandIn(WORKAREA *, TPOTYPE *, const int32_t *, const int32_t *, const int32_t *,
                         const int32_t *, const int32_t *, const int32_t *, const int32_t *,
                         const int32_t *, int32_t *status, double *guide, double *value) {
  *status = 1;
  *guide = 0.0;
  *value = 0.0;
  // A clear bit 0 matters here: runCondition tests it before the status, so the user gets message
  // 43 (condition error) and not 42 (variable in condition).
  return 0;
}

ConditionEvaluator conditionEvaluator(const TPOTYPE *tpo) {
  const ConditionEvaluator evaluator = tpo->SERVICES.evaluate_condition;
  return evaluator != nullptr ? evaluator : conditionStandIn;
}

// The density word of a set holds one of three things: -1 when the set has every combination of
// its parents' members, 0 when it may lack some and has no index yet, and a positive block handle
// once buildIndex has sorted it.
constexpr int32_t kDense = -1;
constexpr int32_t kSparse = 0;
constexpr int32_t kMsgNoMemory = 0;
constexpr int32_t kMsgVariableInCondition = 42;
constexpr int32_t kMsgConditionError = 43;
constexpr int32_t kMsgSubscriptRange = 70;
constexpr int32_t kMsgOutOfStack = 178;
constexpr int32_t kNdrvelGrowth = 64;

int32_t setWord(const WORKAREA *work, const TPOTYPE *tpo, int32_t which, int32_t s) {
  return getBlkInt(work, tpo, tpo->SETIBLK[which], s);
}
void putSetWord(WORKAREA *work, TPOTYPE *tpo, int32_t which, int32_t s, int32_t v) {
  putBlkInt(work, tpo, tpo->SETIBLK[which], s, v);
}
// The words of kLXSTUB are run starts, so the next set's word closes the run of s: with 4 for s
// and 6 for s + 1 the set has two primitive parents. Zero means a primitive set, whose members are
// names and not tuples. kSETPAR, kSETCND and kLASTUB are read the same way.
int32_t dimension(const WORKAREA *work, const TPOTYPE *tpo, int32_t s) {
  return setWord(work, tpo, kLXSTUB, s + 1) - setWord(work, tpo, kLXSTUB, s);
}
int32_t tupleEntry(const WORKAREA *work, const TPOTYPE *tpo, int64_t i) {
  return getBlkInt(work, tpo, tpo->NDRVEL, i);
}
// The i-th primitive parent (from 1) of set s.
int32_t primitiveParent(const WORKAREA *work, const TPOTYPE *tpo, int32_t s, int32_t i) {
  return getBlkInt(work, tpo, tpo->NDXSTB, setWord(work, tpo, kLXSTUB, s) + i - 1);
}

std::vector<int32_t> directParents(const WORKAREA *work, const TPOTYPE *tpo, int32_t s) {
  std::vector<int32_t> parents;
  for (int32_t k = setWord(work, tpo, kSETPAR, s); k < setWord(work, tpo, kSETPAR, s + 1); ++k) {
    parents.push_back(getBlkInt(work, tpo, tpo->PARLST, k));
  }
  return parents;
}

bool isEvaluated(const WORKAREA *work, const TPOTYPE *tpo, int32_t s) {
  return setWord(work, tpo, kSETEVL, s) == 1;
}

// Appends n entries to NDRVEL, growing it to twice its capacity + 64 + n when they do not fit.
bool appendTuple(WORKAREA *work, TPOTYPE *tpo, const int32_t *v, int32_t n) {
  const int64_t need = int64_t{tpo->NDRVELCNT} + n;
  if (tpo->NDRVEL == 0 || need > tpo->NDRVELCAP) {
    // The sum is made in 64 bits, so a capacity beyond MAXINT is refused before it is narrowed.
    // From capacity 0 one entry asks for 65; from 65, three more that do not fit ask for 197.
    const int64_t cap = 2 * int64_t{tpo->NDRVELCAP} + kNdrvelGrowth + n;
    if (cap > MAXINT ||
        setBlock(work, tpo, kTypeInt, static_cast<int32_t>(cap), &tpo->NDRVEL) != kBlkGranted) {
      return false;
    }
    tpo->NDRVELCAP = static_cast<int32_t>(cap);
  }
  for (int32_t i = 0; i < n; ++i) putBlkInt(work, tpo, tpo->NDRVEL, ++tpo->NDRVELCNT, v[i]);
  return true;
}

void showSetMessage(WORKAREA *work, TPOTYPE *tpo, int32_t s, int32_t number) {
  tpo->MSGINT[2] = s;
  ERRMSH(work, tpo, &number);
}

enum class Outcome { kDone, kFailed, kNeedsSet };
struct Evaluation {
  Outcome outcome;
  int32_t needed;  // the set to evaluate first (kNeedsSet)
};
constexpr Evaluation kDone{Outcome::kDone, 0};
constexpr Evaluation kFailed{Outcome::kFailed, 0};

// The tuple of one combination of the parents' members (member idx[i] of parent i): a primitive
// parent gives the member index, a derived parent its member's tuple.
void buildTuple(const WORKAREA *work, const TPOTYPE *tpo, const std::vector<int32_t> &parents,
                const std::vector<int32_t> &idx, std::vector<int32_t> *tuple) {
  tuple->clear();
  for (size_t i = 0; i < parents.size(); ++i) {
    const int32_t p = parents[i];
    const int32_t dp = dimension(work, tpo, p);
    if (dp == 0) {
      tuple->push_back(idx[i]);
      continue;
    }
    // For a parent with two dimensions whose first tuple starts at 11, member 3 starts at 11 + 2 *
    // 2 = 15 and gives entries 15 and 16.
    const int64_t base = setWord(work, tpo, kINXNTR, p) + int64_t{idx[i] - 1} * dp;
    for (int32_t c = 0; c < dp; ++c) tuple->push_back(tupleEntry(work, tpo, base + c));
  }
}

// Runs set s's membership condition on a tuple: *accept tells whether it holds.
Evaluation runCondition(WORKAREA *work, TPOTYPE *tpo, int32_t s, std::vector<int32_t> &tuple,
                        bool *accept) {
  const int32_t first = setWord(work, tpo, kSETCND, s);
  const int32_t last = setWord(work, tpo, kSETCND, s + 1) - 1;
  const int32_t n = static_cast<int32_t>(tuple.size());
  const int32_t stop = 0;
  const int32_t option = 0;
  int32_t status = 0;
  double guide = 0.0;
  double value = 0.0;
  const int32_t uses_variable =
      conditionEvaluator(tpo)(work, tpo, &tpo->CNDCOD, &first, &last, tuple.data(), &n,
                              tuple.data(), &stop, &option, &status, &guide, &value);
  if ((uses_variable & 1) != 0) {
    showSetMessage(work, tpo, s, kMsgVariableInCondition);
    return kFailed;
  }
  switch (status) {
    case 0:
      *accept = value != 0.0;
      return kDone;
    case 1:
    case 5:
      showSetMessage(work, tpo, s, kMsgConditionError);
      return kFailed;
    case 2: {
      const int32_t number = kMsgSubscriptRange;
      ERRMSH(work, tpo, &number);
      tpo->MSGINT[2] = s;
      return kFailed;
    }
    // With this status the value carries a set number instead of a truth value.
    case 9: {
      // A set that is already evaluated, or s itself, cannot be what the condition lacks:
      // asking for it again would repeat the evaluation without end.
      const double t = value;
      // The bounds are tested on the double before the cast, so a NaN or a number outside 1 to
      // NSETS goes to the error below instead of becoming a set number.
      if (t >= 1 && t <= tpo->NSETS && t != s && !isEvaluated(work, tpo, static_cast<int32_t>(t))) {
        return {Outcome::kNeedsSet, static_cast<int32_t>(t)};
      }
      showSetMessage(work, tpo, s, kMsgConditionError);
      return kFailed;
    }
    default:
      return kFailed;
  }
}

// Computes the members of derived set s from its parents and its condition: every combination,
// the last parent varying fastest, that the condition accepts.
Evaluation enumerateMembers(WORKAREA *work, TPOTYPE *tpo, int32_t s) {
  const std::vector<int32_t> parents = directParents(work, tpo, s);
  bool any_sparse = false;
  bool any_empty = false;
  for (int32_t p : parents) {
    any_sparse = any_sparse || setWord(work, tpo, kSETDNS, p) >= 0;
    any_empty = any_empty || setWord(work, tpo, kNNTRYS, p) < 1;
  }
  // A combination of dense parents starts as dense and stays so only while the condition rejects
  // nothing. TUPINDOM relies on this: for a dense set it checks the single indexes and searches no
  // tuples.
  putSetWord(work, tpo, kSETDNS, s, any_sparse ? kSparse : kDense);
  // One empty parent leaves no combination at all. The count stays below 1, and evaluateSet then
  // marks the set as evaluated with no members.
  if (any_empty || parents.empty()) return kDone;
  const int32_t d = dimension(work, tpo, s);
  const bool has_condition = setWord(work, tpo, kSETCND, s + 1) > setWord(work, tpo, kSETCND, s);
  std::vector<int32_t> idx(parents.size(), 1);
  std::vector<int32_t> tuple;
  int32_t accepted = 0;
  int32_t first_position = 0;
  for (;;) {
    buildTuple(work, tpo, parents, idx, &tuple);
    if (static_cast<int32_t>(tuple.size()) != d) return kFailed;
    bool accept = true;
    if (has_condition) {
      const Evaluation e = runCondition(work, tpo, s, tuple, &accept);
      if (e.outcome != Outcome::kDone) return e;
    }
    if (accept) {
      if (!appendTuple(work, tpo, tuple.data(), d)) {
        showSetMessage(work, tpo, s, kMsgNoMemory);
        return kFailed;
      }
      // The append has already moved NDRVELCNT to the end of the tuple: with d = 2 and a count of
      // 10, the first member starts at 9.
      if (accepted++ == 0) first_position = tpo->NDRVELCNT - d + 1;
    } else {
      putSetWord(work, tpo, kSETDNS, s, kSparse);
    }
    size_t i = parents.size();
    while (i > 0 && ++idx[i - 1] > setWord(work, tpo, kNNTRYS, parents[i - 1])) idx[--i] = 1;
    if (i == 0) break;
  }
  putSetWord(work, tpo, kNNTRYS, s, accepted);
  if (accepted > 0) putSetWord(work, tpo, kINXNTR, s, first_position);
  return kDone;
}

// Gives a sparse set with members its index: its member numbers sorted by their tuples.
bool buildIndex(WORKAREA *work, TPOTYPE *tpo, int32_t s) {
  const int32_t n = setWord(work, tpo, kNNTRYS, s);
  const int32_t d = dimension(work, tpo, s);
  // Dense sets need no index, and a set that already holds an index handle is not equal to
  // kSparse, so a second call does not build another one.
  if (setWord(work, tpo, kSETDNS, s) != kSparse || n < 1 || d < 1) return true;
  int32_t blk = 0;
  if (setBlock(work, tpo, kTypeInt, n, &blk) != kBlkGranted) {
    RLSBLK(tpo, &blk);
    return false;
  }
  const int32_t first = setWord(work, tpo, kINXNTR, s);
  std::vector<int32_t> h(static_cast<size_t>(n));
  // The sort works on start positions in NDRVEL and leaves the tuples where they are, so member
  // numbers, and the variables numbered by them, do not change.
  for (int32_t k = 0; k < n; ++k) h[k] = first + k * d;
  // Read the tuples only now: the new block may have moved NDRVEL.
  const int32_t *v = reinterpret_cast<const int32_t *>(blkBytes(work, tpo, tpo->NDRVEL));
  HEAPVEC(&n, &d, h.data(), v);
  for (int32_t k = n; k >= 2; --k) HEAPVECPOP(&k, &d, h.data(), v);
  // Turns a start position back into a member number: with first = 9 and d = 2, position 13 is
  // member 3.
  for (int32_t k = 0; k < n; ++k) putBlkInt(work, tpo, blk, k + 1, (h[k] - first) / d + 1);
  putSetWord(work, tpo, kSETDNS, s, blk);
  return true;
}

// Evaluates set s, whose parents are evaluated: members, index, variables.
Evaluation evaluateSet(WORKAREA *work, TPOTYPE *tpo, int32_t s) {
  if (isEvaluated(work, tpo, s)) return kDone;
  // A count above 0 means the members were listed through SETMEMB; they are kept as they are, the
  // condition is not run, and only the index and the variables remain to be made.
  if (setWord(work, tpo, kNNTRYS, s) < 1) {
    WINDOZ();
    if (dimension(work, tpo, s) == 0) {
      putSetWord(work, tpo, kSETEVL, s, 1);
      return kDone;
    }
    const Evaluation e = enumerateMembers(work, tpo, s);
    if (e.outcome != Outcome::kDone) return e;
  }
  if (!buildIndex(work, tpo, s) || !assignSetVariables(work, tpo, s)) {
    showSetMessage(work, tpo, s, kMsgNoMemory);
    return kFailed;
  }
  // Marked last, so a set whose index or variables could not be made still counts as unevaluated.
  putSetWord(work, tpo, kSETEVL, s, 1);
  return kDone;
}

bool isSet(const TPOTYPE *tpo, int32_t s) {
  return s >= 1 && s <= tpo->NSETS;
}

// Whether the key of d entries at NDRVEL position key is a member of the derived set p.
bool isTupleOf(const WORKAREA *work, const TPOTYPE *tpo, int32_t p, int32_t key, int32_t d) {
  const int32_t n = setWord(work, tpo, kNNTRYS, p);
  const int32_t first = setWord(work, tpo, kINXNTR, p);
  const int32_t index = setWord(work, tpo, kSETDNS, p);
  if (n < 1) return false;
  const int32_t *v = reinterpret_cast<const int32_t *>(blkBytes(work, tpo, tpo->NDRVEL));
  // The key compared with member m: 1 when the key is greater.
  const auto compare = [&](int32_t m) {
    const int32_t at = first + (m - 1) * d;
    int32_t out = 0;
    CMPIVEC(v, &key, v, &at, &d, &out);
    return out;
  };
  // Without an index the members are in no known order, so each one is compared in turn.
  if (index < 1) {
    for (int32_t m = 1; m <= n; ++m) {
      if (compare(m) == 0) return true;
    }
    return false;
  }
  const auto sorted = [&](int32_t k) { return getBlkInt(work, tpo, index, k); };
  int32_t lo = 1;
  int32_t hi = n;
  int32_t c = compare(sorted(lo));
  // At or below the smallest member the answer is known at once; the largest is tested the same
  // way next. After both tests the key lies strictly between sorted(lo) and sorted(hi), which the
  // loop preserves, so adjacent bounds prove that the key is absent.
  if (c <= 0) return c == 0;
  c = compare(sorted(hi));
  if (c >= 0) return c == 0;
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    c = compare(sorted(mid));
    if (c == 0) return true;
    (c < 0 ? hi : lo) = mid;
  }
  return false;
}

void setMessageName(TPOTYPE *tpo, std::string_view name) {
  std::memset(tpo->MSGTEXT, ' ', sizeof tpo->MSGTEXT);
  std::memcpy(tpo->MSGTEXT, name.data(), std::min(name.size(), sizeof tpo->MSGTEXT));
}

// Name k of a block of 64-character names, and its length without trailing blanks.
int32_t readName(const WORKAREA *work, const TPOTYPE *tpo, int32_t names, int32_t k,
                 char (&name)[kNameLen]) {
  const int32_t width = kNameLen;
  int32_t length = 0;
  GETNAM(blkBytes(work, tpo, names), &k, &width, name, &length);
  return length;
}

int32_t storePrimitiveMembers(WORKAREA *work, TPOTYPE *tpo, int32_t s, int32_t names, int32_t first,
                              int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    char name[kNameLen];
    const int32_t length = readName(work, tpo, names, first + k, name);
    if (insertName(work, tpo, tpo->MEMBNAMES, name, length) != 0) return kSetMembNoMemory;
    // Only the first position is kept. Member k is taken to stand at this position + k - 1, so the
    // names of one set must enter MEMBNAMES one after another.
    if (k == 0) putSetWord(work, tpo, kINXNTR, s, tpo->MEMBNAMES.COUNT);
  }
  return kSetMembDone;
}

int32_t storeDerivedMembers(WORKAREA *work, TPOTYPE *tpo, int32_t s, int32_t names, int32_t first,
                            int32_t count, int32_t d) {
  // When all parents are dense, finding each name in its primitive parent already proves
  // membership. A sparse parent may lack the combination, so each finished tuple must then also
  // pass TUPINDOM.
  const bool check_domain = HASSPRS(work, tpo, &s);
  for (int32_t m = 0; m < count / d; ++m) {
    const int32_t member_start = tpo->NDRVELCNT + 1;
    for (int32_t i = 1; i <= d; ++i) {
      const int32_t q = primitiveParent(work, tpo, s, i);
      const int32_t lowest = setWord(work, tpo, kINXNTR, q);
      const int32_t highest = lowest + setWord(work, tpo, kNNTRYS, q) - 1;
      char name[kNameLen];
      const int32_t length = readName(work, tpo, names, first + m * d + i - 1, name);
      int32_t entry = 0;
      // The bounds confine the search to the names of primitive parent q, so an equal name that
      // belongs to another set does not count as a match.
      HSHFNDR(work, tpo, &tpo->MEMBNAMES.NAMBLK, name, &length, &tpo->MEMBNAMES.SLOTBLK,
              &tpo->MEMBNAMES.NSLOT, &lowest, &highest, &entry);
      if (entry < 1 || lowest < 1) {
        setMessageName(tpo, std::string_view(name, static_cast<size_t>(length)));
        return kSetMembNotInParent;
      }
      // The tuple stores the index within the parent, not the name's position: with lowest = 21, a
      // name found at 23 gives 3.
      const int32_t index = entry - lowest + 1;
      if (!appendTuple(work, tpo, &index, 1)) return kSetMembNoMemory;
      if (m == 0 && i == 1) {
        putSetWord(work, tpo, kINXNTR, s, tpo->NDRVELCNT);
        // Listed members may come in any order and may leave combinations out, so the set is
        // marked sparse even if it lists them all, and buildIndex will sort it.
        putSetWord(work, tpo, kSETDNS, s, kSparse);
      }
    }
    if (check_domain && !TUPINDOM(work, tpo, &s, &member_start)) return kSetMembNotInParent;
  }
  return kSetMembDone;
}

}  // namespace

// Scalars and set variables share one range of VARCAP numbers: set variables are handed out from
// the top downwards, and SCLNAMES.COUNT numbers are reserved for the scalars. A set takes one run
// of attributes times members, and a set that already has its run keeps it.
bool assignSetVariables(WORKAREA *work, TPOTYPE *tpo, int32_t s) {
  if (setWord(work, tpo, kINANTR, s) >= 1) return true;
  const int64_t attributes = setWord(work, tpo, kLASTUB, s + 1) - setWord(work, tpo, kLASTUB, s);
  const int64_t w = attributes * setWord(work, tpo, kNNTRYS, s);
  const int64_t used = int64_t{tpo->SCLNAMES.COUNT} + tpo->NVARTOP + w;
  if (used >= tpo->VARCAP) {
    // The request always exceeds the numbers in use, even when doubling is not enough: with VARCAP
    // 100 and 250 needed, it is max(200, 302) = 302.
    const int64_t growth = std::max(2 * int64_t{tpo->VARCAP}, 2 * (used + 1 - tpo->VARCAP));
    if (used + 1 > MAXINT || growth > MAXINT) return false;
    const int32_t n = static_cast<int32_t>(growth);
    int32_t status = 0;
    VARSPC(work, tpo, &n, &status);
    if (status != 0) return false;
  }
  tpo->NVARTOP += static_cast<int32_t>(w);
  // Computed after VARSPC because it depends on the capacity as it now stands. With VARCAP 100,
  // NVARTOP 10 and a run of 6, NVARTOP becomes 16 and the set gets variables 85 to 90, just below
  // the earlier 91 to 100.
  const int32_t first = tpo->VARCAP - tpo->NVARTOP + 1;
  putSetWord(work, tpo, kINANTR, s, first);
  for (int64_t j = first; j < first + w; ++j) {
    putBlkInt(work, tpo, tpo->VARIBLK[kVarStatus], j, 0);
  }
  return true;
}

// Evaluates a set after everything it depends on, with an explicit stack instead of recursion. A
// set stays on the stack while its unevaluated parents are pushed above it and is looked at again
// when they are done. A set may be stacked twice, since evaluateSet returns at once for one
// already evaluated.
void EVLATT(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, int32_t *status) {
  *status = 0;
  if (!isSet(tpo, *set)) {
    *status = 1;
    return;
  }
  if (isEvaluated(work, tpo, *set)) return;
  std::vector<int32_t> stack{*set};
  // Pushes t on behalf of s, or names s in message 178 when the stack is full.
  const auto push = [&](int32_t t, int32_t s) {
    if (static_cast<int32_t>(stack.size()) >= kSetStackMax) {
      showSetMessage(work, tpo, s, kMsgOutOfStack);
      return false;
    }
    stack.push_back(t);
    return true;
  };
  while (!stack.empty()) {
    const int32_t s = stack.back();
    bool pushed = false;
    for (int32_t p : directParents(work, tpo, s)) {
      if (isEvaluated(work, tpo, p)) continue;
      if (!push(p, s)) {
        *status = 1;
        return;
      }
      pushed = true;
    }
    if (pushed) continue;
    stack.pop_back();
    const Evaluation e = evaluateSet(work, tpo, s);
    // The needed set goes above s, so it is evaluated first and s is then enumerated afresh: if
    // set 5 needs set 3, the stack becomes 5, 3. Two conditions that need each other make the
    // stack grow by one entry each round until kSetStackMax ends it with message 178.
    if (e.outcome == Outcome::kFailed ||
        (e.outcome == Outcome::kNeedsSet && !(push(s, s) && push(e.needed, s)))) {
      *status = 1;
      return;
    }
  }
}

// Tells whether evaluating s would still run a membership condition, its own or that of an
// ancestor. Listed members or a finished evaluation rule this out, because the condition is then
// not run.
bool awaitsCondition(const WORKAREA *work, const TPOTYPE *tpo, int32_t s) {
  if (isEvaluated(work, tpo, s) || setWord(work, tpo, kNNTRYS, s) > 0) return false;
  if (setWord(work, tpo, kSETCND, s + 1) > setWord(work, tpo, kSETCND, s)) return true;
  for (int32_t p : directParents(work, tpo, s)) {
    if (awaitsCondition(work, tpo, p)) return true;
  }
  return false;
}

void EVLPARS(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, int32_t *status) {
  *status = 0;
  for (int32_t p : directParents(work, tpo, *set)) {
    EVLATT(work, tpo, &p, status);
    if (*status != 0) {
      *status = 1;
      return;
    }
  }
}

// The parents must be evaluated first, since a derived parent gets its final density only then. An
// index handle counts as sparse here, just as 0 does.
bool HASSPRS(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *set) {
  for (int32_t p : directParents(work, tpo, *set)) {
    if (setWord(work, tpo, kSETDNS, p) != kDense) return true;
  }
  return false;
}

// Takes a position in NDRVEL, not the member index itself; an empty set holds no index.
bool IDXINSET(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *set,
              const int32_t *position) {
  const int32_t v = tupleEntry(work, tpo, *position);
  return v >= 1 && v <= setWord(work, tpo, kNNTRYS, *set);
}

bool TUPINDOM(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *set,
              const int32_t *position) {
  if (dimension(work, tpo, *set) == 0) return IDXINSET(work, tpo, set, position);
  int32_t at = *position;
  // Each parent consumes its own share of the key, one entry for a primitive parent and dp for a
  // derived one. For a key at 31 with a primitive parent and then one of two dimensions, the first
  // checks entry 31 and the second 32 and 33.
  for (int32_t p : directParents(work, tpo, *set)) {
    const int32_t dp = dimension(work, tpo, p);
    if (dp == 0) {
      if (!IDXINSET(work, tpo, &p, &at)) return false;
      ++at;
    } else if (setWord(work, tpo, kSETDNS, p) == kDense) {
      for (int32_t i = 1; i <= dp; ++i, ++at) {
        const int32_t q = primitiveParent(work, tpo, p, i);
        if (!IDXINSET(work, tpo, &q, &at)) return false;
      }
    } else {
      if (!isTupleOf(work, tpo, p, at, dp)) return false;
      at += dp;
    }
  }
  return true;
}

void SETMEMB(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, const int32_t *names,
             const int32_t *first, const int32_t *count, int32_t *status) {
  const int32_t s = *set;
  if (!isSet(tpo, s)) {
    tpo->MSGINT[2] = s;
    *status = kSetMembEvalFailed;
    return;
  }
  if (setWord(work, tpo, kNNTRYS, s) > 0) {
    *status = kSetMembHasMembers;
    return;
  }
  const int32_t d = dimension(work, tpo, s);
  // The names of a derived set come in groups of d, one per primitive parent, so seven names for
  // two dimensions are refused before anything is stored.
  if (*count < 0 || (d > 0 && *count % d != 0)) {
    *status = kSetMembBadCount;
    return;
  }
  if (d > 0) {
    // The parents must have their members and densities before the names can be looked up in them
    // and the tuples tested.
    EVLPARS(work, tpo, set, status);
    if (*status != 0) {
      tpo->MSGINT[2] = s;
      *status = kSetMembEvalFailed;
      return;
    }
  }
  // A failed definition leaves the set as it was, so that it can be defined again.
  const int32_t saved_first = setWord(work, tpo, kINXNTR, s);
  const int32_t saved_density = setWord(work, tpo, kSETDNS, s);
  const int32_t saved_tuples = tpo->NDRVELCNT;
  *status = d == 0 ? storePrimitiveMembers(work, tpo, s, *names, *first, *count)
                   : storeDerivedMembers(work, tpo, s, *names, *first, *count, d);
  if (*status != kSetMembDone) {
    putSetWord(work, tpo, kINXNTR, s, saved_first);
    putSetWord(work, tpo, kSETDNS, s, saved_density);
    // Lowering the count is enough to drop the tuples of the failed attempt: the next append
    // writes over them.
    tpo->NDRVELCNT = saved_tuples;
    return;
  }
  putSetWord(work, tpo, kNNTRYS, s, d == 0 ? *count : *count / d);
  // An empty list must be completed here. EVLATT takes a count below 1 as members still to be
  // computed and would fill a derived set with its parents' combinations. Sparse makes TUPINDOM
  // search the members, of which there are none, so it rejects each tuple; dense would accept
  // valid single indexes.
  if (*count == 0) {
    putSetWord(work, tpo, kSETDNS, s, kSparse);
    putSetWord(work, tpo, kINANTR, s, tpo->VARCAP - tpo->NVARTOP + 1);
    putSetWord(work, tpo, kSETEVL, s, 1);
    return;
  }
  int32_t evaluated = 0;
  EVLATT(work, tpo, set, &evaluated);
  if (evaluated != 0) {
    tpo->MSGINT[2] = s;
    *status = kSetMembEvalFailed;
  }
}
