// Memo editing through an outside program named memo on PATH: the text
// reaches the memo file in both layouts, an unchanged length is no change,
// every failure gives its message, and the temporary file never stays.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "database/workspace_ops.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/faulty_files.h"
#include "platform/keycodes.h"
#include "records/field_edit.h"
#include "records/fill_in.h"
#include "records/record_store.h"
#include "records/viewer.h"
#include "tests/records/records_fixture.h"

using namespace records_test;
using forms::workspace;
using namespace platform;

namespace {

class MemoTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const char* v : {"VISUAL", "EDITOR"}) {
      const char* s = std::getenv(v);
      saved_env_.emplace_back(v, s ? s : "");
      unsetenv(v);
    }
    bin_ = path("bin");
    ::mkdir(bin_.c_str(), 0755);
    setenv("PATH", (bin_ + ":" + old_path_).c_str(), 1);
    work_ = path("work");
    ::mkdir(work_.c_str(), 0755);
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    old_cwd_ = here;
    ASSERT_EQ(::chdir(work_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(::chdir(old_cwd_.c_str()), 0);
    setenv("PATH", old_path_.c_str(), 1);
    for (const auto& [name, value] : saved_env_)
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    engine::memo_set_type(engine::MEMO_TYPE_III);
    RecordsTest::TearDown();
  }
  // A program of that name in the test's PATH directory.
  void program(const std::string& name, const std::string& script) {
    const std::string p = bin_ + "/" + name;
    std::ofstream(p) << "#!/bin/sh\n" << script << "\n";
    ::chmod(p.c_str(), 0755);
  }
  void open_notes(int layout) {
    engine::memo_set_type(layout);
    open_with_form("notes", {forms_test::field("NAME", 'C', 10), forms_test::field("NOTE", 'M', 10)},
                   {"Name~          ~", "Note~                    ~"}, 40, {"NAME", "NOTE"});
  }
  // The notes database made again from nothing in the layout, whatever
  // was open before.
  void open_new_notes(int layout) {
    engine::table_close_all();
    forms::workspace_reset();
    std::remove(path("notes.dbt").c_str());
    std::remove(path("notes.dbf").c_str());
    open_notes(layout);
  }
  // Temporary memo files left in the working directory.
  int leftovers() const {
    int n = 0;
    DIR* d = ::opendir(work_.c_str());
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name).rfind("mm", 0) == 0) ++n;
    ::closedir(d);
    return n;
  }
  std::string memo_of(int32_t recno) {
    engine::table_select(workspace.db_handle);
    char text[engine::MEMO_TEXT_MAX + 1] = {};
    const int n = engine::memo_read(1, workspace.db_handle, sizeof text, text, recno);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
  }
  // The memo field made current with its text, and F9.
  void edit_note(const std::string& text) {
    forms::FormField& f = workspace.form_fields[1];
    std::memset(f.value, ' ', forms::MEMO_VALUE_SIZE);
    std::memcpy(f.value, text.data(), text.size());
    records::fill.remembered_field = 1;
    // A blank dismisses a message (or beeps in the memo's cells).
    answers.answer({KB_F9, ' ', KB_ESC, 'Y'});
    records::fill_in_record();
    answers.script.clear();
  }
  std::string note_value() const {
    std::string s(workspace.form_fields[1].value, forms::MEMO_VALUE_SIZE);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  std::string bin_, work_, old_cwd_, old_path_;
  std::vector<std::pair<std::string, std::string>> saved_env_;
};

TEST_F(MemoTest, EditedTextIsStoredInBothMemoLayouts) {
  program("memo", "printf 'Written by the editor' > \"$1\"");
  for (int layout : {engine::MEMO_TYPE_III, engine::MEMO_TYPE_IV}) {
    SCOPED_TRACE(layout);
    open_new_notes(layout);
    answers.answer({'A', 'd', 'a', KB_TAB, KB_F9, KB_F10, 'E'});
    records::revise_add();
    EXPECT_EQ(memo_of(1), "Written by the editor");
    EXPECT_EQ(engine::table_handle(workspace.db_handle)->memo_layout, layout);
    EXPECT_EQ(leftovers(), 0);
  }
}

