// The work window, progress and the Esc check, the message boxes and
// questions, the network notice, message pages and the standard messages.
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "tests/support/screen_fixture.h"
#include "tests/ui/key_script.h"
#include "tests/ui/ui_files.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/manual.h"
#include "ui/message_page.h"
#include "ui/settings.h"
#include "ui/uistate.h"

using namespace ui;
using namespace platform;
using testing_support::KeyScript;
using testing_support::shot_row;
using testing_support::shot_text;

namespace {

// A test swaps the fixture's key queue for a KeyScript with use(), runs a dialog, and puts the
// queue back with done(). The script keeps a shot of the screen for the keys it hands out, so
// shots[0] is what the user saw when the first key was read. Boxes that wait for a key are checked
// on shots, and windows that stay up are checked on the live screen.
class MessagesTest : public testing_support::ScreenTest {
 protected:
  // The base set-up comes first, so that this value is the one in force when the test body starts.
  void SetUp() override {
    ScreenTest::SetUp();
    ui::settings.blank_minutes = 0;
  }
  // The script is replaced in place, which drops the shots of the run before. Check those before
  // calling this again; shots[0] then belongs to the newest run.
  void use(std::initializer_list<uint16_t> ks) {
    script = KeyScript();
    script.keys(ks);
    set_keys(&script);
  }
  // The shots stay readable afterwards, as only the key source changes.
  void done() { set_keys(&keys); }
  // Reads as many cells as the expected text has bytes, one byte to a cell. Blanks at the end of
  // the expected text are therefore compared too, which is how leftovers of a longer line are
  // caught.
  static std::string at(const Video& v, int row, int col, const std::string& expected) {
    return shot_text(v, row, col, static_cast<int>(expected.size()));
  }
  // The same comparison on the screen as it is at this moment, for windows that are up without
  // waiting for a key.
  static std::string now(int row, int col, const std::string& expected) {
    return text_at(row, col, static_cast<int>(expected.size()));
  }
  // The corners of a box on a shot.
  static bool box(const Video& v, int top, int left, int bottom, int right) {
    // These are the double-line corners of code page 437. The edges between them are not looked
    // at, so a title in the top border does no harm.
    return cell_char(v.at(top, left)) == 0xC9 && cell_char(v.at(top, right)) == 0xBB &&
           cell_char(v.at(bottom, left)) == 0xC8 && cell_char(v.at(bottom, right)) == 0xBC;
  }
  // A member rather than a local, because set_keys() takes its address and the shots are read
  // after done().
  KeyScript script;
};

}  // namespace

TEST_F(MessagesTest, WorkWindowPlaceTitleAndMessageRow) {
  // The 30 asked for is widened to 40 inside, as the borders at 19 and 60 leave columns 20 to 59.
  work_open(5, 30, "Copy");  // width 40: columns 19..60, rows 6..14
  EXPECT_TRUE(box(video(), 6, 19, 14, 60));
  // The arrowheads belong to the title, which makes 8 cells. In a box 42 wide, (42 - 8) / 2 = 17
  // cells after column 19 gives column 36.
  EXPECT_EQ(now(6, 36, "\x10 Copy \x11"), "\x10 Copy \x11");
  // Counted inside the window from 0: the top border is screen row 6, so row 2 inside is screen
  // row 9.
  EXPECT_EQ(message_row, 2);
  EXPECT_TRUE(video().cursor_visible());
  work_close();
  EXPECT_FALSE(work_window_shown());
  EXPECT_FALSE(video().cursor_visible());

  notice_open("Directory", "Loading descriptions");
  EXPECT_TRUE(box(video(), 6, 19, 14, 60));
  // The caller passes bare words; the leading blank and the full stop are added by the notice.
  EXPECT_EQ(now(8, 20, " Loading descriptions."), " Loading descriptions.");
  EXPECT_EQ(message_row, 2);
  // A second notice neither replaces the first nor stacks on it, so the single notice_close()
  // below leaves no window behind.
  notice_open("Other", "ignored while one is up");
  EXPECT_EQ(now(8, 20, " Loading descriptions."), " Loading descriptions.");
  notice_close();
  EXPECT_FALSE(work_window_shown());
}

