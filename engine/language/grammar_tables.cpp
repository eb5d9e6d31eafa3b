/*
 * Turns the textual description of the grammar's states into flat tables and answers questions
 * about single tokens: text, number, argument count and precedence. The description names tokens
 * by their text, which is resolved to numbers through the token table of the scanner. Lookup
 * tables are static locals built on first use, so callers need no set-up call. Mistakes in the
 * description do not stop the build; the first one is kept in the fault field of the result.
 */
#include "engine/language/grammar_tables.h"

#include <algorithm>
#include <array>
#include <map>

#include "engine/language/model_scanner.h"
#include "engine/language/op_codes.h"

namespace {

// The included file must consist of string literals, since it supplies the initializer itself.
constexpr std::string_view kGrammarData =
#include "engine/language/grammar_transitions.inc"
    ;

// Accepts digits only, so a sign or a blank makes *ok false and callers have to trim first. An
// empty text is refused as well.
int32_t parseNumber(std::string_view s, bool *ok) {
  *ok = !s.empty();
  int32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') {
      *ok = false;
      return 0;
    }
    v = v * 10 + (c - '0');
  }
  return v;
}

// Removes blanks only, not tabs. The result is a view into the caller's text and copies nothing.
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Splits at sep outside double quotes.
std::vector<std::string_view> splitOutsideQuotes(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  size_t begin = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (!quoted && s[i] == sep) {
      parts.push_back(trim(s.substr(begin, i - begin)));
      begin = i + 1;
    }
  }
  parts.push_back(trim(s.substr(begin)));
  return parts;
}

// The quoted token texts of s, in order.
std::vector<std::string> quotedTokens(std::string_view s) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while ((i = s.find('"', i)) != std::string_view::npos) {
    const size_t j = s.find('"', i + 1);
    // A quote that is never closed ends the list; the tokens found before it are kept.
    if (j == std::string_view::npos) break;
    tokens.emplace_back(s.substr(i + 1, j - i - 1));
    i = j + 1;
  }
  return tokens;
}

// Tells which tokens buildGrammarTables moves behind the others in a state's entries.
bool isClassToken(int32_t token) {
  return token == 1 || token == 2 || token == 3 || token == compilerTokenNumber("!4") ||
         token == compilerTokenNumber("!5");
}

}  // namespace

std::string_view compilerTokenText(int32_t token) {
  const TokenTable &t = compilerTokens();
  if (token < 1 || static_cast<size_t>(token) + 1 >= t.starts.size()) return {};
  const auto k = static_cast<size_t>(token);
  // The starts count from 1 and string positions from 0. With starts 5 and 8 the text is the 3
  // characters from position 4 on.
  return std::string_view(t.texts).substr(static_cast<size_t>(t.starts[k] - 1),
                                          static_cast<size_t>(t.starts[k + 1] - t.starts[k]));
}

// The map is filled on the first call. When two tokens share a text, emplace keeps the first, so
// the lower number is found. An unknown text gives 0, which is no token number.
int32_t compilerTokenNumber(std::string_view text) {
  static const std::map<std::string, int32_t, std::less<>> numbers = [] {
    std::map<std::string, int32_t, std::less<>> m;
    const auto count = static_cast<int32_t>(compilerTokens().starts.size()) - 1;
    for (int32_t k = 1; k < count; ++k) m.emplace(std::string(compilerTokenText(k)), k);
    return m;
  }();
  const auto it = numbers.find(text);
  return it == numbers.end() ? 0 : it->second;
}

