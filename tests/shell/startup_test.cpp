// The start-up checks with the system's facts injected, and what start-up
// sets up and the exit gives back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "config/config_record.h"
#include "engine/table.h"
#include "expr/dates.h"
#include "forms/workspace.h"
#include "platform/critical.h"
#include "platform/keycodes.h"
#include "platform/os.h"
#include "shell/shell.h"
#include "tests/config/settings_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/snapshot_keys.h"
#include "tests/ui/ui_files.h"
#include "ui/keys.h"

using namespace platform;
using testing_support::run_program;
using testing_support::SettingsTest;
using testing_support::SnapshotKeys;
using testing_support::TempDir;

namespace {

// Runs the whole program inside the test on scripted keys, then checks its exit status, the
// screens it showed and the global state it left. SnapshotKeys copies the screen before it hands
// out a key, so a test can look back at a moment of the run after the program has ended. Where a
// test must act or look while the program is running, a small key source wraps the snapshots and
// does its work inside read_key. A run that reaches the menu is left with Esc and Y, and the
// fixture's keys are put back afterwards because the wrappers are locals of the test.
class StartupTest : public SettingsTest {
 protected:
  void TearDown() override {
    // run_with hands over the address of its own parameter. Clearing it here as well covers a run
    // left by an exception, such as the one SnapshotKeys throws when its script is too short.
    set_os_facts(nullptr);
    SettingsTest::TearDown();
  }
  // Runs with the facts; a program that starts is left with Esc and Y.
  int run_with(OsFacts f, std::initializer_list<uint16_t> k) {
    set_os_facts(&f);
    // Assigning a new object drops the shots and the key position of the run before, so before(0)
    // is the first key of this run.
    snaps = SnapshotKeys(k);
    platform::set_keys(&snaps);
    // none.cnf is not created in the scratch directory, so the program starts without a settings
    // file and does not pick up one from the machine.
    const int status = run_program({"/C=" + dir.file("none.cnf")});
    platform::set_keys(&keys);
    set_os_facts(nullptr);
    return status;
  }
  TempDir dir;
  // A member and not a local of run_with, so that the shots and the count of unread keys can still
  // be checked after the run.
  SnapshotKeys snaps;
};

const char* DOS_MESSAGE = "\n Pendrix DataBase requires at least DOS Version 3.10.\n Press any key to continue ... \n";
const char* MEMORY_MESSAGE =
    "\n Not enough free system memory!  Pendrix DataBase requires 640K of"
    "\n RAM, with about 500K available.  Please remove any memory resident"
    "\n software and try again.  Press any key to continue ... \n";

}  // namespace

TEST_F(StartupTest, DosVersionAndFreeMemoryChecks) {
  struct Case {
    OsFacts facts;
    bool starts;
    const char* message;
  };
  // The cases sit on both sides of the limits. 3.9 is refused and 3.10 starts, so the minor number
  // is compared as 9 < 10 and not as a decimal fraction; 2.99 is refused because the major number
  // decides first. For memory, 104 is refused and 105 starts.
  const Case cases[] = {
      {{3, 9, 640, 640}, false, DOS_MESSAGE},   {{2, 99, 640, 640}, false, DOS_MESSAGE},
      {{3, 10, 640, 640}, true, ""},            {{4, 0, 640, 640}, true, ""},
      {{5, 0, 104, 640}, false, MEMORY_MESSAGE}, {{5, 0, 105, 640}, true, ""},
  };
  for (const auto& c : cases) {
    // The display is shared by the cases, and the text is compared whole below, so what an earlier
    // case printed must go first.
    display.clear_plain_output();
    // A refused run reads one key, the answer to its message. A run that starts needs two, Esc and
    // then Y.
    const int status = c.starts ? run_with(c.facts, {KB_ESC, 'Y'}) : run_with(c.facts, {' '});
    const std::string what = std::to_string(c.facts.dos_major) + "." + std::to_string(c.facts.dos_minor) + ", " +
                             std::to_string(c.facts.free_kb) + " KB";
    EXPECT_EQ(status, c.starts ? 0 : 1) << what;
    EXPECT_EQ(display.plain_output(), c.message) << what;
    // Together with the exception for a missing key, this pins the number of keys read: one more
    // would throw, one fewer would leave a key here.
    EXPECT_EQ(snaps.left(), 0u) << what;
    if (!c.starts) {
      // Refused before anything changed: no screen, no handler.
      EXPECT_EQ(SnapshotKeys::text(snaps.before(0), 1, 14, 8), "        ") << what;
      EXPECT_FALSE(raise_critical(CriticalError{}) == CriticalAction::retry);
    }
  }
}

