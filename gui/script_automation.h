// The automation methods of the model document: RunScript runs a command script in the program,
// with arrays of the client's memory that the model reaches through @POINTER, and RunScriptRange
// takes the script from a range of the client's workbook through the spreadsheet link. Both
// return a result number, 0 when the script ran.
//
// The client calls in-process, with its arguments as QVariants (the texts and the count as any
// value that converts, the arrays as ClientArray references to the client's own memory, which
// the script reads and writes in place).
#ifndef GUI_SCRIPT_AUTOMATION_H
#define GUI_SCRIPT_AUTOMATION_H

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>

class CEngineHost;
class CTARPOApp;

// A one-dimensional array of the client's, lent by reference: its first element, its lower bound
// (the number of its first element) and its element count; `dimensions` as the client declared.
template <class T>
struct ClientArray {
  T *data = nullptr;
  int32_t lowerBound = 0;
  int32_t count = 0;
  int dimensions = 1;
};
using ClientRealArray = ClientArray<double>;
using ClientIntArray = ClientArray<int32_t>;
Q_DECLARE_METATYPE(ClientRealArray)
Q_DECLARE_METATYPE(ClientIntArray)

class ScriptAutomation {
 public:
  enum Result : int32_t {
    kRan = 0,
    kNegativeCount = 1,  // RunScriptRange: the range name is not a text or is empty
    kOutputFileFailed = 3,
    kEmptyScript = 4,
    kValuesNotReals = 5,
    kIndicesNotIntegers = 6,  // also: an array that is not one-dimensional
    kBadBounds = 7,           // also: too few indices, or an index outside the value array
    kValuesInaccessible = 8,
    kNoMemory = 9,
    kTakeRefused = 10,
    kBusy = 11,
    kConversionFailed = 12,
    kLinkFailed = 13,
    kRangeUnreadable = 14,
    kRangeEmpty = 15,
  };
  // The host context value of a script's run.
  static constexpr int64_t kScriptContext = 777;

  ScriptAutomation(CTARPOApp *app, CEngineHost *host) : app_(app), host_(host) {}

  // The workbook file that stands for the client's open spreadsheet in RunScriptRange.
  void setWorkbook(const QString &path) { workbook_ = path; }
  const QString &workbook() const { return workbook_; }

  int32_t RunScript(const QVariant &script, const QVariant &outputFile, const QVariant &count,
                    const QVariant &values, const QVariant &indices);
  int32_t RunScriptRange(const QVariant &range);

 private:
  int32_t runChecked(const QByteArray &script, const QByteArray &outputFile, int32_t count,
                     const QVariant &values, const QVariant &indices);
  int32_t lendArrays(int32_t count, const QVariant &values, const QVariant &indices);
  int32_t runInEngine(const QByteArray &script, const QByteArray &outputFile);

  CTARPOApp *app_;
  CEngineHost *host_;
  QString workbook_;
  bool running_ = false;
};

#endif