// Reads the lines in order: group lines name lists of tokens, the others describe one state each.
// The entries are collected per state and flattened at the end, so states may come in any order,
// but a group has to be defined before the first state line that uses it.
GrammarTables buildGrammarTables(std::string_view data) {
  GrammarTables g;
  std::map<std::string, std::vector<int32_t>, std::less<>> groups;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> rows(kGrammarStates + 1);
  std::vector<bool> seen(kGrammarStates + 1, false);
  // Later faults are dropped because they may only follow from the first.
  auto fail = [&g](const std::string &what) {
    if (g.fault.empty()) g.fault = what;
  };
  auto token = [&](const std::string &text) {
    const int32_t t = compilerTokenNumber(text);
    if (t == 0) fail("unknown token \"" + text + "\"");
    return t;
  };
  size_t at = 0;
  while (at < data.size()) {
    size_t end = data.find('\n', at);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view line = trim(data.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line.starts_with("group ")) {
      const std::string_view rest = line.substr(6);
      const size_t blank = rest.find(' ');
      const std::string name(rest.substr(0, blank));
      const std::string_view list = rest.substr(blank + 1);
      // A group name used again adds to the members it already has.
      std::vector<int32_t> &members = groups[name];
      const std::vector<std::string> texts = quotedTokens(list);
      // A range takes in both ends by token number: ends numbered 20 and 23 give 20, 21, 22 and
      // 23. An unknown end is number 0, so the loop adds nothing.
      if (list.starts_with("range ") && texts.size() == 2) {
        for (int32_t t = token(texts[0]); t >= 1 && t <= token(texts[1]); ++t) members.push_back(t);
      } else {
        for (const std::string &t : texts) members.push_back(token(t));
      }
      continue;
    }
    const std::vector<std::string_view> fields = splitOutsideQuotes(line, '|');
    bool ok = false;
    const int32_t s = fields.empty() ? 0 : parseNumber(fields[0], &ok);
    // seen is tested last, when s is known to lie within its bounds. A second line for the same
    // state is refused and the first stands. The middle field has to be there but is not used.
    if (fields.size() != 3 || !ok || s < 1 || s > kGrammarStates || seen[s]) {
      fail("bad state line: " + std::string(line));
      continue;
    }
    seen[s] = true;
    // The state counts as seen but gets no entries, so its range in the tables is empty.
    if (fields[2] == "no entry") continue;
    for (std::string_view entry : splitOutsideQuotes(fields[2], ';')) {
      // Searching from the right finds the arrow before the next state even when a token text
      // itself contains one.
      const size_t arrow = entry.rfind("->");
      if (arrow == std::string_view::npos) {
        fail("no next state: " + std::string(entry));
        continue;
      }
      const std::string_view next_text = trim(entry.substr(arrow + 2));
      // The word none becomes next state 0.
      const int32_t next = next_text == "none" ? 0 : parseNumber(next_text, &ok);
      if (next_text != "none" && (!ok || next > kGrammarStates)) fail("bad next state");
      for (std::string_view item : splitOutsideQuotes(entry.substr(0, arrow), ',')) {
        std::vector<int32_t> add;
        if (item.starts_with('"')) {
          add.push_back(token(quotedTokens(item).at(0)));
        } else {
          // An item may be a group name followed by [less ...] with quoted tokens to leave out.
          // Those tokens are set apart by blanks, since a comma outside quotes would already have
          // split the item.
          const size_t bracket = item.find(" [less ");
          const std::string_view name = trim(item.substr(0, bracket));
          const auto it = groups.find(name);
          if (it == groups.end()) {
            fail("unknown group " + std::string(name));
            continue;
          }
          std::vector<int32_t> less;
          if (bracket != std::string_view::npos) {
            for (const std::string &t : quotedTokens(item.substr(bracket)))
              less.push_back(token(t));
          }
          // The exclusion holds for this item alone; the group keeps all its members for later
          // uses.
          for (int32_t t : it->second) {
            if (std::find(less.begin(), less.end(), t) == less.end()) add.push_back(t);
          }
        }
        for (int32_t t : add) {
          auto &r = rows[s];
          const bool listed =
              std::any_of(r.begin(), r.end(), [t](const auto &p) { return p.first == t; });
          // The first entry for a token wins, so an exception has to be listed before a group that
          // also contains the token.
          if (!listed) r.emplace_back(t, next);
        }
      }
    }
  }
  // Every state from 1 to kGrammarStates needs a line of its own, even one without entries.
  for (int32_t s = 1; s <= kGrammarStates; ++s) {
    if (!seen[s]) fail("state " + std::to_string(s) + " missing");
  }
  g.STBEG.assign(kGrammarStates + 2, 0);
  // Two filler elements make the entries begin at index 2, which fits STBEG[1] being 1: the
  // entries of state s lie at STBEG[s] + 1 up to STBEG[s + 1].
  g.STTOK.assign(2, 0);
  g.STNXT.assign(2, 0);
  g.STBEG[1] = 1;
  for (int32_t s = 1; s <= kGrammarStates; ++s) {
    // Literal tokens first, classes after them, each in the order listed.
    std::stable_partition(rows[s].begin(), rows[s].end(),
                          [](const auto &p) { return !isClassToken(p.first); });
    for (const auto &[t, next] : rows[s]) {
      g.STTOK.push_back(t);
      g.STNXT.push_back(next);
    }
    // If state 1 has 2 entries, they fill indexes 2 and 3, the size is 4 and STBEG[2] becomes 3.
    g.STBEG[s + 1] = static_cast<int32_t>(g.STTOK.size()) - 1;
  }
  return g;
}

// Built on the first call and shared by all later ones. The fault text is not examined here, so
// that is left to the caller.
const GrammarTables &grammarTables() {
  static const GrammarTables tables = buildGrammarTables(kGrammarData);
  return tables;
}

