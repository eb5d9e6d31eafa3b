/*
 * param_table.h: what a row of the parameter table declares.
 *
 * Each parameter id that the get and set operations know is one row: its name, kind,
 * description, where its value lives, the check a new value must pass (at model and at
 * environment level), how the value is normalised before it is stored, its side effect, how an
 * integer view of a double value is read, and the range the range queries report. The get and
 * set operations, the range queries, the parameter files and the description query are all
 * driven by these rows, so the rules cannot drift apart. The rows themselves are declared beside
 * the solvers that read them and joined into one index (param_index.h).
 */
#ifndef CORE_PARAM_TABLE_H
#define CORE_PARAM_TABLE_H

#include <cstddef>
#include <cstdint>
#include <limits>

enum class ParamKind : uint8_t { kInt, kDouble };

/* The record that holds a parameter's value. */
enum class ParamHolder : uint8_t {
  kNone,       /* no value: ids the kind lists know but no operation accepts */
  kLp,         /* LpParamBlock */
  kNlp,        /* NlpParamBlock */
  kMip,        /* MipParamBlock */
  kGop,        /* GopParamBlock (global/global_params.h) */
  kIis,        /* IisParamBlock (iis/iis_params.h) */
  kEnvBlock,   /* EnvParamBlock of the environment */
  kModel,      /* a field of the model record itself (no environment value) */
  kTimeLimit,  /* the solver time limit of the environment or of the model */
  kVersion,    /* a read-only release number */
  kStochastic, /* the model's stochastic data */
  kSimplex,    /* SimplexParamBlock (simplex/simplex_params.h) */
  kBarrier,    /* BarrierParamBlock (barlink/barrier_params.h) */
};

/* The model-record fields that parameters reach. */
enum class ModelParamField : uint8_t {
  kNone,
  kObjSense,
  kObjPrintMul,
  kSolReportStyle,
  kInstructLoadType,
  kStringLenLimit,
  kUseNameData,
};

struct ParamSlot {
  ParamHolder holder;
  ModelParamField field; /* for kModel */
  uint16_t offset;       /* byte offset of the field inside its block */
  bool holds_double;     /* the stored value is a double (also for some integer ids) */
};

/* What a new value must satisfy before it is stored. */
enum class RuleKind : uint8_t {
  kSameAsModel,          /* (environment rule only) the model-level rule applies */
  kUnknown,              /* the set operations do not know the id: 2011 */
  kNotSupported,         /* known but refused with 2029 */
  kStochastic,           /* checked by the stochastic layer */
  kInterval,             /* lo .. hi, each end open or closed; NaN never passes */
  kSense,                /* 1 or -1, else 2007 */
  kMinusOneOrAtLeastOne, /* -1, or 1 and above */
  kNegativeOrOpenUnit,   /* below 0, or strictly between 0 and 1 */
};

struct ValueRule {
  RuleKind kind = RuleKind::kSameAsModel;
  double lo = 0.0;
  double hi = 0.0;
  bool lo_open = false;
  bool hi_open = false;
};

/* How an accepted value is normalised before it is stored. */
enum class StoreRule : uint8_t {
  kAsIs,
  kNegativeToMinusOne, /* limits: any negative value means "none" and is stored as -1 */
  kNegativeToZero,
  kClearOnly, /* flags that only a value of 0 changes (they are raised by their value's set) */
};

/* How the integer view of a value stored as a double is read. */
enum class ReadRule : uint8_t {
  kSameAsModel,     /* (environment rule only) the model-level rule applies */
  kPlain,           /* the stored value as it is */
  kTrunc,           /* truncated towards zero */
  kTruncOrMax,      /* truncated; kNoLimit when negative */
  kTruncOrMinusOne, /* truncated; -1 when negative */
  kNegativeAsMax,   /* an integer value, kNoLimit when negative */
};

