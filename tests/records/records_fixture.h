// The record screens' tests: a database opened with its form (the database
// tests' fixture), and the fill-in screen's state back to its start.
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

class RecordsTest : public database_test::DatabaseTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The standard test database "shop" open with its form.
class ShopTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    open_shop();
  }
};

}  // namespace records_test
