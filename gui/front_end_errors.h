// The numbered errors of the graphical front end (1001 to 1016): their texts (in
// front_end_error_texts.cpp, which the help-page generator shares), and the report that shows one
// in the error window with its number. Every window and command of the program
// reports its own failures through this table, so a number always shows the same text.
#ifndef GUI_FRONT_END_ERRORS_H
#define GUI_FRONT_END_ERRORS_H

#include <QString>

namespace frontend_error {

inline constexpr int kNoMatchingParenthesis = 1001;
inline constexpr int kNoModel = 1002;
inline constexpr int kBusy = 1003;
inline constexpr int kLogWrite = 1004;
inline constexpr int kLogOpen = 1005;
inline constexpr int kOpenFile = 1006;
inline constexpr int kNoMemory = 1007;
inline constexpr int kNoWindow = 1008;
inline constexpr int kReportMemory = 1009;
inline constexpr int kGraphics = 1011;
inline constexpr int kOdbcServer = 1012;
inline constexpr int kCouldNotSave = 1016;

}  // namespace frontend_error

// The text of error `number`; `detail` takes the place of the file name of 1006 and follows the
// text of 1012. A number outside the table gives "An error has occurred.".
QString FrontEndErrorText(int number, const QString &detail = QString());

// Shows the error's text with its number in the error window over the main window.
void ReportFrontEndError(int number, const QString &detail = QString());

#endif
