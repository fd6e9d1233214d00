// Change notification of the toolkit's two base classes: which sequences of
// Change, BeginUpdate and EndUpdate fire OnChange, and how a change travels
// from a sub-object to its owner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zlk/custom_component.h"
#include "zlk/object.h"

namespace zlk {
namespace {

// Both bases share the rule; the component needs an owner argument.
template <class T>
T* Make() {
  if constexpr (std::is_same_v<T, TZLKObject>) {
    return new T();
  } else {
    return new T(nullptr);
  }
}

template <class T>
class ChangeRule : public ::testing::Test {};
using Bases = ::testing::Types<TZLKObject, TZLKCustomComponent>;
TYPED_TEST_SUITE(ChangeRule, Bases);

enum class Step { kChange, kBegin, kEndSilent, kEndNotify };

struct Sequence {
  const char* name;
  bool with_handler;
  std::vector<Step> steps;
  int expected_fires;
};

TYPED_TEST(ChangeRule, SequencesFireAsTheFlagSays) {
  const Sequence kSequences[] = {
      {"no handler", false, {Step::kChange}, 0},
      {"brackets do not nest", true, {Step::kBegin, Step::kBegin, Step::kEndSilent, Step::kChange}, 1},
      {"end without begin notifies once", true, {Step::kEndNotify}, 1},
      {"three changes in a bracket", true,
       {Step::kBegin, Step::kChange, Step::kChange, Step::kChange, Step::kEndNotify}, 1},
      {"silent end", true, {Step::kBegin, Step::kChange, Step::kEndSilent}, 0},
  };
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.name);
    std::unique_ptr<TypeParam> object(Make<TypeParam>());
    int fires = 0;
    plat::TObject* sender = nullptr;
    if (sequence.with_handler) {
      object->OnChange = [&](plat::TObject* s) {
        ++fires;
        sender = s;
      };
    }
    for (Step step : sequence.steps) {
      switch (step) {
        case Step::kChange: object->Change(); break;
        case Step::kBegin: object->BeginUpdate(); break;
        case Step::kEndSilent: object->EndUpdate(false); break;
        case Step::kEndNotify: object->EndUpdate(true); break;
      }
    }
    EXPECT_EQ(fires, sequence.expected_fires);
    EXPECT_FALSE(object->IsUpdating());
    if (fires > 0) {
      EXPECT_EQ(sender, object.get());
    }
  }
}

// A descendant's own Change is what GetChange and EndUpdate(true) reach.
template <class Base>
class Counting : public Base {
 public:
  using Base::Base;
  void Change() override {
    ++own_changes;
    Base::Change();
  }
  int own_changes = 0;
};

TYPED_TEST(ChangeRule, DescendantChangeIsReachedThroughTheOverridableSlot) {
  std::unique_ptr<Counting<TypeParam>> object;
  if constexpr (std::is_same_v<TypeParam, TZLKObject>) {
    object = std::make_unique<Counting<TypeParam>>();
  } else {
    object = std::make_unique<Counting<TypeParam>>(nullptr);
  }
  TypeParam& base = *object;
  base.GetChange(nullptr);
  base.EndUpdate(true);
  base.EndUpdate(false);
  EXPECT_EQ(object->own_changes, 2);
}

TYPED_TEST(ChangeRule, SubObjectChangeTravelsUpWithTheOwnerAsSender) {
  std::unique_ptr<TypeParam> owner(Make<TypeParam>());
  TZLKObject part;
  part.OnChange = owner->ChangeHandler();
  std::vector<plat::TObject*> senders;
  owner->OnChange = [&](plat::TObject* s) { senders.push_back(s); };
  part.Change();
  owner->BeginUpdate();
  part.Change();  // swallowed by the owner's bracket
  owner->EndUpdate(false);
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], owner.get());
}

TEST(ZLKObject, BaseSummaryIsEmpty) { EXPECT_EQ(TZLKObject().GetSetStr(), ""); }

}  // namespace
}  // namespace zlk
