// Creation and release of a model's stochastic data and its (index, value) lists.
#include "model/stoc_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/solver_model.h"
#include "model/stoc_names.h"
#include "model/stoc_params.h"
#include "model/stoc_record.h"
#include "tests/support/model_fixture.h"

namespace {

using StocRecord = ModelFixture;

TEST_F(StocRecord, CreatingAgainStartsFromTheDefaults) {
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_ITER_LIM, 7), 0);
  const char names[] = "demand";
  const int32_t offsets[] = {0};
  // sizeof counts the terminator, so 7 bytes are passed for "demand". The one offset says that the
  // only name begins at byte 0.
  ASSERT_EQ(spex_set_stoc_par_names(model, names, sizeof names, offsets, 1), 0);
  model->stoc_data->solve_status = 1;
  model->stoc_data->core_file = std::string(600, 'f');  // no fixed-size field
  // The second call discards the limit, the names, the status and the file name set above, instead
  // of keeping the existing record.
  ASSERT_EQ(spex_create_stoc_data(model), 0);
  int limit = 0;
  ASSERT_EQ(ZKgetModelStocIntParameter(model, ZK_IPARAM_STOC_ITER_LIM, &limit), 0);
  EXPECT_EQ(limit, -1);
  EXPECT_EQ(model->stoc_data->num_par_names, 0);
  EXPECT_EQ(model->stoc_data->solve_status, 12);
  EXPECT_EQ(model->stoc_data->stop_scenario, -5);
  EXPECT_EQ(model->stoc_data->core_file, "");
  EXPECT_EQ(model->stoc_data->owner_model, model);
  // The structure points back to the record that contains it, so the link has to be right after a
  // record is created again.
  EXPECT_EQ(model->stoc_data->structure.owner, model->stoc_data);
}

TEST_F(StocRecord, ReleaseTakesTheDerivedRecordFirst) {
  ZKfreeStocMemory(model);  // nothing to release
  EXPECT_EQ(model->stoc_data, nullptr);
  ASSERT_EQ(spex_create_stoc_data(model), 0);
  int error = -1;
  model->stoc_derived = spex_new_stoc_data(model, &error);
  ASSERT_EQ(error, 0);
  // The derived record now refers to the main one, so it has to be released while that one still
  // exists.
  model->stoc_derived->source = model->stoc_data;
  model->stoc_derived->sample_number = 1;
  ZKfreeStocMemory(model);
  EXPECT_EQ(model->stoc_derived, nullptr);
  EXPECT_EQ(model->stoc_data, nullptr);
  // A record made without being hung on the model is released on its own.
  StocData *loose = spex_new_stoc_data(model, &error);
  ASSERT_NE(loose, nullptr);
  // Takes the address of the pointer and sets it to null, which makes the second call below a
  // harmless repeat.
  spex_free_stoc_data(&loose);
  EXPECT_EQ(loose, nullptr);
  spex_free_stoc_data(&loose);
}

TEST_F(StocRecord, LogLinesFollowThePrintLevel) {
  ASSERT_EQ(spex_create_stoc_data(model), 0);
  std::vector<std::string> lines;
  StocData *data = model->stoc_data;
  data->log_user = &lines;
  // The text is copied into a string at once, so the lines can be checked after the logging calls
  // have returned.
  data->log_fn = [](StocData *, const char *text, void *user) {
    static_cast<std::vector<std::string> *>(user)->push_back(text);
  };
  // The default print level is 2: messages of level 1 and 2 pass and level 3 is dropped, which
  // leaves two lines. The long message is cut from 400 to 255 characters.
  spex_log(data, 2, "at %d", 2);
  spex_log(data, 3, "at %d", 3);
  spex_log(data, 1, "%s", std::string(400, 'x').c_str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "at 2");
  EXPECT_EQ(lines[1].size(), 255u);
  EXPECT_EQ(spex_reset_results(nullptr), ZKERR_NULL_POINTER);
}

TEST_F(StocRecord, IndexValueLists) {
  int error = -1;
  // A list of size 0 is no list at all. Null with error 0 is a valid answer, so a caller has to
  // look at the error code to recognise a failure.
  EXPECT_EQ(spex_intlist_create(0, &error), nullptr);
  EXPECT_EQ(error, 0);
  IndexValueList *list = spex_intlist_create(4, &error);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->capacity, 4);
  // The last place of each array is checked, to show that the whole capacity starts at zero.
  EXPECT_EQ(list->index[3], 0);
  EXPECT_EQ(list->value[3], 0.0);
  list->count = 2;
  spex_intlist_clear(list);
  spex_intlist_clear(nullptr);
  EXPECT_EQ(list->count, 0);
  list->count = 3;
  // Resizing also empties the list: the count goes from 3 to 0, so the entries are not carried
  // over.
  ASSERT_EQ(spex_intlist_resize(&list, 9), 0);
  EXPECT_EQ(list->capacity, 9);
  EXPECT_EQ(list->count, 0);
  // Writes to the last new place, which exists only if the array really grew to 9.
  list->index[8] = 1;
  // Resizing to 0 releases the list and sets the pointer to null, in line with creating one of
  // size 0.
  ASSERT_EQ(spex_intlist_resize(&list, 0), 0);
  EXPECT_EQ(list, nullptr);
  list = spex_intlist_create(1, &error);
  spex_free_array_pair(&list);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
