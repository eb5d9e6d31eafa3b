// Parameter and custom-setting changes made during an outermost request are undone when it ends.
#include "engine/solve/request_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/commands/api_settings.h"
#include "engine/settings/api_setting_list.h"
#include "engine/settings/engine_params.h"
#include "tests/engine/engine_fixture.h"

namespace {

// Each test gets its own engine and brackets its changes between saveRequestSettings and
// restoreRequestSettings, which must receive the same work memory and tpo because the saved copies
// are kept there.
class RequestSettingsTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this helper, so the calling test would still run on.
  void store(int32_t id, double value) {
    const int32_t type = kApiInteger;
    int32_t status = 0;
    APISTORE(engine.work, tpo, &id, &type, &value, &status);
    ASSERT_EQ(status, 0);
  }
  // Positions count from 1 and the ids come in list order, so comparing the result checks order as
  // well as content.
  std::vector<int32_t> identifiers() const {
    std::vector<int32_t> ids;
    for (int32_t k = 1; k <= tpo->APICOUNT; ++k) {
      ids.push_back(apiSettingAt(engine.work, tpo, k).identifier);
    }
    return ids;
  }

  TestEngine engine{1 << 14};
  // Initialized from engine, so it must stay declared after it.
  TPOTYPE *tpo = engine.tpo;
};

TEST_F(RequestSettingsTest, ParameterChangesOfTheRequestAreUndone) {
  tpo->TIMLIM = 30;  // a working value changed before the request is kept
  // Measured before the save, so equality at the end shows that the copies' memory was given back.
  const int64_t free_before = tpo->BLK.MEMFREE;
  saveRequestSettings(engine.work, tpo);
  tpo->TIMLIM = 5;
  tpo->FLFTOL = 1e-3;
  tpo->PARMIVAL[1] = 99;
  restoreRequestSettings(engine.work, tpo);
  EXPECT_EQ(tpo->TIMLIM, 30);
  // FLFTOL was not touched before the save, so its earlier value is the table's default.
  EXPECT_EQ(tpo->FLFTOL, PARMTABLE[2].rdef);
  EXPECT_EQ(tpo->BLK.MEMFREE, free_before);
}

TEST_F(RequestSettingsTest, RowSyntaxModelsKeepTheirChanges) {
  tpo->ROWSYNTAX = 1;
  saveRequestSettings(engine.work, tpo);
  tpo->TIMLIM = 5;
  restoreRequestSettings(engine.work, tpo);
  EXPECT_EQ(tpo->TIMLIM, 5);
}

TEST_F(RequestSettingsTest, CustomSettingsComeBackAsTheyWere) {
  store(5, 1);
  store(9, 2);
  saveRequestSettings(engine.work, tpo);
  // The list shrinks from {5, 9} to {7}, so the restore has to rebuild both entries, including
  // value 2 for id 9.
  APICLEAR(tpo);
  store(7, 3);
  restoreRequestSettings(engine.work, tpo);
  EXPECT_EQ(identifiers(), (std::vector<int32_t>{5, 9}));
  EXPECT_EQ(apiSettingAt(engine.work, tpo, 2).value, 2.0);
}

TEST_F(RequestSettingsTest, SettingsAddedToAnEmptyListAreDropped) {
  const int64_t free_before = tpo->BLK.MEMFREE;
  saveRequestSettings(engine.work, tpo);
  store(7, 3);
  restoreRequestSettings(engine.work, tpo);
  EXPECT_EQ(tpo->APICOUNT, 0);
  EXPECT_EQ(tpo->APIBLK, 0);
  EXPECT_EQ(tpo->BLK.MEMFREE, free_before);
}

// Without memory for the copies nothing is protected, but nothing is lost either: the list stays
// as the request left it.
TEST_F(RequestSettingsTest, WithoutMemoryTheRequestsChangesStay) {
  store(5, 1);
  int32_t filler = 0;
  // Setting 5 is stored first because this block then takes all but 2 units of the free memory,
  // leaving no room for the copies.
  ASSERT_EQ(
      setBlock(engine.work, tpo, kTypeInt, static_cast<int32_t>(tpo->BLK.MEMFREE - 2), &filler),
      kBlkGranted);
  saveRequestSettings(engine.work, tpo);
  EXPECT_EQ(tpo->REQPARMBLK[1], 0);
  // The count is -1, not 0, since restoring an empty list would drop setting 5.
  EXPECT_EQ(tpo->REQAPICNT, -1);
  tpo->TIMLIM = 5;
  const double value = 4.0;
  const int32_t id = 5;
  const int32_t type = kApiInteger;
  int32_t status = 0;
  APISTORE(engine.work, tpo, &id, &type, &value, &status);  // replaces in place
  restoreRequestSettings(engine.work, tpo);
  EXPECT_EQ(tpo->TIMLIM, 5);
  EXPECT_EQ(identifiers(), (std::vector<int32_t>{5}));
  EXPECT_EQ(apiSettingAt(engine.work, tpo, 1).value, 4.0);
}

}  // namespace