TEST_F(MessagesTest, ProgressUpdatesTheNumberInPlaceAndMovesTheWordsAtTenAndHundred) {
  work_open(5, 60, "Work");  // columns 8..69; message_row 2 is screen row 9
  std::vector<std::string> seen;
  for (uint32_t n = 1; n <= 120; ++n) {
    show_progress(n, 120);
    // The samples stand on both sides of the points where the number gains a digit, 9 to 10 and 99
    // to 100. There the words after it have to move one column right.
    if (n == 1 || n == 9 || n == 10 || n == 99 || n == 100 || n == 120) seen.push_back(text_at(9, 10, 34));
  }
  // Each string is padded to the 34 cells read: 28 characters and 6 blanks for record 1, 30 and 4
  // for record 120. A stray character behind the full stop would fail the comparison.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      " Processing record 1 of 120.      ", " Processing record 9 of 120.      ",
                      " Processing record 10 of 120.     ", " Processing record 99 of 120.     ",
                      " Processing record 100 of 120.    ", " Processing record 120 of 120.    "}));
  // Written over the progress line on the same row. The seven blanks after the full stop show that
  // the longer text was wiped and not just overwritten.
  show_scanning(7);
  EXPECT_EQ(now(9, 10, " Scanning 7.       "), " Scanning 7.       ");
  work_close();
  // There is nothing to compare here; the call has to return without a window to draw in.
  show_progress(5, 10);  // nothing without the work window
}

TEST_F(MessagesTest, NoteAndErrorLineWaitInTheWorkWindow) {
  work_open(5, 60, "Work");
  use({' '});
  note("Record saved");
  done();
  // The message goes one row below the progress row, with the prompt for a key under it.
  EXPECT_EQ(at(script.shots[0], 10, 10, " Record saved."), " Record saved.");
  EXPECT_EQ(at(script.shots[0], 11, 10, " Press any key to continue."), " Press any key to continue.");
  EXPECT_EQ(display.bells(), 1);  // beep_saved

  use({' '});
  error_line("Bad value");
  done();
  EXPECT_EQ(at(script.shots[0], 10, 10, " ERROR: Bad value."), " ERROR: Bad value.");
  // Eleven blanks cover the place where \" ERROR: Bad\" stood, so the line does not stay behind
  // for the next message.
  EXPECT_EQ(now(10, 10, "           "), "           ");  // cleared after the key
  work_close();
  note("not shown");  // nothing without the work window: no key is read
}

TEST_F(MessagesTest, QuestionsInBoxesAndInTheWorkWindow) {
  // warning_yes_no: margin 12, rows 9-13, ignoring other keys silently.
  use({'x', KB_F2, 'y'});
  const int bells = display.bells();
  EXPECT_EQ(warning_yes_no("Overwrite"), 1);
  done();
  EXPECT_EQ(display.bells(), bells);
  EXPECT_TRUE(box(script.shots[0], 9, 19, 13, 60));
  EXPECT_EQ(at(script.shots[0], 9, 34, "\x10 Warning! \x11"), "\x10 Warning! \x11");
  EXPECT_EQ(at(script.shots[0], 11, 20, " Overwrite (Y/N)? "), " Overwrite (Y/N)? ");

  // ask_keys with a title, any key below 256 when none are given.
  use({KB_F3, 'q'});
  // F3 is an extended key with a code above 255, so it does not count as an answer. The q that
  // follows does, and comes back as a capital.
  EXPECT_EQ(ask_keys("", "Press a key", "Wait"), 'Q');
  done();
  EXPECT_EQ(at(script.shots[0], 9, 36, "\x10 Wait \x11"), "\x10 Wait \x11");

  struct Case {
    uint16_t key;
    int result;
  };
  // The z in front of each answer must be skipped. Capitals and small letters count alike, and Esc
  // gives the same 0 as No.
  for (const Case& c : {Case{'m', 2}, Case{'Y', 1}, Case{'n', 0}, Case{KB_ESC, 0}}) {
    use({'z', c.key});
    EXPECT_EQ(ask_yes_no_modify("Keep it"), c.result);
    done();
    // Searched for in the whole row instead of at a fixed column, since the place depends on the
    // width of the box.
    EXPECT_NE(shot_row(script.shots[0], 11).find(" Keep it (Yes/No/Modify)? "), std::string::npos);
  }

  // The 0 is the same value as the answer No, so a caller cannot tell the two apart by the result.
  EXPECT_EQ(ask_yes_no_line("Nothing to ask in"), 0);  // no work window: no question
  work_open(5, 70, "Work");
  use({'y'});
  EXPECT_EQ(ask_yes_no_line("Go on"), 1);
  done();
  EXPECT_EQ(at(script.shots[0], 10, 5, " Go on (Y/N)? "), " Go on (Y/N)? ");
  use({'n'});
  // With a work window open the warning is put as a line inside it, in the same place as
  // ask_yes_no_line(), and not in a box of its own.
  EXPECT_EQ(warning_yes_no("Fits inside"), 0);
  done();
  EXPECT_EQ(at(script.shots[0], 10, 5, " Fits inside (Y/N)? "), " Fits inside (Y/N)? ");
  work_close();
}

