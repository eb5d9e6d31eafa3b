/*
 * Answers small questions for windows and commands about the active child, engine settings, typed
 * numbers and file paths. Engine settings and model counts are read through engineValue, and the
 * three name lists share fillNames, which gets one name at a time from a callback. Typed numbers
 * are first tested for a none word, then cleaned by numberText and parsed by from_chars. The
 * dialog filters are joined from table entries chosen by document kind, which DocumentKindFromPath
 * derives from an extension.
 */
#include "gui/gui_helpers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSplitter>
#include <QThread>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "gui/shared_texts.h"
#include "tarpf.h"

namespace {

// LINKTOTARP codes read here.
constexpr int32_t kScalarCountCode = 31;
constexpr int32_t kAttributeCountCode = 32;
constexpr int32_t kRowCountCode = 33;
constexpr int32_t kErrorDialogCode = 41;
constexpr int32_t kOutputUnitCode = 42;
constexpr int32_t kTerminalUnitCode = 43;

constexpr double kLargestOptionValue = 1e200;

// The engine takes its arguments by address, so even the constant request needs a variable. Only
// the integer result is used; it starts at 0, which is what the caller gets if the call stores
// nothing.
int32_t engineValue(WORKAREA *work, TPOTYPE *state, int32_t code) {
  const int32_t get = 0;
  double dvalue = 0.0;
  int32_t ivalue = 0;
  LINKTOTARP(work, state, &get, &code, &dvalue, &ivalue);
  return ivalue;
}

// The text's bytes after leading blanks and tabs, with a leading '+' dropped (from_chars takes
// only '-').
std::string numberText(const QString &text) {
  std::string bytes = text.toStdString();
  const size_t start = bytes.find_first_not_of(" \t");
  bytes.erase(0, start == std::string::npos ? bytes.size() : start);
  // The plus stays in front of a minus so that "+-5" fails to parse instead of reading as -5; "+5"
  // becomes "5".
  if (!bytes.empty() && bytes[0] == '+' && (bytes.size() < 2 || bytes[1] != '-')) bytes.erase(0, 1);
  return bytes;
}

// Adds names 1..count got by `fetch` while the combo box has room; `keep` may skip one.
template <class Fetch, class Keep>
void fillNames(QComboBox *combo, int32_t count, int32_t capacity, Fetch fetch, Keep keep) {
  // Names are appended to whatever the combo box already holds, which also counts towards its
  // limit. The capacity must be the one that `fetch` tells the engine.
  std::string buffer(static_cast<size_t>(capacity), ' ');
  for (int32_t i = 1; i <= count; ++i) {
    if (combo->count() >= combo->maxCount()) return;
    int32_t length = 0;
    // Blanked before each fetch so that nothing of a longer earlier name remains in the buffer.
    std::fill(buffer.begin(), buffer.end(), ' ');
    fetch(i, buffer.data(), &length);
    // The reported length is limited to the buffer: with capacity 66, a length of 80 gives 66
    // characters and a negative one an empty name.
    const std::string name = buffer.substr(0, static_cast<size_t>(std::clamp(length, 0, capacity)));
    if (keep(name)) combo->addItem(QString::fromStdString(name));
  }
}

}  // namespace

// *kind alone does not tell a model window from no window, as both give 0; the returned pointer
// must be tested too. A splitter without panes also gives null.
QWidget *GetActiveChildView(const QMdiArea *area, int *kind) {
  *kind = 0;
  const QMdiSubWindow *child = area ? area->activeSubWindow() : nullptr;
  QWidget *content = child ? child->widget() : nullptr;
  if (!content) return nullptr;
  if (auto *splitter = qobject_cast<QSplitter *>(content)) {
    return splitter->count() > 0 ? splitter->widget(0) : nullptr;
  }
  *kind = 1;
  return content;
}

bool IsOutputDiverted(WORKAREA *work, TPOTYPE *state) {
  return engineValue(work, state, kTerminalUnitCode) != engineValue(work, state, kOutputUnitCode);
}

bool AreErrorDialogsOn(WORKAREA *work, TPOTYPE *state) {
  return engineValue(work, state, kErrorDialogCode) != 0;
}