TEST_F(StartupTest, StartUpRecordsThePathsAndTheExitGivesBackTheDirectory) {
  const std::string start = platform::current_dir();
  struct ChdirKeys : platform::KeySource {
    SnapshotKeys* inner;
    std::string elsewhere;
    bool moved = false;
    bool key_waiting() override { return false; }
    // The program asks for a key only once it is up, so the directory changes after start-up has
    // recorded it and before the exit puts it back.
    uint16_t read_key() override {
      // A command that changed the directory while the program ran.
      if (!moved) moved = chdir(elsewhere.c_str()) == 0;
      return inner->read_key();
    }
  } k;
  snaps = SnapshotKeys({KB_ESC, 'Y'});
  k.inner = &snaps;
  k.elsewhere = dir.path();
  platform::set_keys(&k);
  EXPECT_EQ(run_program({"/C=" + dir.file("none.cnf")}), 0);
  platform::set_keys(&keys);
  // Without this the next check would prove nothing: had the directory never changed, it would
  // still equal start.
  EXPECT_TRUE(k.moved);
  EXPECT_EQ(platform::current_dir(), start);
  EXPECT_EQ(config::paths.start_dir, start);
  EXPECT_EQ(config::paths.program_dir, platform::program_dir());
  EXPECT_EQ(std::string(config::active_config.program_dir), platform::program_dir());
  // With no settings file to name one, the database directory is the directory the program was
  // started in.
  EXPECT_EQ(std::string(config::active_config.db_dir), start);
  EXPECT_EQ(ui::keyboard.macro_file_path, platform::program_dir() + "quorl.mac");
  // The critical-error handler of the run is gone again.
  EXPECT_EQ(raise_critical(CriticalError{}), CriticalAction::fail);
}

TEST_F(StartupTest, TheCriticalErrorBoxIsInstalledWhileTheProgramRuns) {
  struct Probe : platform::KeySource {
    SnapshotKeys* inner;
    bool asked = false;
    CriticalAction answer = CriticalAction::fail;
    bool key_waiting() override { return false; }
    uint16_t read_key() override {
      if (!asked) {
        // Set before the error is raised, because the box reads its answer through this same
        // read_key. The inner call then finds asked true and goes straight to the snapshots; in
        // the other order it would raise errors without end.
        asked = true;
        answer = raise_critical(CriticalError{});  // reads the next key: R
      }
      return inner->read_key();
    }
  } k;
  // R goes to the box from the nested call, Esc to the outer call that was waiting for a key, and
  // Y to the question that follows.
  snaps = SnapshotKeys({'R', KB_ESC, 'Y'});
  k.inner = &snaps;
  platform::set_keys(&k);
  EXPECT_EQ(run_program({"/C=" + dir.file("none.cnf")}), 0);
  platform::set_keys(&keys);
  EXPECT_EQ(k.answer, CriticalAction::retry);
  // Shot 0 was taken by the nested call, so it shows the box and not the menu.
  EXPECT_EQ(SnapshotKeys::text(snaps.before(0), 9, 17, 16), " General failure");
}

