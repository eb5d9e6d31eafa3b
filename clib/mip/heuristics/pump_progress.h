// What the feasibility pumps tell of their progress: the context's pump marks, which turn the
// progress log's rows into pump rows showing the pump's distance, and the model's MIP progress
// record, where queries and the progress callback read whether a pump runs, its iteration, its
// distance and the heuristic time; and the pumps' wait on the MIP time limit, which the callback
// sees as the record's location 12.
//
// The record's fields (the search's own words of the MIP solution record): extra_ints[0] is 1
// while a pump runs, extra_ints[1] the pump's iteration, extra_value its distance, heu_time the
// heuristic time. They are written into the working model's record and into the caller's when
// the search runs on a presolved copy.
#ifndef MIP_PUMP_PROGRESS_H
#define MIP_PUMP_PROGRESS_H

#include "core/timestamp.h"

struct MipBnbContext;

// A pump run begins: the progress log shows pump rows, at iteration 0 and distance 0.
void bnbheu_pump_progress_begin(MipBnbContext *ctx);

// The pump's iteration and distance.
void bnbheu_pump_progress_step(MipBnbContext *ctx, int iteration, double distance);

// The run has ended: the log shows the search's rows again and the record no running pump.
void bnbheu_pump_progress_end(MipBnbContext *ctx);

// The heuristic time the record shows.
void bnbheu_pump_publish_heuristic_time(MipBnbContext *ctx, PackedTimeStamp heuristic_time);

// The wait on the MIP time limit (from the solve's start): 0 to go on, 2017 when it has run out,
// 2023 when the callback asked to stop. Without a MIP time limit only the callback is asked.
int bnbheu_pump_time_check(MipBnbContext *ctx);

#endif
