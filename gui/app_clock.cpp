/*
 * Reads local time from the machine, or from a caller's function.
 */
#include "gui/app_clock.h"

#include <utility>

AppClock::AppClock() : source_([] { return QDateTime::currentDateTime(); }) {}

AppClock::AppClock(std::function<QDateTime()> source) : source_(std::move(source)) {}
