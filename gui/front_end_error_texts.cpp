/*
 * Turns an error number into the text to show, from a constant table that is searched from the top
 * on each call. An entry whose text has a %1 gets the caller's detail in that place; the others
 * ignore the detail. A number without an entry falls back to a general sentence, so the result is
 * never empty.
 */
#include "gui/front_end_errors.h"

namespace {

struct ErrorEntry {
  int number;
  const char *text;
};

// The texts are read as Latin-1, so an entry with characters beyond that set would show wrongly.
constexpr ErrorEntry kErrors[] = {
    {1001, "No matching parenthesis was found."},
    {1002, "Unable to Solve ... no model currently in memory!"},
    {1003,
     "Tarpo is busy and can't complete your request right now.\n\nTo stop the solver, click on: "
     "Window | Status Window | Interrupt."},
    {1004, "Error writing to LOG file.  Perhaps the disk is full?"},
    {1005, "Unable to open the LOG file."},
    {1006, "Could not open file: %1"},
    {1007, "Not enough dynamic memory to complete command."},
    {1008, "Unable to create a new window."},
    {1009, "Unable to allocate enough memory for solution report"},
    {1010, "Unable to initialize for export to spreadsheet."},
    {1011, "Unable to complete graphics request"},
    {1012, "ODBC Server error: %1"},
    {1013, "Unable to initialize for ODBC data transfer."},
    {1014, "Insufficient data to complete a spreadsheet export command."},
    {1015, "EDIT command not supported under Windows.  Use the File|Open command instead."},
    {1016, "Could not save file."},
};

constexpr char kGeneralError[] = "An error has occurred.";

}  // namespace

QString FrontEndErrorText(int number, const QString &detail) {
  for (const ErrorEntry &entry : kErrors) {
    if (entry.number != number) continue;
    const QString text = QLatin1String(entry.text);
    // QString::arg warns when the text has no place marker, hence the test; 1006 with detail
    // "a.tpo" gives "Could not open file: a.tpo".
    return text.contains(QLatin1String("%1")) ? text.arg(detail) : text;
  }
  return QLatin1String(kGeneralError);
}
