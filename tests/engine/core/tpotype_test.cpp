// The engine state record: its size as hosts see it.
#include "engine/core/tpotype.h"

#include <gtest/gtest.h>

TEST(EngineStateRecord, SizeReportedToHostsIsTheRecordSize) {
  EXPECT_EQ(SIZEOFTPOTYPE(), static_cast<int64_t>(sizeof(TPOTYPE)));
}
