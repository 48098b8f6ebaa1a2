// Writes that fail: a full disk or a failing device while a names file,
// a companion file or a form file is written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/companion.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/workspace.h"
#include "platform/faulty_files.h"
#include "tests/forms/forms_fixture.h"

using forms::workspace;

namespace {

class FaultTest : public forms_test::FormsTest {
 protected:
  void TearDown() override {
    platform::set_files(nullptr);
    FormsTest::TearDown();
  }
  platform::PosixFiles real;
  platform::FaultyFiles faulty{real};
};

TEST_F(FaultTest, SideFilesReportTheDiskFullOrTheWriteError) {
  struct Case {
    int sys_errno;
    int result;
    const char* fdb_message;
    const char* dbr_message;
  };
  const Case cases[] = {
      {ENOSPC, -1, "Insufficient disk space for .fdb file", "Insufficient disk space for .dbr file"},
      {EIO, -8, "Error writing to .fdb file", "Error writing to .dbr file"},
  };
  for (const Case& c : cases) {
    platform::set_files(&faulty);
    faulty.clear();
    faulty.fail(platform::FileOp::write, 1, c.sys_errno);
    answers.screens.clear();
    EXPECT_EQ(forms::fdb_write(path("x"), {"A"}), c.result);
    EXPECT_TRUE(answers.shown(c.fdb_message));
    EXPECT_EQ(workspace.fdb_handle, -1);
    faulty.clear();
    faulty.fail(platform::FileOp::write, 1, c.sys_errno);
    EXPECT_EQ(database::write_companion(0, {}, {}, {}, path("x")), c.result);
    EXPECT_TRUE(answers.shown(c.dbr_message));
    EXPECT_EQ(workspace.dbr_handle, -1);
  }
}

TEST_F(FaultTest, ASideFileWhoseCloseFailsIsAFailure) {
  // A close that reports an error (NFS writes back at close) is a write
  // that may not have reached the file, and is said to be one.
  platform::set_files(&faulty);
  faulty.clear();
  faulty.fail(platform::FileOp::close, 1, EIO);
  EXPECT_NE(forms::fdb_write(path("y"), {"NAME"}), 0);
  platform::set_files(nullptr);
  EXPECT_TRUE(answers.shown("Error writing to .fdb file"));
}

TEST_F(FaultTest, ANamesOrCompanionFileThatCannotBeWrittenKeepsWhatItHeld) {
  ASSERT_EQ(forms::fdb_write(path("x"), {"NAME", "CITY"}), 0);
  ASSERT_EQ(database::write_companion(0, {"x_name.ndx", "x_city.ndx"}, {}, {}, path("x")), 0);
  const auto fdb_before = forms_test::file_bytes(path("x.fdb"));
  const auto dbr_before = forms_test::file_bytes(path("x.dbr"));
  // The disk fills while the new image goes out: the first write of each
  // file fails, or the second (the new image came out short).
  for (int nth : {1, 2}) {
    SCOPED_TRACE(nth);
    platform::set_files(&faulty);
    faulty.clear();
    if (nth == 1)
      faulty.fail(platform::FileOp::write, 1, ENOSPC);
    else
      faulty.short_transfer(platform::FileOp::write, 1, 5);
    EXPECT_NE(forms::fdb_write(path("x"), {"NAME", "CITY", "A_LONGER_NAME_LIST", "THAN_BEFORE"}), 0);
    faulty.clear();
    if (nth == 1)
      faulty.fail(platform::FileOp::write, 1, ENOSPC);
    else
      faulty.short_transfer(platform::FileOp::write, 1, 5);
    EXPECT_NE(database::write_companion(0, {"a.ndx", "b.ndx", "c.ndx"}, {}, {}, path("x")), 0);
    platform::set_files(nullptr);
    EXPECT_EQ(forms_test::file_bytes(path("x.fdb")), fdb_before);
    EXPECT_EQ(forms_test::file_bytes(path("x.dbr")), dbr_before);
  }
  std::vector<std::string> names;
  ASSERT_EQ(forms::fdb_read(path("x"), names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"NAME", "CITY"}));
  std::vector<std::string> indexes;
  ASSERT_EQ(database::read_index_list(path("x"), &indexes), 0);
  EXPECT_EQ(indexes, (std::vector<std::string>{"x_name.ndx", "x_city.ndx"}));
}

TEST_F(FaultTest, AFormThatCannotBeWrittenIsNotLeftHalfWritten) {
  set_form({"keep"}, 8);
  ASSERT_EQ(forms::form_save(path("f"), true), 0);
  platform::set_files(&faulty);
  faulty.fail(platform::FileOp::write, 1, ENOSPC);
  set_form({"lost"}, 8);
  EXPECT_EQ(forms::form_save(path("f"), true), 1);
  EXPECT_TRUE(answers.shown("Error writing to " + path("f.frm") + "."));
  EXPECT_TRUE(answers.shown("Correct the problem and try again."));
  // The form on file is the one saved before.
  platform::set_files(nullptr);
  ASSERT_EQ(forms::form_load(path("f")), forms::LOAD_OK);
  EXPECT_EQ(form_line(0), "keep    ");
  EXPECT_EQ(std::system(("test $(ls '" + dir + "' | wc -l) -eq 1").c_str()), 0);
}

}  // namespace
