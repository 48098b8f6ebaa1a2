// The shared fixture of the record screens' tests.
#include "tests/records/records_fixture.h"

#include "records/fill_in.h"

namespace records_test {

void RecordsTest::SetUp() {
  DatabaseTest::SetUp();
  records::fill_reset();
}

void RecordsTest::TearDown() {
  records::fill_reset();
  DatabaseTest::TearDown();
}

}  // namespace records_test