/* Side effects of a set, carried out after the value passed its rule. */
enum class ParamHook : uint8_t {
  kNone,
  kObjSense,    /* free the solver work when the sense changes */
  kCtrlBreak,   /* arm the console-break handler */
  kNameData,    /* also the stochastic data's name-data level */
  kCutoffValue, /* raises the row's flag (the LP cut-off flag) */
  kAutoDeriv,   /* installs or removes the library's gradient routine */
  kAutoHess,    /* installs or removes the library's second-derivative routine */
  kMipCutoff,   /* raises the row's flag (the MIP cut-off flag); the value reads only while the
                   flag is up */
};

/* The levels at which the get and set operations know an id. */
enum class ParamLevel : uint8_t { kBoth, kModelOnly, kEnvOnly };

/* The range the range queries report (they answer from this, not from the set rules). */
struct ParamRange {
  bool present = false;
  double lo = 0.0;
  double hi = 0.0;
};

struct ParamEntry {
  int32_t id;
  ParamKind kind;
  const char *name;        /* NULL for the unnamed environment-only ids */
  const char *description; /* NULL when the parameter has none */
  ParamSlot slot;
  ValueRule rule; /* model level (and environment level unless env_rule says otherwise) */
  ParamRange range;
  StoreRule store = StoreRule::kAsIs;
  ParamHook hook = ParamHook::kNone;
  ReadRule read = ReadRule::kPlain;
  ReadRule env_read = ReadRule::kSameAsModel;
  ValueRule env_rule = {};
  ParamLevel level = ParamLevel::kBoth;
  bool in_file = true;
  /* The int32 field of the same block that the cut-off hooks raise, so that the layers below the
   * block's solver raise it without naming the block. */
  ParamSlot flag = {};

  constexpr ParamEntry Store(StoreRule s) const {
    ParamEntry p = *this;
    p.store = s;
    return p;
  }
  constexpr ParamEntry Hook(ParamHook h) const {
    ParamEntry p = *this;
    p.hook = h;
    return p;
  }
  constexpr ParamEntry Hook(ParamHook h, ParamSlot raised) const {
    ParamEntry p = Hook(h);
    p.flag = raised;
    return p;
  }
  constexpr bool RaisesFlag() const {
    return hook == ParamHook::kCutoffValue || hook == ParamHook::kMipCutoff;
  }
  constexpr ParamEntry Read(ReadRule r) const {
    ParamEntry p = *this;
    p.read = r;
    return p;
  }
  constexpr ParamEntry EnvRead(ReadRule r) const {
    ParamEntry p = *this;
    p.env_read = r;
    return p;
  }
  constexpr ParamEntry EnvRule(ValueRule r) const {
    ParamEntry p = *this;
    p.env_rule = r;
    return p;
  }
  constexpr ParamEntry ModelOnly() const {
    ParamEntry p = *this;
    p.level = ParamLevel::kModelOnly;
    return p;
  }
  constexpr ParamEntry EnvOnly(ValueRule r) const {
    ParamEntry p = *this;
    p.level = ParamLevel::kEnvOnly;
    p.env_rule = r;
    return p;
  }
  constexpr ParamEntry NotInFile() const {
    ParamEntry p = *this;
    p.in_file = false;
    return p;
  }

  constexpr const ValueRule &RuleAtEnv() const {
    return env_rule.kind == RuleKind::kSameAsModel ? rule : env_rule;
  }
  constexpr ReadRule ReadAtEnv() const {
    return env_read == ReadRule::kSameAsModel ? read : env_read;
  }
};

inline constexpr double kIntMax = std::numeric_limits<int32_t>::max();
inline constexpr double kIntMin = std::numeric_limits<int32_t>::min();

/* True when `value` satisfies `rule` (kInterval and the special rules; the other kinds accept
 * nothing). */
bool param_rule_accepts(const ValueRule &rule, double value);

#endif /* CORE_PARAM_TABLE_H */
