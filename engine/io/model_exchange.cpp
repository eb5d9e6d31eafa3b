// The model text exchanged with the graphical program (see model_exchange.h).
#include "engine/io/model_exchange.h"

#include <algorithm>
#include <string>

#include "engine/core/message_routine.h"
#include "engine/core/model_text.h"
#include "engine/core/workmem.h"

namespace {

constexpr int kEnd = -1;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

bool textGoesOut(const TPOTYPE *tpo) {
  return tpo->HIDDEN <= 0 && hasModelText(tpo);
}

// The stored text as one stream: the lines with one CR between two lines, then the end.
class StoredStream {
 public:
  StoredStream(const WORKAREA *work, const TPOTYPE *tpo)
      : work_(work), tpo_(tpo), at_(modelLineStart(work, tpo, 1)) {}
  int peek() const {
    if (line_ > tpo_->NLINES) return kEnd;
    if (at_ < lineEnd()) {
      return static_cast<unsigned char>(getBlkChar(work_, tpo_, tpo_->TEXTBLK, at_));
    }
    return line_ < tpo_->NLINES ? kCarriageReturn : kEnd;
  }
  // Moves past the character peek shows (never called at the end).
  void next() {
    if (at_ < lineEnd()) {
      ++at_;
      return;
    }
    ++line_;
    at_ = modelLineStart(work_, tpo_, line_);
  }

 private:
  int32_t lineEnd() const { return modelLineStart(work_, tpo_, line_ + 1); }
  const WORKAREA *work_;
  const TPOTYPE *tpo_;
  int32_t line_ = 1;
  int32_t at_;
};

// The incoming text as one stream: its characters without the LFs, up to the first NUL or n.
class IncomingStream {
 public:
  IncomingStream(const char *text, int32_t n) : text_(text), n_(n) { skipLineFeeds(); }
  int peek() const {
    return at_ < n_ && text_[at_] != '\0' ? static_cast<unsigned char>(text_[at_]) : kEnd;
  }
  void next() {
    ++at_;
    skipLineFeeds();
  }

 private:
  void skipLineFeeds() {
    while (at_ < n_ && text_[at_] == kLineFeed) ++at_;
  }
  const char *text_;
  int32_t n_;
  int32_t at_ = 0;
};

// Step 1: the incoming text equals the stored one; one pending line end at the end of either
// stream is passed over once.
bool isUnchanged(const WORKAREA *work, const TPOTYPE *tpo, const char *text, int32_t n) {
  StoredStream stored(work, tpo);
  IncomingStream incoming(text, n);
  bool passed_over = false;
  for (;;) {
    const int a = stored.peek();
    const int b = incoming.peek();
    if (a == kEnd && b == kEnd) return true;
    if (a != kEnd && b != kEnd) {
      if (a != b) return false;
      stored.next();
      incoming.next();
      continue;
    }
    if (passed_over) return false;
    passed_over = true;
    if (a == kCarriageReturn) stored.next();
    if (b == kCarriageReturn) incoming.next();
  }
}

// Steps 4 and 5: the lines of the text into the (empty) store.
TextStatus storeLines(WORKAREA *work, TPOTYPE *tpo, const char *text, int32_t n) {
  std::string line;
  int32_t at = 0;
  while (at < n && text[at] != '\0') {
    const char c = text[at++];
    if (c != kCarriageReturn) {
      line += c == '\t' ? ' ' : c;
      continue;
    }
    const TextStatus status = appendModelLine(work, tpo, line);
    if (status != TextStatus::kDone) return status;
    line.clear();
    while (at < n && text[at] == kCarriageReturn) ++at;
    if (at < n && text[at] == kLineFeed) ++at;
  }
  return appendModelLine(work, tpo, line);
}

}  // namespace

int32_t GETMODELSIZE(WORKAREA *work, TPOTYPE *tpo, int32_t *size) {
  *size = textGoesOut(tpo) ? modelLineStart(work, tpo, tpo->NLINES + 1) + 2 * tpo->NLINES : 1;
  return *size;
}

void GETMODEL(WORKAREA *work, TPOTYPE *tpo, char *buffer, const int32_t *length) {
  const int32_t capacity = *length;
  if (capacity < 1) return;
  int32_t at = 0;
  const auto put = [&](char c) {
    if (at < capacity - 1) buffer[at++] = c;
  };
  for (int32_t k = 1; textGoesOut(tpo) && k <= tpo->NLINES; ++k) {
    for (const char c : modelLine(work, tpo, k)) put(c);
    put(kCarriageReturn);
    put(kLineFeed);
  }
  buffer[at] = '\0';
}

void LOADMODEL(WORKAREA *work, TPOTYPE *tpo, const char *text, const int32_t *,
               const int32_t *text_length) {
  const int32_t n = std::max(*text_length, 0);
  const bool hidden = tpo->HIDDEN > 0;
  if (!hidden && tpo->NLINES > 0 && hasModelText(tpo) && isUnchanged(work, tpo, text, n)) return;
  if (hidden) endHiddenState(tpo);
  if (startModelText(work, tpo) != TextStatus::kDone) {
    showMessage(tpo, textStatusMessage(TextStatus::kNoMemory));
    return;
  }
  if (n > 0) {
    const TextStatus status = storeLines(work, tpo, text, n);
    if (status != TextStatus::kDone) showMessage(tpo, textStatusMessage(status));
  }
  trimModelText(work, tpo);
}