TEST_F(MemoTest, AMemoLongerThanTheFormShowsKeepsItsTextWhenItsRecordIsRevised) {
  std::string long_text;
  for (int i = 0; static_cast<int>(long_text.size()) < 6000; ++i) long_text += "line " + std::to_string(i) + "\r\n";
  auto whole_memo = [] {
    std::vector<char> text(engine::MEMO_MAX_LENGTH + 1);
    engine::table_select(workspace.db_handle);
    const int n = engine::memo_read(1, workspace.db_handle, static_cast<int>(text.size()), text.data(), 1);
    return n > 0 ? std::string(text.data(), static_cast<size_t>(n)) : std::string();
  };
  for (int layout : {engine::MEMO_TYPE_III, engine::MEMO_TYPE_IV}) {
    SCOPED_TRACE(layout);
    open_new_notes(layout);
    engine::record_blank();
    engine::field_put_text(0, "Ada");
    ASSERT_EQ(engine::table_write(0), 0);
    ASSERT_EQ(engine::memo_write(1, workspace.db_handle, static_cast<int>(long_text.size()), long_text.data(), 1),
              static_cast<int>(long_text.size()));
    ASSERT_EQ(engine::table_go(1), 0);
    forms::fields_to_form();
    ASSERT_EQ(note_value(), long_text.substr(0, forms::MEMO_VALUE_SIZE));

    // Another field is revised: the memo stays whole.
    engine::field_put_text(0, "Bob");
    ASSERT_EQ(records::save_record_with_memos(1), 0);
    EXPECT_EQ(whole_memo(), long_text);
    EXPECT_EQ(std::string(engine::field_ptr(0), 3), "Bob");
    ASSERT_EQ(engine::table_go(1), 0);
    EXPECT_EQ(std::string(engine::field_ptr(0), 3), "Bob");

    // The shown text itself is revised: what the form holds is stored,
    // and the rest of the memo stays after it.
    forms::fields_to_form();
    workspace.form_fields[1].value[0] = 'X';
    ASSERT_EQ(records::save_record_with_memos(1), 0);
    EXPECT_EQ(whole_memo(), "X" + long_text.substr(1));
  }
}

TEST_F(MemoTest, AnEditedTextLongerThanAMemoHoldsIsCutWithAMessage) {
  program("memo", "i=0; while [ $i -lt 700 ]; do printf 'ten chars.'; i=$((i+1)); done > \"$1\"");
  open_notes(engine::MEMO_TYPE_III);
  edit_note("short");
  std::string first;
  while (static_cast<int>(first.size()) < forms::MEMO_VALUE_SIZE) first += "ten chars.";
  EXPECT_EQ(note_value(), first.substr(0, forms::MEMO_VALUE_SIZE));
  EXPECT_TRUE(answers.shown("only the first 5120 are kept"));
  EXPECT_EQ(leftovers(), 0);
}

TEST_F(MemoTest, AMemoThatCannotBeReadIsNotReplacedByNothing) {
  open_notes(engine::MEMO_TYPE_IV);
  engine::record_blank();
  engine::field_put_text(0, "Ada");
  ASSERT_EQ(engine::table_write(0), 0);
  const std::string text = "a memo whose length field says more than this program reads";
  ASSERT_EQ(engine::memo_write(1, workspace.db_handle, static_cast<int>(text.size()), text.data(), 1),
            static_cast<int>(text.size()));
  database::close_all();
  // Another program's memo of 40000 bytes, as its length field tells.
  auto dbt = forms_test::file_bytes(path("notes.dbt"));
  const std::string all(dbt.begin(), dbt.end());
  const size_t at = all.find(text);
  ASSERT_NE(at, std::string::npos);
  ASSERT_GE(at, 8u);
  dbt[at - 4] = 0x40, dbt[at - 3] = 0x9C, dbt[at - 2] = 0, dbt[at - 1] = 0;
  forms_test::write_file(path("notes.dbt"), dbt);
  ASSERT_EQ(database::open_database(path("notes")), 0) << rec.last_error();
  ASSERT_EQ(engine::table_go(1), 0);
  const std::string reference(engine::field_ptr(1), 10);
  forms::fields_to_form();
  EXPECT_EQ(note_value(), "");
  engine::field_put_text(0, "Bob");
  ASSERT_EQ(records::save_record_with_memos(1), 0);
  ASSERT_EQ(engine::table_go(1), 0);
  EXPECT_EQ(std::string(engine::field_ptr(0), 3), "Bob");
  EXPECT_EQ(std::string(engine::field_ptr(1), 10), reference);
  EXPECT_EQ(forms_test::file_bytes(path("notes.dbt")), dbt);
}

TEST_F(MemoTest, TheEditorGetsTheTextAndOnlyAChangedTextIsAChange) {
  open_notes(engine::MEMO_TYPE_IV);
  // An editor that leaves the text as it was changes nothing.
  program("memo", "true");
  edit_note("as it was");
  EXPECT_EQ(note_value(), "as it was");
  EXPECT_FALSE(answers.shown("The form was modified."));
  // The editor sees the text up to its last non-blank character; a text
  // changed without changing its length is a change.
  program("memo", "tr a-z A-Z < \"$1\" > \"$1.t\" && mv \"$1.t\" \"$1\"");
  answers.screens.clear();
  edit_note("same length");
  EXPECT_EQ(note_value(), "SAME LENGTH");
  EXPECT_TRUE(answers.shown("The form was modified.  Discard changes"));
  program("memo", "printf 'longer text now' > \"$1\"");
  answers.screens.clear();
  edit_note("short");
  EXPECT_EQ(note_value(), "longer text now");
  EXPECT_TRUE(answers.shown("The form was modified.  Discard changes"));
  EXPECT_EQ(leftovers(), 0);
}