void PumpPendingEvents() {
  // Returning here keeps window code off the engine's worker threads, since Qt widgets may be used
  // only on the application's thread.
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) return;
  QCoreApplication::processEvents();
}

bool AskYesNo(QWidget *parent, const QString &text) {
  return QMessageBox::question(parent, QStringLiteral("Tarpo"), text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ShowLastSystemError(QWidget *parent) {
  // errno is read before the box is built, because later calls may change it. Callers must
  // likewise call this right after the failure.
  const QString reason = QString::fromLocal8Bit(std::strerror(errno));
  QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), reason, QMessageBox::Ok,
                  parent);
  box.exec();
}

void SetFixedFont(QWidget *control) {
  control->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

bool IsContextMenuKey(const QKeyEvent *event) {
  // The modifiers must be exactly Shift, so Ctrl+Shift+F10 does not count.
  return event->key() == Qt::Key_Menu ||
         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
}

bool HasNonBlank(const QString &text) {
  for (const QChar c : text) {
    // A tab is not in this list, so a text of tabs alone counts as non-blank.
    if (c != u' ' && c != u'\r' && c != u'\n') return true;
  }
  return false;
}

bool RealsDiffer(const double *a, const double *b) {
  if (*a == *b) return false;
  // Against zero a ratio is impossible, so the absolute size decides: 1e-12 counts as equal to 0,
  // 1e-9 as different.
  if (*b == 0.0) return std::fabs(*a) > 1e-10;
  const double ratio = *a / *b;
  // The ratio test also catches opposite signs: -1 against 1 gives -1, which is below the lower
  // bound.
  return std::fabs(*a) > 2 * std::fabs(*b) || std::fabs(*a) < std::fabs(*b) / 2 ||
         ratio > 1.0000000001 || ratio < 0.9999999999;
}

bool IsNoneText(const QString &text) {
  const QString word = text.trimmed().toUpper();
  return word == u"N" || word == u"NO" || word == u"NON" || word == u"NONE";
}

int ParseIntText(const QString &text, bool *none, bool *error) {
  *error = false;
  *none = IsNoneText(text);
  if (*none) return 0;
  const std::string bytes = numberText(text);
  int value = 0;
  const auto [end, status] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  // The whole text must be consumed: "12x", "1.5" and "12 " with a trailing blank are errors, as
  // is a number too large for int. Since -1 can also be typed, callers must test *error and not
  // the value.
  if (status != std::errc() || end != bytes.data() + bytes.size()) {
    *error = true;
    return -1;
  }
  return value;
}

double ParseRealText(const QString &text, bool *none, bool *error) {
  *error = false;
  *none = IsNoneText(text);
  if (*none) return 0.0;
  const std::string bytes = numberText(text);
  double value = 0.0;
  const auto [end, status] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  // from_chars also accepts the words "inf" and "nan"; the range check refuses the first and isnan
  // the second, which would pass both comparisons.
  if (status != std::errc() || end != bytes.data() + bytes.size() || std::isnan(value) ||
      value > kLargestOptionValue || value < -kLargestOptionValue) {
    *error = true;
    return -1.0;
  }
  return value;
}

QString GetBaseName(const QString &path) {
  // Only the last extension goes: "a.b.qx4" gives "a.b".
  return QFileInfo(path).completeBaseName();
}

QString GetExtensionLower(const QString &path) {
  return QFileInfo(path).suffix().toLower();
}

void ReplaceExtension(QString *path, const QString &extension) {
  const qsizetype slash = path->lastIndexOf(u'/');
  const qsizetype dot = path->lastIndexOf(u'.');
  // A dot before the last slash belongs to a folder: "/v1.2/plan" keeps its full text and only
  // gets the extension added, while "/v1.2/plan.qx4" loses ".qx4" first.
  if (dot > slash) path->truncate(dot);
  path->append(extension);
}

void SetTextModelExtension(QString *path) {
  ReplaceExtension(path, QStringLiteral(".tpo"));
}

int DocumentKindFromPath(const QString &path) {
  struct KindOfExtension {
    const char16_t *extension;
    int kind;
  };
  static constexpr KindOfExtension kKinds[] = {{u"qx4", 1},  {u"tpx", 2},  {u"tdt", 9},
                                               {u"tpo", 11}, {u"tsx", 10}, {u"ztx", 16}};
  // The extension is already in lower case here, so the table entries must be too; "PLAN.TPO"
  // gives 11.
  const QString extension = GetExtensionLower(path);
  for (const auto &entry : kKinds) {
    if (extension == QStringView(entry.extension)) return entry.kind;
  }
  return 0;
}

bool IsCompoundFile(const QString &path) {
  static constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The length is given because the comparison must cover exactly 8 bytes, without the literal's
  // closing NUL. A shorter file yields fewer bytes and so does not match.
  return file.read(8) == QByteArray(kSignature, 8);
}

bool FileExists(const QString &path) {
  return !path.isEmpty() && QFileInfo::exists(path);
}

int FilterIndexOfKind(int kind) {
  // Kinds without a case of their own, such as 2, use the report filter; 0, the kind of an unknown
  // extension, shares its filter with 16.
  switch (kind) {
    case 1:
    case 14:
      return kFilterRichModel;
    case 11:
      return kFilterTextModel;
    case 9:
      return kFilterData;
    case 10:
      return kFilterScript;
    case 0:
    case 16:
      return kFilterZunka;
    default:
      return kFilterReport;
  }
}

QString FilterEntry(int index) {
  return FileFilter(index);
}

QString BuildOpenFilter(int kind, int excluded) {
  const int own = FilterIndexOfKind(kind);
  QString filter = FilterEntry(own);
  for (int i = 0; i < kFileFilterCount; ++i) {
    // The kind's own entry is already in front and is not repeated; it stays even when `excluded`
    // names it.
    if (i != own && i != excluded) filter += FilterEntry(i);
  }
  return filter + u'|';
}

QString BuildSaveFilter(int kind) {
  QString filter = FilterEntry(FilterIndexOfKind(kind));
  // Kind 14 starts with the rich model filter as well, but gets no text model entry.
  if (kind == 1) filter += FilterEntry(kFilterTextModel);
  if (kind == 11) filter += FilterEntry(kFilterRichModel);
  return filter + FilterEntry(kFilterAllFiles) + u'|';
}

void FillScalarNameList(QComboBox *combo, WORKAREA *work, TPOTYPE *state, bool filtered) {
  constexpr int32_t kScalarNameCapacity = 128;
  constexpr int32_t kLargestListedClass = 3;
  fillNames(
      combo, engineValue(work, state, kScalarCountCode), kScalarNameCapacity,
      [&](int32_t j, char *buffer, int32_t *length) {
        GTSCLR(work, state, &j, buffer, &kScalarNameCapacity, length);
      },
      [&](const std::string &name) {
        // Without `filtered` the class is not asked for at all, and every name is kept.
        return !filtered ||
               GETSCALARCLASS(work, state, name.c_str(), static_cast<int32_t>(name.size())) <=
                   kLargestListedClass;
      });
}

void FillAttributeNameList(QComboBox *combo, WORKAREA *work, TPOTYPE *state) {
  // Passed to the engine as the room for a name and to fillNames as the buffer size; the two must
  // agree, or a name could be written past the buffer.
  constexpr int32_t kNameCapacity = 66;
  fillNames(
      combo, engineValue(work, state, kAttributeCountCode), kNameCapacity,
      [&](int32_t k, char *buffer, int32_t *length) {
        GTATTR(work, state, &k, buffer, &kNameCapacity, length);
      },
      [](const std::string &) { return true; });
}

void FillRowNameList(QComboBox *combo, WORKAREA *work, TPOTYPE *state) {
  constexpr int32_t kNameCapacity = 66;
  fillNames(
      combo, engineValue(work, state, kRowCountCode), kNameCapacity,
      [&](int32_t i, char *buffer, int32_t *length) {
        GTROWN(work, state, &i, buffer, &kNameCapacity, length);
      },
      [](const std::string &) { return true; });
}
