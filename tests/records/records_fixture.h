// The record screens' tests: a database opened with its form, as the
// database tests' fixture opens it.
#pragma once

#include "tests/database/database_fixture.h"

namespace records_test {

using database_test::S_CODE;
using database_test::S_LONG;
using database_test::S_NAME;
using database_test::S_NOTE;
using database_test::S_OK;
using database_test::S_QTY;
using database_test::S_SHORT;
using database_test::S_WHEN;

using RecordsTest = database_test::DatabaseTest;

// The standard test database "shop" open with its form.
class ShopTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    open_shop();
  }
};

}  // namespace records_test