// Gives 0 for the tokens listed and 1 for the rest.
int32_t TOKMOD(int32_t token) {
  static const std::vector<int32_t> restricted = [] {
    std::vector<int32_t> r;
    for (const char *t :
         {"@DUAL(",     "@STATUS(",      "@RANGEU(",     "@RANGED(",     "@FORMAT(",  "@STRLEN(",
          "@NEWLINE(",  "@ITERS(",       "@NAME(",       "@WRITE(",      "@RIM(",     "@NONZ(",
          "@TYPE(",     "@CLASS(",       "@IFC(",        "@SET(",        "@STOP(",    "@OKBOX(",
          "@PAUSE(",    "@DIVERT(",      "@RELEASE(",    "@APISET(",     "@TIME(",    "@OBJBND(",
          "@SOLU(",     "@SPLOADSCENE(", "@SPNUMSCENE(", "@SPPRBSCENE(", "@IMPORT(",  "@WKX(",
          "@OLE(",      "@ODBC(",        "@TEXT(",       "@TABLE(",      "@QRAND(",   "ENDDATA",
          "?",          "ENDSETS",       "ENDINIT",      "@POINTER(",    "..",        "ENDCALC",
          "@SOLVE(",    "@DEBUG(",       "@GEN(",        "@PIC(",        "@SMPI(",    "@ELSE",
          "@WHILE(",    "@BREAK",        "@RANK(",       "@GENDUAL(",    "@GENXDET(", "@SMPS(",
          "@GENSCENE(", "@STATS("}) {
      r.push_back(compilerTokenNumber(t));
    }
    return r;
  }();
  // Numbers below 41 are answered without the list. This also keeps token 0 away from it, the
  // number a text missing from the token table would have.
  if (token < 41) return 1;
  return std::find(restricted.begin(), restricted.end(), token) == restricted.end() ? 1 : 0;
}

// The table is filled in layers, later ones overriding earlier ones: 1 for every token, then the
// operand counts of the operations, then the names listed. Their order must be kept. The array has
// to be larger than the highest token number, as the writes are not range checked.
int32_t functionArgumentCount(int32_t token) {
  static const std::array<int32_t, 216> counts = [] {
    std::array<int32_t, 216> c{};
    c.fill(1);
    auto set = [&c](int32_t n, std::initializer_list<const char *> names) {
      for (const char *t : names) c[static_cast<size_t>(compilerTokenNumber(t))] = n;
    };
    // The @functions that compute a value take the operand count of their operation.
    for (const OpCodeInfo &op : opCodeTable()) {
      if (op.code < kOpAbs) continue;
      // Function tokens follow the order of the operation codes, so code kOpAbs + 5 belongs to
      // token kFirstFunctionToken + 5. Changing either order breaks this mapping.
      c[static_cast<size_t>(op.code - kOpAbs + kFirstFunctionToken)] = op.arity;
    }
    set(-1,
        {"@WRITE(",    "@SET(",     "@STOP(",        "@OKBOX(",       "@PAUSE(",       "@DIVERT(",
         "@APISET(",   "@SOLU(",    "@SPTABLERNDV(", "@SPTABLEOUTC(", "@SPDISTTABLE(", "@IMPORT(",
         "@WKX(",      "@OLE(",     "@ODBC(",        "@TEXT(",        "@TABLE(",       "@INDEX(",
         "@QRAND(",    "@POINTER(", "@SOLVE(",       "@DEBUG(",       "@GEN(",         "@PIC(",
         "@SMPI(",     "@WHILE(",   "@RANK(",        "@GENDUAL(",     "@GENXDET(",     "@SMPS(",
         "@GENSCENE(", "@WRITEFOR("});
    set(0, {"@STATS("});
    set(2, {"@IN(",         "@PRIORITY(",   "@SOS1(",       "@SOS2(",        "@SOS3(",
            "@CARD(",       "@SPSTGVAR(",   "@SPSTGRNDV(",  "@SPTABLEINST(", "@SPSAMPSIZE(",
            "@SPSTGROW(",   "@SPDISTPOIS(", "@SPDISTCHIS(", "@SPDISTEXPO(",  "@SPDISTGEOM(",
            "@SPDISTSTUT(", "@SPDISTLOGR(", "@SPDISTSTPA(", "@SPDISTWLCX(",  "@WARN("});
    set(3,
        {"@BND(",           "@SEMIC(",          "@SPTABLESHAPE(", "@SPDISTNORM(", "@SPCORRPEARSON(",
         "@SPCORRKENDALL(", "@SPCORRSPEARMAN(", "@SPDISTUNIF(",   "@SPDISTBINO(", "@SPDISTFDST(",
         "@SPDISTNEGB(",    "@SPDISTBETA(",     "@SPDISTCACY(",   "@SPDISTGAMM(", "@SPDISTGMBL(",
         "@SPDISTLAPL(",    "@SPDISTLOGN(",     "@SPDISTLGST(",   "@SPDISTPRTO(", "@SPDISTWEIB("});
    set(4, {"@SPDISTTRIA(", "@SPDISTHYPG("});
    return c;
  }();
  // Numbers outside the table get the default count 1.
  return token >= 0 && token < static_cast<int32_t>(counts.size())
             ? counts[static_cast<size_t>(token)]
             : 1;
}

// Only the relative size of the results matters between operators, and 0 means that the token has
// no precedence.
int32_t OPPREC(int32_t token, int32_t unary_minus_first) {
  // With 7, token 3 ranks above tokens 5 and 6 but below 7, 8 and 9. With 12 it ranks above all of
  // these and level with token 4.
  if (token == 3) return unary_minus_first == 1 ? 12 : 7;
  if (token == 4) return 12;
  if (token == 5 || token == 6) return 6;
  if (token == 7 || token == 8) return 8;
  if (token == 9) return 10;
  if (token >= 10 && token <= 15) return 4;
  if (token == 16 || token == 17) return 2;
  return 0;
}
