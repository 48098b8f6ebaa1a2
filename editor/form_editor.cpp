// The form editor's screen and its key tables.
#include "editor/form_editor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "editor/block.h"
#include "editor/block_text.h"
#include "editor/characters.h"
#include "editor/cursor.h"
#include "editor/editor_keys.h"
#include "editor/graphics.h"
#include "editor/large_text.h"
#include "editor/lines.h"
#include "editor/patch.h"
#include "editor/screen_ui.h"
#include "editor/search.h"
#include "editor/session.h"
#include "editor/settings.h"
#include "editor/text_file.h"
#include "editor/typing.h"
#include "editor/walk.h"
#include "editor/whole_form.h"
#include "forms/workspace.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "ui/colours.h"
#include "ui/filesel.h"
#include "ui/keys.h"
#include "ui/manual.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace editor {

using forms::form;
using platform::alt_key;
using ui::KeyResult;
using namespace platform;

namespace {

// ---- the Form Editor Menu ----

struct MenuItem {
  // Menu number times 100 plus the position from 1: 607 is the seventh item of menu 6.
  // build_menu_bar takes it apart and menu_item searches by it, so codes must be unique.
  int16_t code;
  // Padded so that the names of one menu have the same length, because build_menu_bar takes the
  // menu's width from whichever of its items comes last.
  const char* name;
  const char* help;
  uint16_t key;  // the key the item is turned into; 0: none
  int manual_first = 0;  // a Manual item: the manual's pages from here
  // More than 0 marks a Manual item: open_menu then shows the manual and does not look at key.
  int manual_count = 0;
};

// Row t stands for menu t + 1, so the order must match the hundreds of the codes in MENU_ITEMS.
// The names share one width, which is taken from the first.
constexpr const char* MENU_TITLES[ui::MENU_TITLES][2] = {
    {"Manual  ", "On-Line manual.  Use F1 in specific areas for more information."},
    {"BlockOps", "Block operations -- Mark block, unmark, copy, delete, etc."},
    {"FileOps ", "File operations -- Saving form to file, reading and writing ASCII files."},
    {"TextFunc", "Text editing functions -- Resize form, markers, conversion, etc."},
    {"CharFunc", "Single character editing functions -- Bold, underline, etc."},
    {"Graphics", "Graphic operations like graphics walkaround, patch, etc."},
    {"Other   ", "Other operations -- Printing, auto-numbering, etc."},
    {"Exit    ", "Edit form.  I'm all done with the command menu."},
};

// Each key given here has a row in NORMAL_KEYS, where handle_key looks it up when the item is
// chosen; without a row it would type a character or beep instead. 802 has neither key nor manual
// pages and simply returns to the form.
constexpr MenuItem MENU_ITEMS[] = {
    {101, "General ", "General information about the Pendrix master forms editor.", 0, 21100, 4},
    {102, "Form    ", "Describes how to work with forms and how they relate to databases.", 0, 20400, 6},
    {103, "BlockOps", "Basic information on using the block operations to the best advantage.", 0, 21300, 3},
    {104, "FileOps ", "File operations -- Covers read, write, and other related areas.", 0, 21400, 2},
    {105, "Printing", "General printing related information.", 0, 20700, 9},
    {106, "DataFlds", "How to use the tilde (~) to create data entry fields within forms.", 0, 21600, 2},

    {201, "Start   ", "Start block -- Mark the start/beginning of text block.  (Alt S)", alt_key('S')},
    {202, "End     ", "End block -- Mark the end of the text block.  (Alt E)", alt_key('E')},
    {203, "Move    ", "Move the marked block to the current cursor position.  (Alt M)", alt_key('M')},
    {204, "Copy    ", "Copy the marked block to the current cursor position.  (Alt C)", alt_key('C')},
    {205, "Delete  ", "Delete the marked block of text.  (Alt D)", alt_key('D')},
    {206, "Hide    ", "Hide the marked block of text.  (Alt H)", alt_key('H')},
    {207, "Visible ", "Visible block -- Make the marked block visible again.  (Alt V)", alt_key('V')},
    {208, "Justify ", "Justify text (left, right, center) within the marked block.  (Alt J)", alt_key('J')},
    {209, "Notepad ", "Notepad -- Use to store information between forms.  (Alt N)", alt_key('N')},

    {301, "SaveForm", "Save the current form to disk and resume edit.  (Ctrl S)", 19},
    {302, "Write   ", "Write entire form or marked block to an ASCII disk file.  (Ctrl W)", 23},
    {303, "Read    ", "Read text from a disk file into the current cursor location.  (Ctrl R)", 18},

    {401, "ResizeForm", "Resize the form by specifying the new number of lines/columns.  (F2)", KB_F2},
    {402, "AddMarkers", "Add field markers (~s) to blank positions throughout the form area.  (F3)", KB_F3},
    {403, "DeleteMark", "Delete field markers (~s) throughout the form area.  (F4)", KB_F4},
    {404, "Clear Form", "Clear ALL text and attributes in the form.  Be careful!  (F9)", KB_F9},
    {405, "LineDelete", "Delete the line the cursor is on.  (Ctrl Y)", 25},
    {406, "InsertLine", "Insert a line where the cursor is.  (Ctrl Enter)", KB_CTRL_ENTER},
    {407, "SearchFind", "Find the specified text (search).  (Alt F)", alt_key('F')},
    {408, "TxtReplace", "Text search and replace.  Search for a string and replace it.  (Alt R)", alt_key('R')},

    {501, "Bold Char", "Bold the character the cursor is sitting on.  (Alt B)", alt_key('B')},
    {502, "UnderLine", "Underline the character the cursor is sitting on.  (Alt U)", alt_key('U')},
    {503, "AddAttr  ", "Add attributes to marked block - underline, bold, user attributes.  (Ctrl A)", 1},
    {504, "RemvAttr ", "Remove or erase attributes in the marked block.  (Ctrl E)", 5},
    {505, "Huge Char", "Draw a string of large characters in an 8 by 8 box.  (Ctrl L)", 12},
    {506, "Vert Text", "Vertical text (text rotation).  (Alt T)", alt_key('T')},

    {601, "Draw Line ", "Draw a line.  Do once for each end of line.  (F5)", KB_F5},
    {602, "Erase Line", "Erase a line.  Do once for each end of line.  (F6)", KB_F6},
    {603, "BorderDraw", "Draw a border around the form.  (F7)", KB_F7},
    {604, "UndoBorder", "Erase the border around the form (outer characters).  (F8)", KB_F8},
    {605, "GraphicWlk", "Graphics walkaround using the cursor to draw figures.  (Alt G)", alt_key('G')},
    {606, "Patch Form", "Patch the form to make the graphics solid.  (Ctrl P)", 16},
    {607, "XBox Draw ", "Draw a box around the inside of the marked block.  (Ctrl B)", 2},
    {608, "AutoGridGn", "Automatic grid generator -- Mark a block first!  (Alt K)", alt_key('K')},
    {609, "LinePalett", "Line graphics palette selection (1-4, single/double combinations). (Alt L)", alt_key('L')},
    {610, "CFOGridGen", "Generate a Clear Forms Overlay (CFO) grid (for pre-printed forms).  (Alt Y)",
     alt_key('Y')},

    {701, "Print Form", "Print the currently form.  (Alt P)", alt_key('P')},
    {702, "Show Deflt", "Show information on the defaults set up in the editor.  (Alt I)", alt_key('I')},
    {703, "FeedDateTm", "Feed the current date/time into the form at the cursor location.  (Ctrl F)", 6},
    {704, "NumbAutoSt", "Auto number setup for the form.  Position cursor first.  (Ctrl N)", 14},
    {705, "VerboseHlp", "Verbose - Help message level.  (Ctrl V)", 22},

    {801, "SaveExit", "Save this form, then exit back to the main menu.  (F10 or Alt X)", alt_key('X')},
    {802, "ResumeEd", "Resume editing of the current form.  Exit this command menu.", 0},
    {803, "Abort   ", "Abort this form (lose changes), then return to the main menu.  (Alt Q)", alt_key('Q')},
};

// F1 in the menu: the manual's chapter on the editor.
constexpr int MENU_HELP[] = {21100, 21101, 21102, 21103};

// Row 0 of the bar's arrays holds the titles, rows 1 to 8 the items of the menus under them.
ui::MenuBar build_menu_bar() {
  ui::MenuBar bar;
  bar.title = "\x10 Form Editor Menu \x11";
  bar.item_count[0] = ui::MENU_TITLES;
  bar.item_width[0] = static_cast<int16_t>(std::strlen(MENU_TITLES[0][0]));
  for (int t = 0; t < ui::MENU_TITLES; ++t) {
    bar.item_name[0][t] = MENU_TITLES[t][0];
    bar.item_help[0][t] = MENU_TITLES[t][1];
  }
  for (const MenuItem& item : MENU_ITEMS) {
    // 607 gives menu 6 and index 6; 610, the highest code of that menu, gives index 9.
    const int menu = item.code / 100, index = item.code % 100 - 1;
    bar.item_name[menu][index] = item.name;
    bar.item_help[menu][index] = item.help;
    // The highest index sets the count, so items may stand in any order, but a skipped number
    // would be counted as an item without a name.
    bar.item_count[menu] = static_cast<int16_t>(std::max<int>(bar.item_count[menu], index + 1));
    bar.item_width[menu] = static_cast<int16_t>(std::strlen(item.name));
  }
  return bar;
}

// Null for a code that no item carries, such as the bare title code 600.
const MenuItem* menu_item(int code) {
  for (const MenuItem& item : MENU_ITEMS)
    if (item.code == code) return &item;
  return nullptr;
}

// ---- the key tables ----

KeyResult handle_key(EditorContext& c, uint16_t key);

// Esc: the menu; the item chosen acts as the key of its command.
KeyResult open_menu(EditorContext& c, uint16_t) {
  const int code = ui::run_menu(editor_menu_bar(), editor_memory.menu_code, MENU_HELP);
  // Comes before the item is looked up, because the menu has covered the screen even when nothing
  // was chosen.
  screen_covered(c.st);
  const MenuItem* item = menu_item(code);
  // menu_code keeps its value here, so the next Esc opens the menu at the same title as before.
  if (!item) return KeyResult::stay;
  // Only the title is remembered: 607 becomes 600.
  editor_memory.menu_code = static_cast<int16_t>(code / 100 * 100);
  if (item->manual_count > 0) {
    ui::manual_set_topics(item->manual_count, item->manual_first);
    ui::show_manual(0);
    return KeyResult::stay;
  }
  if (item->key == 0) return KeyResult::stay;
  // The key goes through the whole of handle_key again, so the bordered rule is recomputed and the
  // command runs just as if its key had been pressed. open_menu has a row in NORMAL_KEYS alone, so
  // walk mode is off and the item's key is looked up in that table too.
  return handle_key(c, item->key);
}

// Every key of the editor but typing.
constexpr EditorKey NORMAL_KEYS[] = {
    {KB_ESC, "Esc", nullptr, open_menu},
    {KB_F2, "F2", nullptr, run<resize_form>},
    {KB_F3, "F3", nullptr, run<add_markers>},
    {KB_F4, "F4", nullptr, run<delete_markers>},
    {KB_F5, "F5", nullptr, run<draw_line>},
    {KB_F6, "F6", nullptr, run<erase_line>},
    {KB_F7, "F7", nullptr, run<border_draw>},
    {KB_F8, "F8", nullptr, run<border_undo>},
    {KB_F9, "F9", nullptr, run<clear_form>},
    {KB_F10, "F10", nullptr, run<save_exit>},
    {alt_key('X'), "Alt-X", nullptr, run<save_exit>},
    {alt_key('Q'), "Alt-Q", nullptr, run<abort_edit>},
    {19, "Ctrl-S", nullptr, run<save_form>},
    {23, "Ctrl-W", nullptr, run<write_text>},
    {18, "Ctrl-R", nullptr, run<read_text>},
    {alt_key('S'), "Alt-S", nullptr, run<block_start>},
    {alt_key('E'), "Alt-E", nullptr, run<block_end>},
    {alt_key('M'), "Alt-M", nullptr, run<block_move>},
    {alt_key('C'), "Alt-C", nullptr, run<block_copy>},
    {alt_key('D'), "Alt-D", nullptr, run<block_delete>},
    {alt_key('H'), "Alt-H", nullptr, run<block_hide>},
    {alt_key('V'), "Alt-V", nullptr, run<block_show>},
    {11, "Ctrl-K", nullptr, run<block_menu>},
    {alt_key('J'), "Alt-J", nullptr, run<justify>},
    {alt_key('N'), "Alt-N", nullptr, run<notepad>},
    {KB_CTRL_ENTER, "Ctrl-Enter", nullptr, run<insert_line>},
    {25, "Ctrl-Y", nullptr, run<delete_line>},
    {alt_key('F'), "Alt-F", nullptr, run<search_find>},
    {alt_key('R'), "Alt-R", nullptr, run<text_replace>},
    {alt_key('B'), "Alt-B", nullptr, run<attribute_bold>},
    {alt_key('U'), "Alt-U", nullptr, run<attribute_underline>},
    {alt_key('1'), "Alt-1", nullptr, run<attribute_user1>},
    {alt_key('2'), "Alt-2", nullptr, run<attribute_user2>},
    {alt_key('3'), "Alt-3", nullptr, run<attribute_user3>},
    {alt_key('4'), "Alt-4", nullptr, run<attribute_user4>},
    {1, "Ctrl-A", nullptr, run<add_attributes>},
    {5, "Ctrl-E", nullptr, run<remove_attributes>},
    {12, "Ctrl-L", nullptr, run<huge_char>},
    {alt_key('T'), "Alt-T", nullptr, run<vertical_text>},
    {alt_key('G'), "Alt-G", nullptr, run<walk_toggle>},
    {16, "Ctrl-P", nullptr, run<patch_form>},
    {2, "Ctrl-B", nullptr, run<xbox_draw>},
    {alt_key('K'), "Alt-K", nullptr, run<grid_draw>},
    {alt_key('L'), "Alt-L", nullptr, run<line_palette>},
    {alt_key('Y'), "Alt-Y", nullptr, run<cfo_grid>},
    {KB_ALT_F1, "Alt-F1", nullptr, run<type_palette_key<0>>},
    {KB_ALT_F1 + 0x100, "Alt-F2", nullptr, run<type_palette_key<1>>},
    {KB_ALT_F1 + 0x200, "Alt-F3", nullptr, run<type_palette_key<2>>},
    {KB_ALT_F1 + 0x300, "Alt-F4", nullptr, run<type_palette_key<3>>},
    {KB_ALT_F1 + 0x400, "Alt-F5", nullptr, run<type_palette_key<4>>},
    {KB_ALT_F1 + 0x500, "Alt-F6", nullptr, run<type_palette_key<5>>},
    {KB_ALT_F1 + 0x600, "Alt-F7", nullptr, run<type_palette_key<6>>},
    {KB_ALT_F1 + 0x700, "Alt-F8", nullptr, run<type_palette_key<7>>},
    {KB_ALT_F1 + 0x800, "Alt-F9", nullptr, run<type_palette_key<8>>},
    {KB_ALT_F10, "Alt-F10", nullptr, run<type_palette_key<9>>},
    {KB_CTRL_F1, "Ctrl-F1", nullptr, run<type_palette_key<10>>},
    {KB_CTRL_F1 + 0x100, "Ctrl-F2", nullptr, run<type_palette_key<11>>},
    {KB_CTRL_F1 + 0x200, "Ctrl-F3", nullptr, run<type_palette_key<12>>},
    {KB_CTRL_F1 + 0x300, "Ctrl-F4", nullptr, run<type_palette_key<13>>},
    {KB_CTRL_F1 + 0x400, "Ctrl-F5", nullptr, run<type_palette_key<14>>},
    {KB_CTRL_F1 + 0x500, "Ctrl-F6", nullptr, run<type_palette_key<15>>},
    {KB_CTRL_F1 + 0x600, "Ctrl-F7", nullptr, run<type_palette_key<16>>},
    {KB_CTRL_F1 + 0x700, "Ctrl-F8", nullptr, run<type_palette_key<17>>},
    {KB_CTRL_F1 + 0x800, "Ctrl-F9", nullptr, run<type_palette_key<18>>},
    {KB_CTRL_F10, "Ctrl-F10", nullptr, run<type_palette_key<19>>},
    {alt_key('A'), "Alt-A", nullptr, run<alternate_character>},
    {alt_key('Z'), "Alt-Z", nullptr, run<printer_marker>},
    {alt_key('P'), "Alt-P", nullptr, run<print_form>},
    {alt_key('I'), "Alt-I", nullptr, run<show_defaults>},
    {6, "Ctrl-F", nullptr, run<feed_date_time>},
    {14, "Ctrl-N", nullptr, run<auto_number_setup>},
    {22, "Ctrl-V", nullptr, run<message_level>},
    {KB_RIGHT, "Right", nullptr, run<cursor_right>},
    {KB_LEFT, "Left", nullptr, run<cursor_left>},
    {KB_DOWN, "Down", nullptr, run<cursor_down>},
    {KB_UP, "Up", nullptr, run<cursor_up>},
    {KB_HOME, "Home", nullptr, run<cursor_home>},
    {KB_END, "End", nullptr, run<cursor_end>},
    {KB_PGUP, "PgUp", nullptr, run<page_up>},
    {KB_PGDN, "PgDn", nullptr, run<page_down>},
    {KB_CTRL_HOME, "Ctrl-Home", nullptr, run<form_top>},
    {KB_CTRL_END, "Ctrl-End", nullptr, run<form_bottom>},
    {KB_CTRL_PGUP, "Ctrl-PgUp", nullptr, run<window_top>},
    {KB_CTRL_PGDN, "Ctrl-PgDn", nullptr, run<window_bottom>},
    {KB_ENTER, "Enter", nullptr, run<next_line>},
    {KB_TAB, "Tab", nullptr, run<tab_forward>},
    {KB_SHIFT_TAB, "Shift-Tab", nullptr, run<tab_back>},
    {KB_INS, "Ins", nullptr, run<toggle_insert>},
    {KB_DEL, "Del", nullptr, run<delete_character>},
    {7, "Ctrl-G", nullptr, run<delete_character>},
    {KB_BACKSPACE, "Backspace", nullptr, run<backspace>},
};
// Commands may repeat, as save_exit does under F10 and Alt-X; it is the key codes that must differ
// within the table.
static_assert(ui::keys_distinct(NORMAL_KEYS));

// Walk mode: letters are looked up upper-cased; every key without a row beeps.
constexpr EditorKey WALK_KEYS[] = {
    {'G', "G", nullptr, run<walk_graphics>},
    {'E', "E", nullptr, run<walk_erase>},
    {'N', "N", nullptr, run<walk_neutral>},
    {'D', "D", nullptr, run<walk_drag>},
    {'P', "P", nullptr, run<walk_pick>},
    {'1', "1", nullptr, run<walk_set1>},
    {'2', "2", nullptr, run<walk_set2>},
    {'3', "3", nullptr, run<walk_set3>},
    {'4', "4", nullptr, run<walk_set4>},
    {KB_RIGHT, "Right", nullptr, run<walk_right>},
    {KB_LEFT, "Left", nullptr, run<walk_left>},
    {KB_UP, "Up", nullptr, run<walk_up>},
    {KB_DOWN, "Down", nullptr, run<walk_down>},
    {KB_ESC, "Esc", nullptr, run<walk_leave>},
    {alt_key('G'), "Alt-G", nullptr, run<walk_leave>},
    {alt_key('L'), "Alt-L", nullptr, run<line_palette>},
};
// Each table is checked by itself, so a key may act differently in the two: Esc opens the menu in
// NORMAL_KEYS and runs walk_leave here.
static_assert(ui::keys_distinct(WALK_KEYS));

// The mode picks the table. In normal mode a key without a row may still be a typed character; in
// walk mode it only beeps, so stray letters do not reach the form. The answer is leave once a
// command has set st.done, which both run and the last line here look at.
KeyResult handle_key(EditorContext& c, uint16_t key) {
  begin_key(c.st);
  if (c.st.walk_mode) {
    // toupper is defined only for values an unsigned char can hold (and EOF), so extended codes
    // pass unchanged; 'g' (103) becomes 'G' (71) and finds its row.
    const uint16_t k = key < 128 ? static_cast<uint16_t>(std::toupper(key)) : key;
    if (const auto r = ui::dispatch_key(WALK_KEYS, c, k, KeyResult::stay)) return *r;
    c.ui.beep();
    return KeyResult::stay;
  }
  // The table goes before typing, so a row for a code from 32 to 255 would keep that character
  // from being typed.
  if (const auto r = ui::dispatch_key(NORMAL_KEYS, c, key, KeyResult::stay)) return *r;
  // A character typed; other control keys and extended keys without a row beep.
  if (key >= 32 && key <= 255)
    type_character(c.st, c.ui, static_cast<uint8_t>(key));
  else
    c.ui.beep();
  return c.st.done ? KeyResult::leave : KeyResult::stay;
}

// ---- drawing ----

uint8_t status_attr() { return ui::make_attr(ui::colours().second_bg, ui::colours().main_fg); }
uint16_t blank_cell() { return make_cell(' ', ui::make_attr(ui::colours().main_bg, ui::colours().main_fg)); }

// Exactly 80 characters, with gaps at fixed columns: draw_status_values prints at 5, 17, 29, 40
// and 48, so moving a label means changing those numbers too.
constexpr const char* STATUS_LINE =
    "Line:     Column:     ASCII:      Attr: ub....        F1->Help  ESC->Editor Menu";

// Writes only the fixed texts of the top and bottom rows. They overwrite the cursor's values, so
// draw_status_values has to run afterwards.
void draw_status_lines(const EditorState& st) {
  const uint8_t attr = status_attr();
  const std::string name = ui::path_file_part(forms::workspace.form_path);
  // Blanks the row first, so that a shorter name or the end of walk mode leaves no old text on the
  // right.
  ui::screen_printf_at(0, 0, attr, "%-80s", "");
  // The name is cut at 20 characters to keep the right part free: with a size of 60Lx80C the text
  // ends at column 45, just before the walk's text at column 46.
  ui::screen_printf_at(0, 0, attr, "Form name: %.20s  Size: %dLx%dC", name.c_str(), form.line_count,
                       form.column_count);
  // Taken from the palette in force: set 1 gives 197, set 4 gives 206. It is read only when these
  // lines are drawn, so a new palette shows here only with status damage.
  const uint8_t cross = static_cast<uint8_t>(form.line_palette[PAL_CROSS]);
  if (st.walk_mode) {
    // The walk's own status line takes line 24; its mode stands at the end
    // of line 0, beside the palette's cross.
    ui::screen_printf_at(SCREEN_ROWS - 1, 0, attr,
                         "Graphic Walk-Around: G=Graphics E=Erase N=Neutral D=Drag P=Pick  Move %c %c %c %c  %c", 24,
                         25, 26, 27, cross);
    // The value of WalkMode is the letter itself. It lands at column 78, which leaves the last
    // column for the cross.
    ui::screen_printf_at(0, 46, attr, "  Press Escape to exit.  Mode:  %c", static_cast<char>(st.walk));
    ui::screen_put_cell(0, SCREEN_COLS - 1, make_cell(cross, attr));
  } else {
    ui::screen_printf_at(SCREEN_ROWS - 1, 0, attr, "%s", STATUS_LINE);
  }
}

// Prints only the values that differ from shown and stores each one as it prints, so a plain
// cursor move costs a few characters instead of a whole row. In a walk the bottom row holds other
// text without places for them, so nothing is printed.
void draw_status_values(const EditorState& st, StatusShown& shown) {
  if (st.walk_mode) return;
  const uint8_t attr = status_attr();
  const int line = cursor_form_line() + 1, column = cursor_form_column() + 1;
  // A cursor outside the form shows 32, the blank, and no cell is read.
  const int ascii = inside_form(line - 1, column - 1) ? forms::form_char(line - 1, column - 1) : ' ';
  const int cell_attr = cursor_attribute();
  const int insert = form.insert_mode ? 1 : 0;
  if (line != shown.line) ui::screen_printf_at(SCREEN_ROWS - 1, 5, attr, "%3d", shown.line = line);
  if (column != shown.column) ui::screen_printf_at(SCREEN_ROWS - 1, 17, attr, "%3d", shown.column = column);
  if (ascii != shown.ascii) ui::screen_printf_at(SCREEN_ROWS - 1, 29, attr, "%3d", shown.ascii = ascii);
  if (cell_attr != shown.attr) {
    // Six picture characters and the end mark; they fill columns 40 to 45.
    char picture[7];
    forms::attribute_picture(static_cast<forms::CellAttr>(shown.attr = cell_attr), picture);
    ui::screen_printf_at(SCREEN_ROWS - 1, 40, attr, "%6s", picture);
  }
  if (insert != shown.insert) ui::screen_printf_at(SCREEN_ROWS - 1, 48, attr, "%s", (shown.insert = insert) ? "INS" : "OVR");
}

// The cells of one form line from a window column on, into a row buffer.
void form_cells(int line, int column, int count, uint16_t* out) {
  // A cell takes two bytes, the character and then its colour: with first_column 10 and window
  // column 5, reading starts at byte 30. The caller must keep line and count inside the form.
  const uint8_t* cells = form.cells[line] + 2 * (form.first_column + column);
  for (int c = 0; c < count; ++c, cells += 2) out[c] = make_cell(cells[0], cells[1]);
}

// The window's cells of an area, from the form, a row at a time.
void draw_area(const WindowRect& a) {
  // Holds one screen row; damage_in_window has already cut the area to the window's columns.
  uint16_t row[SCREEN_COLS];
  for (int r = a.row; r < a.row + a.rows; ++r) {
    form_cells(form.first_line + r, a.column, a.columns, row);
    // Window row 0 goes to screen row 1, since screen row 0 shows the form's name.
    ui::screen_goto(1 + r, a.column);
    ui::screen_copy_in(1, a.columns, row);
  }
}

// The whole window: the form where it reaches, blanks beside and below a
// small form.
void draw_whole_window() {
  const uint16_t blank = blank_cell();
  // The low bound of 0 covers a scroll origin past the form's end, which would otherwise give a
  // negative count.
  const int lines = std::clamp<int>(form.line_count - form.first_line, 0, form.window_lines);
  const int columns = std::clamp<int>(form.column_count - form.first_column, 0, form.window_columns);
  uint16_t row[SCREEN_COLS];
  // Runs over the full window height rather than form.window_lines, so rows below a short form are
  // blanked too. For an unscrolled form of 10 lines by 40 columns, rows 0 to 9 take 40 cells and
  // then blanks; from row 10 on shown is 0 and the whole row is blank.
  for (int r = 0; r < forms::FORM_WINDOW_LINES; ++r) {
    const int shown = r < lines ? columns : 0;
    if (shown > 0) form_cells(form.first_line + r, 0, shown, row);
    std::fill(row + shown, row + SCREEN_COLS, blank);
    ui::screen_goto(1 + r, 0);
    ui::screen_copy_in(1, SCREEN_COLS, row);
  }
}

}  // namespace