TEST_F(StartupTest, TablesStillOpenAtTheExitAreClosed) {
  struct OpensATable : platform::KeySource {
    SnapshotKeys* inner;
    std::string path;
    int table = -1;
    bool key_waiting() override { return false; }
    uint16_t read_key() override {
      // The table number doubles as the first-call mark: it stays negative until an open works, so
      // the table is opened once and not again at the second key.
      if (table < 0) {
        engine::FieldDescriptor f;
        std::strcpy(f.name, "NAME");
        f.length = 10;
        engine::table_create(path, &f, 1);
        table = engine::table_open(path);
      }
      return inner->read_key();
    }
  } k;
  snaps = SnapshotKeys({KB_ESC, 'Y'});
  k.inner = &snaps;
  k.path = dir.file("cust.dbf");
  platform::set_keys(&k);
  EXPECT_EQ(run_program({"/C=" + dir.file("none.cnf")}), 0);
  platform::set_keys(&keys);
  // An open that failed would also leave the list empty, so the table must be shown to have been
  // open first.
  EXPECT_GE(k.table, 0);
  // Read before TearDown runs, so an empty list is the work of the program's exit and not of the
  // fixture.
  EXPECT_TRUE(engine::table_list().empty());
}

TEST_F(StartupTest, TheWorkspaceTakesItsDirectoriesAndDatePictureFromTheSettings) {
  struct Probe : platform::KeySource {
    SnapshotKeys* inner;
    bool seen = false;
    std::string db_dir, form_dir, alt_form_dir, picture;
    bool key_waiting() override { return false; }
    // The values are copied at the first key, while the program is up, so the checks do not depend
    // on what the exit does to the workspace.
    uint16_t read_key() override {
      if (!seen) {
        seen = true;
        db_dir = forms::workspace.db_dir;
        form_dir = forms::workspace.form_dir;
        alt_form_dir = forms::workspace.alt_form_dir;
        picture = user_date_format;
      }
      return inner->read_key();
    }
  };
  // Without a settings file: the directory quorl started in, and MM/DD/YY.
  Probe plain;
  snaps = SnapshotKeys({KB_ESC, 'Y'});
  plain.inner = &snaps;
  platform::set_keys(&plain);
  EXPECT_EQ(run_program({"/C=" + dir.file("none.cnf")}), 0);
  EXPECT_EQ(plain.db_dir, config::paths.start_dir);
  EXPECT_EQ(plain.form_dir, config::paths.start_dir);
  EXPECT_EQ(plain.alt_form_dir, config::paths.start_dir);
  EXPECT_EQ(plain.picture, "MM/DD/YY");

  // A settings file names other directories and another date picture.
  config::config_defaults();
  // The first run stored its own directories in active_config. The record is copied after the
  // defaults are back, so the file carries only the changes made below.
  config::ConfigRecord r = config::active_config;
  std::snprintf(r.db_dir, sizeof r.db_dir, "%s", "/srv/data/");
  std::snprintf(r.form_dir, sizeof r.form_dir, "%s", "/srv/forms/");
  std::snprintf(r.date_format, sizeof r.date_format, "%s", "dd.mm.yy");
  std::memset(r.program_dir, 0, sizeof r.program_dir);
  FILE* f = std::fopen(dir.file("my.cnf").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(&r, sizeof r, 1, f), 1u);
  // Closed before the run, since the bytes may still be in the stream's buffer and the program
  // opens the file by its name.
  std::fclose(f);
  // A second probe is needed because seen stays true in the first, which would keep the old
  // values.
  Probe configured;
  snaps = SnapshotKeys({KB_ESC, 'Y'});
  configured.inner = &snaps;
  platform::set_keys(&configured);
  EXPECT_EQ(run_program({"/C=" + dir.file("my.cnf")}), 0);
  platform::set_keys(&keys);
  EXPECT_EQ(configured.db_dir, "/srv/data/");
  EXPECT_EQ(configured.form_dir, "/srv/forms/");
  // The alternative form directory follows form_dir and not db_dir; only now that the two differ
  // can the test tell.
  EXPECT_EQ(configured.alt_form_dir, "/srv/forms/");
  // The picture is written in small letters in the file and reaches the program in capitals.
  EXPECT_EQ(configured.picture, "DD.MM.YY");
  set_user_date_format("");
}

