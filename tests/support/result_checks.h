#pragma once

// Checks of a Result that print its failure text when they fail:
//   ASSERT_OK(m->saveItems(t, items));
//   EXPECT_OK(setAutostart(false, program)) << "already off";

#include <gtest/gtest.h>

#include "core/result.h"

namespace nork::test {

template <typename T>
::testing::AssertionResult resultIsOk(const char* expression, const Result<T>& result) {
  if (result.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << expression << " failed: " << result.error().toStdString();
}

}  // namespace nork::test

#define EXPECT_OK(result) EXPECT_PRED_FORMAT1(::nork::test::resultIsOk, result)
#define ASSERT_OK(result) ASSERT_PRED_FORMAT1(::nork::test::resultIsOk, result)
