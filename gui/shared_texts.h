// The constant texts that several windows of the graphical program share: the name of each kind
// of document window, the filters of the file dialogs, the placeholder shown where a value is not
// known yet and the word shown where a value means none. Callers pick entries by position; the
// positions are fixed.
#ifndef GUI_SHARED_TEXTS_H
#define GUI_SHARED_TEXTS_H

#include <QString>
#include <array>

// Window-type names by document type code (0 to 21); code 0 has an empty name.
inline constexpr int kWindowTypeCount = 22;
QString WindowTypeName(int code);

// File-type filters, "Description|pattern|", by position (0 to 8).
enum FileFilterPosition {
  kFilterRichModel = 0,
  kFilterTextModel = 1,
  kFilterData = 2,
  kFilterScript = 3,
  kFilterReport = 4,
  kFilterMps = 5,
  kFilterZunka = 6,
  kFilterMpi = 7,
  kFilterAllFiles = 8,
};
inline constexpr int kFileFilterCount = 9;
// Entry `position`; empty outside 0 to 8.
QString FileFilter(int position);
// A file dialog's filter string: the entries at the given positions, then one more bar.
QString FileFilterString(std::initializer_list<int> positions);

// Shown in a field whose value is not yet available.
inline constexpr char kNotKnownText[] = ". . .";
// Shown in an options field whose value means none.
inline constexpr char kNoneText[] = "None";

#endif
