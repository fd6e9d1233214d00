// The timer pool on the virtual clock: which passes fire which items,
// interval rules, call counts, changes made from inside a handler, a
// raising handler and a handler that handles messages.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "plat/forms/exceptions.h"
#include "plat/forms/forms.h"
#include "toolkit_fixture.h"
#include "zlk/timer_pool.h"

namespace zlk {
namespace {

using plat::test::AdvanceTime;

constexpr uint16_t kMin = 50;

class TimerPoolTest : public test::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    pool_ = std::make_unique<TZLKTimerPool>(nullptr, kMin);
  }
  void TearDown() override {
    pool_.reset();
    ToolkitTest::TearDown();
  }
  // Advances one tick at a time so each pass is seen on its own.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      ++pass_;
      AdvanceTime(kMin);
    }
  }
  // A handler that notes the pass on which `name` fired.
  plat::TNotifyEvent Note(const std::string& name) {
    return [this, name](plat::TObject*) { fired_[name].push_back(pass_); };
  }

  std::unique_ptr<TZLKTimerPool> pool_;
  int pass_ = 0;
  std::map<std::string, std::vector<int>> fired_;
};

TEST_F(TimerPoolTest, IntervalsMustBeMultiplesOfMinInterval) {
  struct Case {
    uint16_t interval;
    bool is_accepted;
  };
  const Case kCases[] = {{25, false}, {75, false}, {0, false}, {50, true}, {100, true}, {500, true}};
  uint16_t ident = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.interval);
    if (c.is_accepted) {
      EXPECT_GE(pool_->AddTimer(ident, c.interval, nullptr), 0);
      EXPECT_EQ(pool_->GetTimer(ident)->Interval(), c.interval);
      EXPECT_EQ(pool_->GetTimer(ident)->Ticks(), c.interval / kMin);
    } else {
      try {
        pool_->AddTimer(ident, c.interval, nullptr);
        ADD_FAILURE() << "accepted";
      } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), "Interval not compatible with MinInterval property!");
      }
      EXPECT_EQ(pool_->GetTimer(ident), nullptr);
    }
    ++ident;
  }
  // A second item under an identifier in use: the list-index text, unformatted.
  try {
    pool_->AddTimer(4, 100, nullptr);
    ADD_FAILURE() << "duplicate accepted";
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.Message(), plat::LoadStr(plat::SListIndexError));
  }
  EXPECT_EQ(pool_->GetCount(), 3);
}

TEST_F(TimerPoolTest, ItemsFireOnTheirPassesAndAnAddRestartsThePhases) {
  pool_->AddTimer(1, 50, Note("50"));
  pool_->AddTimer(2, 150, Note("150"));
  pool_->AddTimer(3, 500, Note("500"));
  EXPECT_TRUE(pool_->Active());
  Ticks(20);
  std::vector<int> every;
  for (int p = 1; p <= 20; ++p) every.push_back(p);
  EXPECT_EQ(fired_["50"], every);
  EXPECT_EQ(fired_["150"], (std::vector<int>{3, 6, 9, 12, 15, 18}));
  EXPECT_EQ(fired_["500"], (std::vector<int>{10, 20}));

  // Two ticks into a new round an add restarts every phase: the 150 ms item
  // next fires three ticks after the add, not on the old schedule.
  fired_.clear();
  Ticks(2);  // passes 21 and 22 of the old phase (21 fires the 150 ms item)
  pool_->AddTimer(4, 100, Note("100"));
  const int added_at = pass_;
  Ticks(6);
  EXPECT_EQ(fired_["150"], (std::vector<int>{21, added_at + 3, added_at + 6}));
  EXPECT_EQ(fired_["100"], (std::vector<int>{added_at + 2, added_at + 4, added_at + 6}));
}

TEST_F(TimerPoolTest, CallCountEndsTheItemAndBlocksReenabling) {
  pool_->AddTimerExt(1, 50, 3, true, Note("x"));
  Ticks(6);
  EXPECT_EQ(fired_["x"], (std::vector<int>{1, 2, 3}));
  TZLKTimerItem* item = pool_->GetTimer(1);
  EXPECT_FALSE(item->Enabled());
  EXPECT_EQ(item->CallCount(), 0);
  item->SetEnabled(true);
  EXPECT_FALSE(item->Enabled());
  // A new call count lets it run again.
  item->SetCallCount(-1);
  item->SetEnabled(true);
  EXPECT_TRUE(item->Enabled());
  Ticks(1);
  EXPECT_EQ(fired_["x"].size(), 4u);
}

TEST_F(TimerPoolTest, PoolEventServesItemsWithoutHandlers) {
  std::vector<std::pair<uint16_t, int32_t>> calls;
  pool_->OnTimer = [&](plat::TObject* sender, uint16_t ident, int32_t counter) {
    EXPECT_EQ(sender, pool_.get());
    calls.emplace_back(ident, counter);
  };
  pool_->AddTimerExt(7, 100, 2, true, nullptr);
  Ticks(6);
  // The last firing still reports its count although it ended the item.
  EXPECT_EQ(calls, (std::vector<std::pair<uint16_t, int32_t>>{{7, 1}, {7, 2}}));
}

