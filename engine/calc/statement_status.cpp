// The messages of the statement executor's statuses (statement_executor.h).
#include <algorithm>
#include <iterator>

#include "engine/calc/statement_executor.h"
#include "engine/core/message_routine.h"

namespace {

// One table links executor statuses to message numbers and is read in both directions: forward to
// report how a run ended, backward to turn a message number into a status. STATMSG is the
// reporting path, which looks up the number and hands it to ERRMSH together with the model. Both
// lookups scan from the top and take the first match, so row order matters wherever a number
// repeats.
constexpr int32_t kInternalErrorMessage = 172;

struct StatusMessage {
  int32_t status;
  int32_t message;
};

// Statuses 37 to 78 and 104 to 107 are the data links' failures, passed on by the data
// statements; the others are the executor's own. Status 17 (no ranges yet, as before the first
// solve) names the missing solve rather than an internal error.
constexpr StatusMessage kStatusMessages[] = {
    {1, 65},   {2, 70},    {3, 269},   {4, 67},    {5, 69},    {8, 71},    {9, 279},   {10, 73},
    {11, 74},  {12, 75},   {13, 64},   {15, 68},   {16, 87},   {17, 104},  {18, 225},  {19, 175},
    {20, 140}, {21, 221},  {22, 0},    {23, 217},  {24, 184},  {25, 222},  {26, 236},  {27, 216},
    {28, 212}, {29, 257},  {30, 258},  {31, 261},  {32, 90},   {33, 109},  {34, 262},  {35, 267},
    {36, 268}, {37, 33},   {38, 143},  {39, 226},  {40, 149},  {41, 30},   {42, 48},   {43, 53},
    {44, 227}, {45, 54},   {46, 164},  {47, 34},   {48, 36},   {49, 27},   {50, 163},  {51, 177},
    {52, 154}, {53, 40},   {54, 159},  {55, 102},  {56, 133},  {57, 141},  {58, 142},  {59, 167},
    {60, 162}, {61, 166},  {62, 126},  {63, 38},   {64, 45},   {65, 124},  {66, 16},   {67, 55},
    {68, 56},  {69, 57},   {70, 29},   {71, 156},  {72, 59},   {73, 138},  {74, 139},  {75, 7},
    {76, 144}, {77, 107},  {78, 283},  {79, 286},  {80, 287},  {81, 288},  {82, 289},  {83, 290},
    {84, 291}, {85, 292},  {86, 293},  {87, 294},  {88, 295},  {89, 296},  {90, 297},  {91, 298},
    {92, 299}, {93, 300},  {94, 301},  {95, 302},  {96, 312},  {97, 313},  {98, 314},  {99, 320},
    {100, 85}, {101, 255}, {102, 306}, {103, 183}, {104, 224}, {105, 105}, {106, 149}, {107, 47},
};

}  // namespace

// A status without a row, such as 108, yields 172, while status 22 has a row and yields 0, so a
// result of 0 does not mean that the lookup failed.
int32_t executorStatusMessage(int32_t status) {
  const auto *found =
      std::find_if(std::begin(kStatusMessages), std::end(kStatusMessages),
                   [status](const StatusMessage &entry) { return entry.status == status; });
  return found != std::end(kStatusMessages) ? found->message : kInternalErrorMessage;
}

// Message 149 stands in the rows of statuses 40 and 106; the earlier row wins, so 149 gives 40 and
// 106 cannot be recovered from its message.
int32_t dataLinkStatus(int32_t message) {
  const auto *found =
      std::find_if(std::begin(kStatusMessages), std::end(kStatusMessages),
                   [message](const StatusMessage &entry) { return entry.message == message; });
  return found != std::end(kStatusMessages) ? found->status : kExecBadLink;
}

void STATMSG(WORKAREA *work, TPOTYPE *tpo, const int32_t *status) {
  // Success must leave here, because executorStatusMessage makes no exception for it.
  if (*status == kExecOk) return;
  const int32_t message = executorStatusMessage(*status);
  ERRMSH(work, tpo, &message);
}