// The bar is built on the first call and kept, so later calls return the same one.
const ui::MenuBar& editor_menu_bar() {
  static const ui::MenuBar bar = build_menu_bar();
  return bar;
}

// 0 stands both for an unknown code and for an item without a key, such as 802 or those of the
// Manual menu.
uint16_t editor_menu_key(int code) {
  const MenuItem* item = menu_item(code);
  return item ? item->key : 0;
}

void EditorScreen::start() {
  editor_start(st_);
  shown_ = StatusShown{};
}

// Runs one key's command; the changed cells reach the form's window only with the next draw. False
// tells the caller to stop.
bool EditorScreen::key(uint16_t key) {
  EditorContext c{st_, ui_};
  handle_key(c, key);
  // The question is answered true only once, so the answer is kept as damage until the next draw.
  if (ui_.take_screen_written()) st_.damage.status = true;
  return !st_.done;
}

// Brings the screen up to date with the damage and then clears it, so a change is drawn once. The
// order matters for the bottom row: its fixed text comes first, the cursor's values over it.
void draw_editor(EditorState& st, StatusShown& shown) {
  if (st.damage.view) {
    draw_whole_window();
  } else {
    WindowRect areas[Damage::MAX_RECTS];
    const int n = damage_in_window(st.damage, areas);
    for (int i = 0; i < n; ++i) draw_area(areas[i]);
  }
  if (st.damage.status) {
    draw_status_lines(st);
    // The fixed text has just covered the old values, so the record of what stands on the screen
    // starts afresh.
    shown = StatusShown{};
  }
  st.damage = Damage{};
  draw_status_values(st, shown);
  // cursor_line counts from the window's top, so it needs the same shift by one row as the cells.
  bios_set_cursor_pos(1 + form.cursor_line, form.cursor_column);
  if (form.insert_mode)
    ui::cursor_block();
  else
    ui::cursor_normal();
  ui::cursor_show();
}

// shown_ lives on between draws, which lets the next one leave out numbers that have not changed.
void EditorScreen::draw() { draw_editor(st_, shown_); }

void form_editor(EditorUi& ui) {
  ui::UiScope scope(0);
  std::vector<int> help;
  for (int i = 0; i < EDITOR_HELP_COUNT; ++i) help.push_back(EDITOR_HELP_FIRST + i);
  ui::help_set(help);
  // The editor takes the whole screen and gives it back as it found it.
  std::vector<uint16_t> saved(static_cast<size_t>(SCREEN_ROWS) * SCREEN_COLS);
  ui::screen_goto(0, 0);
  ui::screen_copy_out(SCREEN_ROWS, SCREEN_COLS, saved.data());
  EditorScreen screen(ui);
  screen.start();
  // Draws before waiting for a key, so the form is up before the first one and a command's result
  // before the next. No draw follows the key that ends the editor, as the old screen comes back at
  // once.
  do screen.draw();
  while (screen.key(ui::get_key()));
  // Same corner and size as in the saving above, so each cell returns to its place.
  ui::screen_goto(0, 0);
  ui::screen_copy_in(SCREEN_ROWS, SCREEN_COLS, saved.data());
}

}  // namespace editor
