/*
 * Answers questions about a document by its kind number and holds the one session record that all
 * callers share.
 */
#include "gui/document_kinds.h"

#include "gui/shared_texts.h"

QString TitleWordOfKind(int kind) {
  return WindowTypeName(kind);
}

bool AsksToSaveOnClose(int kind) {
  return kind == kOtherKind || kind == kRichModelKind || kind == 9 || kind == 10 ||
         kind == kTextModelKind || kind == kZunkaModelKind;
}

EditorSession &editorSession() {
  static EditorSession session;
  return session;
}