TEST_F(MessagesTest, CheckEscapeAsksOnlyForEsc) {
  EXPECT_EQ(check_escape(), 0);  // nothing waiting: at once
  keys.type_ahead({'a'});
  EXPECT_EQ(check_escape(), 0);  // read and dropped
  EXPECT_EQ(keys.left(), 0u);
  // The Esc is already waiting when the check is made, and the key given with type() answers the
  // question it brings up. N means carry on and returns 0; Y below returns 1.
  keys.type_ahead({KB_ESC});
  keys.type({'n'});
  EXPECT_EQ(check_escape(), 0);
  keys.type_ahead({KB_ESC});
  keys.type({'y'});
  EXPECT_EQ(check_escape(), 1);
}

TEST_F(MessagesTest, NetworkWaitWaitsASecondAndKeepsTheNoticeUp) {
  // A marker for the caller's help context: the notice puts its own location 1002 in its place,
  // and 201 has to be back once the notice is gone.
  help_set({201});
  const uint32_t start = clock.ticks();
  // A result of 0 tells the caller to try the operation again; -10 tells it to stop.
  EXPECT_EQ(network_wait("/data/cust.dbf", "Record locked by another user"), 0);
  // The PC timer runs at about 18.2 ticks a second, so 18 ticks are the second waited between two
  // tries.
  EXPECT_EQ(clock.ticks() - start, 18u);
  // The notice outlives the call, so repeated tries do not make it flicker. The caller has to end
  // the series with Esc or with the empty call shown at the end of this test.
  EXPECT_TRUE(network_notice_up());
  EXPECT_EQ(help_context.locations[0], 1002);
  // Width 72: columns 3..76, rows 8..14.
  EXPECT_TRUE(box(video(), 8, 3, 14, 76));
  EXPECT_EQ(now(8, 31, "\x10 Network Warning \x11"), "\x10 Network Warning \x11");
  EXPECT_EQ(now(10, 4, " File: /data/cust.dbf"), " File: /data/cust.dbf");
  EXPECT_EQ(now(11, 4, " Record locked by another user."), " Record locked by another user.");
  EXPECT_EQ(now(12, 4, " Waiting for other user to finish - or press ESCape to abort operation."),
            " Waiting for other user to finish - or press ESCape to abort operation.");

  // Again: the notice stays, another key only beeps.
  keys.type_ahead({'k'});
  const int bells = display.bells();
  EXPECT_EQ(network_wait("/data/cust.dbf", "Record locked by another user"), 0);
  EXPECT_EQ(display.bells(), bells + 1);

  // F1 shows the manual at the notice's location and tries again.
  keys.type_ahead({KB_F1});
  // This Esc closes the manual and is used up there. It is not taken for giving up, so the result
  // is still 0.
  keys.type({KB_ESC});
  EXPECT_EQ(network_wait("/data/cust.dbf", "Record locked by another user"), 0);
  EXPECT_TRUE(network_notice_up());

  // Esc gives up: the notice goes, the help comes back.
  keys.type_ahead({KB_ESC});
  EXPECT_EQ(network_wait("/data/cust.dbf", "Record locked by another user"), -10);
  EXPECT_FALSE(network_notice_up());
  EXPECT_EQ(help_context.locations[0], 201);
  // The notice saves the screen state when it opens; a depth of 0 shows that taking it down
  // released that entry.
  EXPECT_EQ(ui_depth(), 0);
  EXPECT_EQ(row_text(10), "");

  // The call without a file after success takes the notice down.
  EXPECT_EQ(network_wait("/data/cust.dbf", "File in use"), 0);
  // Here -10 comes back although the user did not press Esc. With an empty file name the value
  // says nothing about giving up.
  EXPECT_EQ(network_wait("", ""), -10);
  EXPECT_FALSE(network_notice_up());
  EXPECT_EQ(ui_depth(), 0);
}

TEST_F(MessagesTest, NetworkWaitUsesAWideWorkWindow) {
  // The window is wide enough for the notice lines, so they are written into it and no second box
  // is opened.
  work_open(5, 76, "Update");
  EXPECT_EQ(network_wait("cust.dbf", "Locked"), 0);
  EXPECT_EQ(now(10, 2, " File: cust.dbf"), " File: cust.dbf");
  EXPECT_EQ(network_wait("", ""), -10);
  // Fifteen blanks, the length of the file line: the empty call wipes the text and leaves the work
  // window to its owner.
  EXPECT_EQ(now(10, 2, "               "), "               ");
  work_close();
}

