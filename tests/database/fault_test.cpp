// Writes that fail: a full disk or a failing device while a names file,
// a companion file or a form file is written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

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
