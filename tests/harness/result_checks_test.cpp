/*
 * Checks that the OK macros pass on a success and that, on a failure, their message quotes the
 * checked expression and the error text, whether the failure is fatal or not.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "result_checks.h"

namespace {

TEST(ResultChecks, AFailureNamesTheCallAndItsText) {
  EXPECT_NONFATAL_FAILURE(EXPECT_OK(nork::Done(nork::Failure{"Не вдалося записати «звіт — 1.json»"})),
                          "nork::Done(nork::Failure{\"Не вдалося записати «звіт — 1.json»\"}) failed: "
                          "Не вдалося записати «звіт — 1.json»");
  EXPECT_FATAL_FAILURE(ASSERT_OK(nork::Result<QString>(nork::Failure{"Немає файлу"})), "failed: Немає файлу");
  EXPECT_OK(nork::Done());
  ASSERT_OK(nork::Result<QString>(QString("значення")));
}

}  // namespace
