// Hidden model files: HIDESAVE and DECODE2 (see hidden_model.h).
#include "engine/io/hidden_model.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/cfile.h"
#include "engine/core/command_input.h"
#include "engine/core/command_tokens.h"
#include "engine/core/model_text.h"
#include "engine/io/model_cipher.h"

namespace {

constexpr int32_t kShortestHiddenText = 64;
constexpr size_t kHexLineLength = 80;
constexpr char kLineEnd = '\r';
constexpr char kPasswordPrompt[] = "Password? ";
constexpr int32_t kPasswordPromptUnits = 5;

// A text that held secret characters, wiped when it goes.
struct SecretText {
  std::string text;
  ~SecretText() { wipeSecret(text.data(), text.size()); }
};

// The plain text that is enciphered: every model line followed by a carriage return.
void gatherPlainText(const WORKAREA *work, const TPOTYPE *tpo, std::string &plain) {
  plain.reserve(static_cast<size_t>(modelTextLength(work, tpo)) + tpo->NLINES);
  for (int32_t k = 1; k <= tpo->NLINES; ++k) {
    SecretText line{modelLine(work, tpo, k)};
    plain += line.text;
    plain += kLineEnd;
  }
}

// Writes the lines to an open file unit directly, so that the line width never cuts them.
bool writeHiddenFile(TPOUNIT unit, std::string_view hex) {
  std::FILE *file = unitFile(unit);
  bool written = CFPUTLINE("HMODEL2:", &file) >= 0;
  for (size_t at = 0; written && at < hex.size(); at += kHexLineLength) {
    const std::string line(hex.substr(at, kHexLineLength));
    written = CFPUTLINE(line.c_str(), &file) >= 0;
  }
  return written && CFPUTLINE("END", &file) >= 0;
}

// The hexadecimal characters of lines first to NLINES, everything else skipped.
std::string collectHexText(const WORKAREA *work, const TPOTYPE *tpo, int32_t first) {
  std::string hex;
  for (int32_t k = std::max(first, 1); k <= tpo->NLINES; ++k) {
    for (const char c : modelLine(work, tpo, k)) {
      if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) hex += c;
    }
  }
  return hex;
}

// Asks for the password of a hidden file; false when no answer came. The answer is never
// echoed (the reader knows the prompt). A hidden file replayed from a take file usually ends
// with its END line: the end of that file is no answer, the question goes to the input below.
bool askPassword(TPOTYPE *tpo, SecretText &password) {
  dropEndedTakeLevels(tpo);
  tpo->CMDLEN = 0;
  PROMPT(tpo, kPasswordPrompt, &kPasswordPromptUnits);
  if (tpo->CMDLEN < 1 || tpo->CMDPOS < 1 || tpo->CMDPOS > tpo->CMDLEN) return false;
  password.text.assign(tpo->CMDRAW + tpo->CMDPOS - 1,
                       static_cast<size_t>(tpo->CMDLEN - tpo->CMDPOS + 1));
  forgetCommandLine(tpo);
  return true;
}

// Appends the deciphered lines: each carriage return ends one line; text after the last one is
// a line of its own.
bool appendPlainLines(WORKAREA *work, TPOTYPE *tpo, std::string_view plain) {
  while (!plain.empty()) {
    const size_t end = plain.find(kLineEnd);
    const std::string_view line = plain.substr(0, end);
    if (appendModelLine(work, tpo, line) != TextStatus::kDone) return false;
    plain.remove_prefix(end == std::string_view::npos ? plain.size() : end + 1);
  }
  return true;
}

int32_t decipherInto(WORKAREA *work, TPOTYPE *tpo, const std::string &hex,
                     const SecretText &password) {
  SecretText plain;
  plain.text.resize(hex.size() / 2 + 1);
  const auto hex_length = static_cast<int32_t>(hex.size());
  auto plain_length = static_cast<int32_t>(plain.text.size());
  const auto password_length = static_cast<int32_t>(password.text.size());
  const int32_t result = MODELDECIPHER(hex.data(), plain.text.data(), password.text.data(),
                                       &hex_length, &plain_length, &password_length);
  if (result == kCipherMalformed) return kDecodeMalformed;
  if (result == kCipherWrongPassword) return kDecodeWrongPassword;
  if (result != kCipherDone) return kDecodeNoMemory;
  const int32_t kept = tpo->NLINES;
  if (!appendPlainLines(work, tpo, std::string_view(plain.text.data(), plain_length))) {
    keepModelLines(tpo, kept);
    return kDecodeNoMemory;
  }
  return kDecodeDone;
}

}  // namespace

void HIDESAVE(WORKAREA *work, TPOTYPE *tpo, const char *password, const int32_t *password_length,
              int32_t *status) {
  if (modelTextLength(work, tpo) <= kShortestHiddenText) {
    *status = kHideTooShort;
    return;
  }
  SecretText plain;
  gatherPlainText(work, tpo, plain.text);
  std::string hex(static_cast<size_t>(encipheredLength(static_cast<int64_t>(plain.text.size()))),
                  ' ');
  const auto plain_length = static_cast<int32_t>(plain.text.size());
  auto hex_length = static_cast<int32_t>(hex.size());
  const int32_t length = std::clamp(*password_length, 0, kHidePasswordCapacity);
  if (MODELCIPHER(plain.text.data(), hex.data(), password, &plain_length, &hex_length, &length) !=
      kCipherDone) {
    *status = kHideNoMemory;
    return;
  }
  hex.resize(static_cast<size_t>(hex_length));
  *status = writeHiddenFile(tpo->OUTUNIT, hex) ? kHideSaved : kHideWriteFailed;
}

void DECODE2(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, char *password,
             int32_t *password_length, int32_t *status) {
  const std::string hex = collectHexText(work, tpo, *first);
  keepModelLines(tpo, *first - 1);
  const bool known = *password_length > 0;
  SecretText typed;
  if (known) {
    typed.text.assign(password,
                      static_cast<size_t>(std::min(*password_length, kHidePasswordCapacity)));
  } else if (!askPassword(tpo, typed)) {
    *status = kDecodeNoPassword;
    trimModelText(work, tpo);
    return;
  }
  *status = typed.text.size() > static_cast<size_t>(kHidePasswordCapacity)
                ? static_cast<int32_t>(kDecodeWrongPassword)
                : decipherInto(work, tpo, hex, typed);
  trimModelText(work, tpo);
  if (*status == kDecodeDone && !known) {
    std::memset(password, ' ', kHidePasswordCapacity);
    std::memcpy(password, typed.text.data(), typed.text.size());
    *password_length = static_cast<int32_t>(typed.text.size());
  }
}
