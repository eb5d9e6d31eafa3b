// The automation methods of the model document on the desktop's session bus (D-Bus), for clients
// in other processes: the program owns the bus name "org.tarpo.Tarpo64_12" and serves the object
// "/Document" with the interface "org.tarpo.Tarpo64_12.Document":
//
//   RunScript(s script, s outputFile, i count, ad values, ai indices) -> (i result, ad values)
//   RunScriptRange(s range) -> i result
//   property s Workbook (read and write): the workbook that RunScriptRange reads the range of
//
// A client in another process cannot lend its memory, so its value array travels with the call
// and comes back, as the script left it, in the reply. Both arrays number their elements from 1,
// as the model's @POINTER numbers do: @POINTER(N) reaches the value whose number is the N-th
// index. The result numbers are those of ScriptAutomation; the engine runs inside the call, so
// the reply waits for the script's end, and a call that arrives while a script runs gets 11.
//
// The program serves the bus only when the desktop session names one
// (DBUS_SESSION_BUS_ADDRESS): a program started without a session never launches a bus daemon
// of its own.
#ifndef GUI_SCRIPT_BUS_H
#define GUI_SCRIPT_BUS_H

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

class ScriptAutomation;

class ScriptBus : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.tarpo.Tarpo64_12.Document")
  Q_PROPERTY(QString Workbook READ workbook WRITE setWorkbook SCRIPTABLE true)

 public:
  static constexpr char kServiceName[] = "org.tarpo.Tarpo64_12";
  static constexpr char kObjectPath[] = "/Document";

  explicit ScriptBus(ScriptAutomation *automation);
  ~ScriptBus() override;
  ScriptBus(const ScriptBus &) = delete;
  ScriptBus &operator=(const ScriptBus &) = delete;

  // Registers the object and asks for the bus name; false when no session bus is named or the
  // object cannot be registered. A name that another program holds leaves the object reachable
  // under the connection's own name.
  bool publish();

  QString workbook() const;
  void setWorkbook(const QString &path);

 public slots:
  Q_SCRIPTABLE int RunScript(const QString &script, const QString &outputFile, int count,
                             const QList<double> &values, const QList<int> &indices,
                             QList<double> &valuesAfter);
  Q_SCRIPTABLE int RunScriptRange(const QString &range);

 private:
  ScriptAutomation *automation_;
  bool published_ = false;
  bool ownsName_ = false;
};

#endif
