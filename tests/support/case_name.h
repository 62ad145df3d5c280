#ifndef QEL_TESTS_SUPPORT_CASE_NAME_H_
#define QEL_TESTS_SUPPORT_CASE_NAME_H_

#include <gtest/gtest.h>

#include <string>

namespace qel::testing {

// Names a table-driven test after its row's `name`.
struct CaseName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_CASE_NAME_H_