// A start-up macro that plays itself (Shift+F10 holding Shift+F10, and a
// cycle through two other keys) plays once and the menu comes up.
TEST_F(StartupTest, AStartUpMacroThatPlaysItselfLetsTheMenuComeUp) {
  const uint16_t F1 = KB_SHIFT_F1, F2 = KB_SHIFT_F1 + 0x100;
  // The first file holds one macro that names its own key. In the second the start-up macro is not
  // named again: it plays the second macro, which plays the third, which plays the second. A guard
  // against a macro naming only itself would miss that loop.
  for (const auto& file : {std::vector<testing_support::MacroDef>{{KB_SHIFT_F10, "self", {KB_SHIFT_F10}}},
                           std::vector<testing_support::MacroDef>{
                               {KB_SHIFT_F10, "cycle", {F1}}, {F1, "one", {F2}}, {F2, "two", {F1}}}}) {
    testing_support::write_macro_file(dir.file("self.mac"), file);
    snaps = SnapshotKeys({KB_ESC, 'Y'});
    platform::set_keys(&snaps);
    EXPECT_EQ(run_program({"/C=" + dir.file("none.cnf"), "/M=" + dir.file("self.mac")}), 0);
    platform::set_keys(&keys);
    EXPECT_EQ(snaps.left(), 0u);
    // The menu is already drawn when the first typed key is read, so the macro had ended by then
    // and took neither Esc nor Y.
    EXPECT_EQ(SnapshotKeys::text(snaps.before(0), 1, 14, 8), "Database");
  }
}

// The settings file reaches the workspace in every run of the program, a
// reset of everything between the runs included: the workspace registers
// for the settings again at each start-up.
TEST_F(StartupTest, EveryRunAfterAResetTakesTheDatePictureFromTheSettings) {
  config::ConfigRecord r = config::active_config;
  std::snprintf(r.date_format, sizeof r.date_format, "%s", "dd.mm.yy");
  std::memset(r.program_dir, 0, sizeof r.program_dir);
  // config_to_image gets a bare pointer and no length, so the string must have its full size
  // before the call.
  std::string image(config::CONFIG_RECORD_SIZE, '\0');
  config::config_to_image(r, reinterpret_cast<uint8_t*>(image.data()));
  dir.write("my.cnf", image);
  struct Probe : platform::KeySource {
    SnapshotKeys* inner = nullptr;
    std::string picture;
    bool key_waiting() override { return false; }
    uint16_t read_key() override {
      if (picture.empty()) picture = user_date_format;
      return inner->read_key();
    }
  };
  for (int run = 0; run < 2; ++run) {
    use_monochrome(false);  // everything reset, as for a new test
    // Made anew in the loop so that picture starts empty; a value kept from the first run would
    // hide a failure in the second.
    Probe probe;
    snaps = SnapshotKeys({KB_ESC, 'Y'});
    probe.inner = &snaps;
    platform::set_keys(&probe);
    EXPECT_EQ(run_program({"/C=" + dir.file("my.cnf")}), 0);
    platform::set_keys(&keys);
    EXPECT_EQ(probe.picture, "DD.MM.YY") << "run " << run + 1;
  }
}

TEST_F(StartupTest, AtStartUpABadFileIsReportedBeforeTheScreenStarts) {
  dir.write("quorl.cnf", "not a configuration");
  // The space answers the message about the file. The program then starts all the same, so Esc and
  // Y are still needed and the status is 0.
  SnapshotKeys k({' ', platform::KB_ESC, 'Y'});
  platform::set_keys(&k);
  EXPECT_EQ(run_program({"/C=" + dir.file("quorl.cnf")}), 0);
  platform::set_keys(&keys);
  EXPECT_EQ(display.plain_output(), "\nINVALID CONFIG FILE: " + dir.file("quorl.cnf") + "\nPress any key to continue ...\n");
  // The key for the message came before the menu was drawn.
  EXPECT_EQ(SnapshotKeys::text(k.shots[0], 1, 14, 8), "        ");
  EXPECT_EQ(SnapshotKeys::text(k.shots[1], 1, 14, 8), "Database");
}