TEST_F(MessagesTest, MessagePageSizesAndKinds) {
  // Kind A with one line of 10 characters: 35 wide, centred.
  use({' '});
  MessagePage page{"", "", {"0123456789"}};
  // Any key closes this kind, and the key itself is the result.
  EXPECT_EQ(message_page('A', -1, page, {55}, 0), ' ');
  done();
  // height 3, row (25 - 3) / 2 - 1 = 10, window rows 9..15; columns 21..56.
  EXPECT_TRUE(box(script.shots[0], 9, 21, 15, 56));
  EXPECT_EQ(at(script.shots[0], 11, 22, " 0123456789"), " 0123456789");
  EXPECT_EQ(at(script.shots[0], 13, 22, " Press any key to continue ... "), " Press any key to continue ... ");

  // The default kind: keys of the page, Esc, beeps at others; the help of
  // the page while it is up.
  help_set({3});
  std::vector<int> help_seen;
  // x is not among the page's keys and beeps; b is, and comes back as the capital B in which the
  // page lists it.
  use({'x', 'b'});
  MessagePage menu{"Pick", "ABC", {"A  first", "B  second", "Choice? "}};
  EXPECT_EQ(message_page(0, 5, menu, {700, 701}, 1), 'B');
  done();
  // Compared with 1 and not with a difference, which also shows that the first page above did not
  // beep.
  EXPECT_EQ(display.bells(), 1);
  EXPECT_EQ(help_context.locations[0], 3);
  // Row 5: window rows 4..9; width 10 + 1 (last line longest? no) + 3.
  EXPECT_EQ(cell_char(script.shots[0].at(4, 33)), 0xC9);
  EXPECT_EQ(testing_support::shot_attr(script.shots[0], 6, 35),
            make_attr(ui::colours().second_bg, ui::colours().main_fg));

  // Y: " (Y/N)? " after the last line.
  use({'q', 'n'});
  MessagePage yn{"Abandon sorting?", "", {"OK to abandon sorting"}};
  EXPECT_EQ(message_page('Y', -1, yn, {}, 0), 'N');
  done();
  EXPECT_NE(shot_row(script.shots[0], 12).find(" OK to abandon sorting (Y/N)? "), std::string::npos);

  // C and S edit a text with the page's characters.
  std::string letter = "a";
  // 7 is not one of the characters x, y and z, so it is refused. The x replaces the old text and
  // Enter accepts it.
  use({'7', 'x', KB_ENTER});
  MessagePage pick{"Letter", "xyz", {"Which? "}};
  // The result is the chosen character, in the case it was typed, and the same character is left
  // in the text.
  EXPECT_EQ(message_page('C', -1, pick, {}, 0, &letter), 'x');
  done();
  EXPECT_EQ(letter, "x");
  std::string name = "old";
  use({'n', 'e', 'w', KB_ESC});
  MessagePage ask{"Name", "", {"Name? "}};
  // Esc returns its own code, 27, and the caller's text keeps its old value although three letters
  // had been typed.
  EXPECT_EQ(message_page('S', -1, ask, {}, 0, &name, 20), 27);
  done();
  EXPECT_EQ(name, "old");
  // End puts the cursor behind the old text, so the 2 is added to it: \"old\" becomes \"old2\".
  // F10 accepts the edit, with result 0.
  use({KB_END, '2', KB_F10});
  EXPECT_EQ(message_page('S', -1, ask, {}, 0, &name, 20), 0);
  done();
  EXPECT_EQ(name, "old2");

  // L lingers 36 ticks without a key; P shows for a tick.
  uint32_t start = clock.ticks();
  // No key script is set for these two kinds: both end by the clock and return 0.
  MessagePage linger{"Macro Now Active", "", {"Starting"}};
  EXPECT_EQ(message_page('L', -1, linger, {}, 0), 0);
  EXPECT_EQ(clock.ticks() - start, 36u);
  start = clock.ticks();
  EXPECT_EQ(message_page('P', -1, linger, {}, 0), 0);
  EXPECT_EQ(clock.ticks() - start, 1u);
  EXPECT_EQ(ui_depth(), 0);
}