TEST_F(MemoTest, EveryFailureGivesItsMessageAndKeepsTheMemo) {
  open_notes(engine::MEMO_TYPE_IV);
  struct Case {
    const char* script;  // nullptr: no editor at all
    const char* message;
    const char* note;    // the memo afterwards
  };
  const Case cases[] = {
      {"rm -f \"$1\"", "Can't find temporary memo file", "kept"},
      {"rm -f \"$1\"; mkdir \"$1\"", "Error reading from temporary memo file", ""},
      {nullptr, "Unable to find the 'no-such-editor' program", "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    answers.screens.clear();
    ::unlink((bin_ + "/memo").c_str());
    unsetenv("VISUAL");
    if (c.script)
      program("memo", c.script);
    else
      setenv("VISUAL", "no-such-editor", 1);
    edit_note("kept");
    EXPECT_TRUE(answers.shown(c.message));
    EXPECT_EQ(note_value(), c.note);
    EXPECT_EQ(leftovers(), 0);
  }
}

TEST_F(MemoTest, TemporaryFileThatCannotBeMadeOrWritten) {
  open_notes(engine::MEMO_TYPE_IV);
  program("memo", "printf 'never' > \"$1\"");
  // A working directory that is gone: the file cannot be created.
  const std::string gone = path("gone");
  ::mkdir(gone.c_str(), 0755);
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  ::rmdir(gone.c_str());
  edit_note("kept");
  EXPECT_TRUE(answers.shown("Can't create temporary memo file"));
  EXPECT_EQ(note_value(), "kept");
  ASSERT_EQ(::chdir(work_.c_str()), 0);

  // A file size limit of one byte: the text cannot be written out.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit tiny = old;
  tiny.rlim_cur = 1;
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  answers.screens.clear();
  edit_note("kept text");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(answers.shown("Error writing to temporary memo file"));
  EXPECT_EQ(note_value(), "kept text");
  EXPECT_EQ(leftovers(), 0);
}

TEST_F(MemoTest, WithoutAMemoProgramTheUsersEditorIsUsed) {
  struct Case {
    const char* visual;
    const char* editor;
    std::string program;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"", "", "vi", {}},
      {"", "nano -w", "nano", {"-w"}},
      {"emacs  -nw", "nano", "emacs", {"-nw"}},
  };
  for (const Case& c : cases) {
    for (const auto& [name, value] : {std::pair{"VISUAL", c.visual}, std::pair{"EDITOR", c.editor}})
      if (*value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    std::string p;
    std::vector<std::string> args;
    records::memo_editor_command(&p, &args);
    EXPECT_EQ(p, c.program);
    EXPECT_EQ(args, c.arguments);
  }
  // A program named memo comes first.
  setenv("VISUAL", "emacs", 1);
  program("memo", "true");
  std::string p;
  std::vector<std::string> args;
  records::memo_editor_command(&p, &args);
  EXPECT_EQ(p, "memo");

  // The fallback really edits: an editor of the user's setting.
  ::unlink((bin_ + "/memo").c_str());
  program("my-editor", "printf 'from my editor' > \"$1\"");
  setenv("VISUAL", "my-editor", 1);
  open_notes(engine::MEMO_TYPE_IV);
  edit_note("old");
  EXPECT_EQ(note_value(), "from my editor");
}

}  // namespace

namespace {

// The hand-off to the memo editor goes through the files layer, so a file
// call that fails there shows its message as a failing disk would, and the
// temporary file still goes.
TEST_F(MemoTest, FaultsOfTheFilesLayerReachTheHandOff) {
  open_notes(engine::MEMO_TYPE_IV);
  program("memo", "printf 'edited' > \"$1\"");
  struct Case {
    FileOp op;
    const char* message;
    const char* value;  // what the field holds afterwards
  };
  const Case cases[] = {
      {FileOp::open, "Can't create temporary memo file", "kept"},
      {FileOp::write, "Error writing to temporary memo file", "kept"},
      {FileOp::read, "Error reading from temporary memo file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FaultyFiles faulty(files());
    Files* previous = set_files(&faulty);
    faulty.fail(c.op, 1, EACCES);
    answers.screens.clear();
    edit_note("kept");
    set_files(previous);
    EXPECT_TRUE(answers.shown(c.message));
    EXPECT_EQ(note_value(), c.value);
    EXPECT_EQ(leftovers(), 0);
  }
}

}  // namespace
