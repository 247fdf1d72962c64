// A needed collaborator: a record that leaves one out, or gives nullptr, does
// not build; one given empty stops the program where it is given rather than
// at its first call.
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "core/need.h"

namespace nork {
namespace {

struct TwoNeeds {
  Need<void()> first;
  Need<int(int)> second;
};

template <typename T>
concept leavesSecondOut = requires {
  T{.first = [] {}};
};

static_assert(!std::is_default_constructible_v<Need<void()>>);
static_assert(!std::is_constructible_v<Need<void()>, std::nullptr_t>);
static_assert(!std::is_default_constructible_v<TwoNeeds>);
static_assert(!leavesSecondOut<TwoNeeds>);

TEST(Need, CallsWhatItWasGivenWithItsArguments) {
  int calls = 0;
  TwoNeeds needs{.first = [&] { ++calls; }, .second = [&](int x) { return 2 * x; }};
  const TwoNeeds copy = needs;
  copy.first();
  needs.first();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(copy.second(21), 42);
}

TEST(NeedDeathTest, AnEmptyFunctionStopsWhereItIsGiven) {
  const std::function<void()> empty;
  EXPECT_DEATH(Need<void()>{empty}, "a needed collaborator was given empty");
}

}  // namespace
}  // namespace nork