TEST_F(TimerPoolTest, HandlersMayChangeThePoolWhileItFires) {
  // Items fire in order a, b, c, d, e. a removes itself, b removes c, d adds
  // f and then clears nothing; e is untouched and must keep firing.
  pool_->AddTimer(1, 50, [&](plat::TObject*) {
    fired_["a"].push_back(pass_);
    pool_->RemoveTimer(1);
  });
  pool_->AddTimer(2, 50, [&](plat::TObject*) {
    fired_["b"].push_back(pass_);
    pool_->RemoveTimer(3);
  });
  pool_->AddTimer(3, 50, Note("c"));
  pool_->AddTimer(4, 50, [&](plat::TObject*) {
    fired_["d"].push_back(pass_);
    if (pool_->GetTimer(6) == nullptr) pool_->AddTimer(6, 50, Note("f"));
  });
  pool_->AddTimer(5, 50, Note("e"));
  Ticks(3);
  EXPECT_EQ(fired_["a"], (std::vector<int>{1}));
  EXPECT_EQ(fired_["b"], (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(fired_["c"].empty());
  EXPECT_EQ(fired_["d"], (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(fired_["e"], (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(fired_["f"], (std::vector<int>{2, 3}));  // added during pass 1, fires from the next pass
  EXPECT_EQ(pool_->GetCount(), 4);

  // A handler that clears the whole pool stops it.
  pool_->AddTimer(9, 50, [&](plat::TObject*) { pool_->ClearTimers(); });
  fired_.clear();
  Ticks(2);
  EXPECT_EQ(pool_->GetCount(), 0);
  EXPECT_FALSE(pool_->Active());
  EXPECT_LE(fired_["e"].size(), 1u);
}

TEST_F(TimerPoolTest, RaisingHandlerReachesTheApplicationAndTheNextTickFires) {
  std::vector<plat::TObject*> senders;
  plat::Application->OnException = [&](plat::TObject* sender, const std::exception& e) {
    senders.push_back(sender);
    EXPECT_STREQ(e.what(), "boom");
  };
  int calls = 0;
  pool_->AddTimer(1, 50, [&](plat::TObject*) {
    ++calls;
    throw plat::Exception("boom");
  });
  Ticks(2);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(senders, (std::vector<plat::TObject*>{pool_.get(), pool_.get()}));
  plat::Application->OnException = nullptr;
}

TEST_F(TimerPoolTest, HandlerThatHandlesMessagesStartsNoNestedPass) {
  int depth = 0;
  int max_depth = 0;
  int calls = 0;
  pool_->AddTimer(1, 50, [&](plat::TObject*) {
    ++calls;
    max_depth = std::max(max_depth, ++depth);
    // Ticks fall due while the handler runs; they must not enter the pool.
    plat::test::GuiClock().Advance(3 * kMin);
    plat::Application->ProcessMessages();
    --depth;
  });
  Ticks(2);
  EXPECT_EQ(max_depth, 1);
  EXPECT_GE(calls, 2);
}

TEST_F(TimerPoolTest, RemovingTheLastItemStopsTheWindowTimer) {
  pool_->AddTimer(1, 100, Note("x"));
  pool_->AddTimer(2, 100, Note("y"));
  pool_->RemoveTimer(1);
  EXPECT_TRUE(pool_->Active());
  pool_->RemoveTimer(99);  // unknown: nothing
  EXPECT_EQ(pool_->GetCount(), 1);
  pool_->RemoveTimer(2);
  EXPECT_FALSE(pool_->Active());
  Ticks(4);
  EXPECT_TRUE(fired_.empty());
}

TEST_F(TimerPoolTest, MinIntervalChangesOnlyWhileLoading) {
  pool_->SetMinInterval(200);
  EXPECT_EQ(pool_->MinInterval(), kMin);
  pool_->BeginLoading();
  pool_->SetMinInterval(200);
  pool_->EndLoading();
  EXPECT_EQ(pool_->MinInterval(), 200);
  EXPECT_EQ(TZLKTimerPool(nullptr).MinInterval(), 1000);
}

TEST_F(TimerPoolTest, ItemNeedsOwnerAndList) {
  TZLKTimerItem::TList list;
  try {
    TZLKTimerItem item(nullptr, 1, &list);
    ADD_FAILURE() << "made without owner";
  } catch (const plat::EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "TZLKTimerItem: Invalid Owner or List");
  }
  EXPECT_THROW(TZLKTimerItem(pool_.get(), 1, nullptr), plat::EInvalidOperation);
}

TEST_F(TimerPoolTest, ItemIntervalRules) {
  pool_->AddTimer(1, 100, nullptr);
  TZLKTimerItem* item = pool_->GetTimer(1);
  item->SetInterval(120);  // not a multiple: ignored
  EXPECT_EQ(item->Interval(), 100);
  item->SetInterval(0);  // becomes MinInterval
  EXPECT_EQ(item->Interval(), kMin);
  EXPECT_EQ(item->Ticks(), 1);
  item->SetCallCount(-7);
  EXPECT_EQ(item->CallCount(), -1);
  item->SetCallCount(0);
  EXPECT_FALSE(item->Enabled());
  EXPECT_EQ(pool_->GetActiveTimers(), 0);
}

}  // namespace
}  // namespace zlk
