// The clock that every window showing a time or a date reads (status-bar clock, elapsed times,
// the splash timer), so that tests can fix it.
#ifndef GUI_APP_CLOCK_H
#define GUI_APP_CLOCK_H

#include <QDateTime>
#include <functional>

class AppClock {
 public:
  // Local time of the machine.
  AppClock();
  // A clock that reads `source` instead.
  explicit AppClock(std::function<QDateTime()> source);

  QDateTime now() const { return source_(); }

 private:
  std::function<QDateTime()> source_;
};

#endif
