/*
 * Puts a ScriptAutomation on the session bus and passes the calls on to it. publish registers the
 * object and then asks for the service name, and the destructor takes back just what was obtained.
 * The automation object is borrowed and must outlive this one.
 */
#include "gui/script_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QVariant>

#include "gui/script_automation.h"

ScriptBus::ScriptBus(ScriptAutomation *automation) : automation_(automation) {}

ScriptBus::~ScriptBus() {
  if (!published_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterObject(QLatin1String(kObjectPath));
  if (ownsName_) bus.unregisterService(QLatin1String(kServiceName));
}

bool ScriptBus::publish() {
  // Tested before sessionBus(), since that call already tries to connect.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  published_ = bus.registerObject(
      QLatin1String(kObjectPath), this,
      QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties);
  // The object comes first, so a client that sees the name finds it served. Failing to get the
  // name does not change the result.
  if (published_) ownsName_ = bus.registerService(QLatin1String(kServiceName));
  return published_;
}

QString ScriptBus::workbook() const {
  return automation_->workbook();
}

void ScriptBus::setWorkbook(const QString &path) {
  automation_->setWorkbook(path);
}

// The engine writes the client's values in place, so it works on the copy that the reply
// carries back.
int ScriptBus::RunScript(const QString &script, const QString &outputFile, int count,
                         const QList<double> &values, const QList<int> &indices,
                         QList<double> &valuesAfter) {
  valuesAfter = values;
  QList<int> numbers = indices;
  QVariant lentValues;
  QVariant lentIndices;
  // The lent references point into valuesAfter and numbers, which outlive the synchronous call
  // below. Without a positive count the QVariants stay invalid and the values return unchanged.
  if (count > 0) {
    lentValues = QVariant::fromValue(
        ClientRealArray{valuesAfter.data(), 1, static_cast<int32_t>(valuesAfter.size()), 1});
    lentIndices = QVariant::fromValue(
        ClientIntArray{numbers.data(), 1, static_cast<int32_t>(numbers.size()), 1});
  }
  return automation_->RunScript(script, outputFile, count, lentValues, lentIndices);
}

int ScriptBus::RunScriptRange(const QString &range) {
  return automation_->RunScriptRange(range);
}