TEST_F(MessagesTest, StandardMessagesAndPages) {
  struct Box {
    void (*show)();
    const char* text;
  };
  const Box boxes[] = {
      {msg_record_too_long, " This form yields a record length greater than 32000."},
      {msg_max_indexes, " Maximum indexes (12) opened.  Erase before creating more."},
      {msg_no_indexes, " No indexes available."},
      {msg_cannot_update_record, " Cannot update current database record."},
      {msg_database_empty, " Current database is empty."},
      {msg_no_files_found, " No files found."},
      {msg_no_records_match, " No records match this selection criteria."},
      {msg_record_not_found, " Matching record not found."},
  };
  // The eight boxes share one layout, with the title on row 8, the text on row 10 and the prompt
  // on row 11, so one loop checks them.
  for (const Box& b : boxes) {
    use({' '});
    b.show();
    done();
    // The text is printed when the check fails, as the row alone would not tell which message was
    // wrong.
    EXPECT_NE(shot_row(script.shots[0], 10).find(b.text), std::string::npos) << b.text;
    EXPECT_NE(shot_row(script.shots[0], 11).find(" Press any key to continue ... "), std::string::npos);
    EXPECT_NE(shot_row(script.shots[0], 8).find("\x10 Error! \x11"), std::string::npos);
  }

  use({' '});
  msg_database_required();
  done();
  // work_open(5, 66): columns 6..73, rows 6..14.
  EXPECT_TRUE(box(script.shots[0], 6, 6, 14, 73));
  EXPECT_EQ(at(script.shots[0], 8, 8, "A database is required before this command can be executed.  Use"),
            "A database is required before this command can be executed.  Use");
  EXPECT_EQ(at(script.shots[0], 11, 8, "ACTION: Load or create a database, then retry this command."),
            "ACTION: Load or create a database, then retry this command.");
  EXPECT_EQ(at(script.shots[0], 12, 8, "Press any key to continue ... "), "Press any key to continue ... ");
  // The message opens the work window for itself and has to close it again, or later messages
  // would be drawn inside it.
  EXPECT_FALSE(work_window_shown());

  use({' '});
  msg_names_dont_match();
  done();
  EXPECT_TRUE(box(script.shots[0], 6, 4, 14, 75));  // 70 wide

  use({'y'});
  // Y gives 1, leave to go on. The full file name is shown in a sentence of its own, with a full
  // stop added.
  EXPECT_EQ(confirm_overwrite("/data/cust.dbf"), 1);
  done();
  EXPECT_NE(shot_row(script.shots[0], 8).find(" /data/cust.dbf."), std::string::npos);
  EXPECT_NE(shot_row(script.shots[0], 10).find(" This file already exists."), std::string::npos);
  EXPECT_NE(shot_row(script.shots[0], 11).find(" Do you want to overwrite it (Y/N)? "), std::string::npos);

  use({'n'});
  // N gives 0, and the caller must leave the files open and the field definitions alone.
  EXPECT_EQ(confirm_close_for_fields(), 0);
  done();
  EXPECT_NE(shot_row(script.shots[0], 8).find(" Field definitions cannot be modified when database is open."),
            std::string::npos);
  EXPECT_NE(shot_row(script.shots[0], 9).find(" All database files must be closed before continuing."),
            std::string::npos);
  EXPECT_NE(shot_row(script.shots[0], 10).find(" Close all open database files (Y/N)? "), std::string::npos);

  use({' '});
  msg_write_error("/full/disk.dbf");
  done();
  EXPECT_NE(shot_row(script.shots[0], 10).find(" Error writing to /full/disk.dbf."), std::string::npos);
  EXPECT_NE(shot_row(script.shots[0], 11).find(" Correct the problem and try again."), std::string::npos);

  use({' '});
  msg_index_already_listed("names.ndx");
  done();
  EXPECT_NE(shot_row(script.shots[0], 11).find(" This index file is already included in the index list."),
            std::string::npos);
  // One check for the whole run: a message that saved the screen state without giving it back
  // would leave the depth above 0.
  EXPECT_EQ(ui_depth(), 0);
}

TEST_F(MessagesTest, InformationBox) {
  // The bottom border is at 9 + 3 = 12 and the right one at 24 + 32 = 56. The line break at the
  // start of the text skips row 10, so the note stands on row 11.
  info_box_open(9, 24, 3, "\n Note", 32);
  EXPECT_TRUE(box(video(), 9, 24, 12, 56));
  EXPECT_EQ(now(11, 25, " Note"), " Note");
  // Ignored while the first box is up, so its corner does not appear at 0, 0 and one close is
  // enough.
  info_box_open(0, 0, 3, "second", 20);  // one at a time
  EXPECT_EQ(char_at(0, 0), ' ');
  info_box_close();
  EXPECT_EQ(row_text(11), "");
}
