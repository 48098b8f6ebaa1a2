// The on-line manual: the index from help locations to pages, and the
// full-screen viewer that F1 and the Manual menu open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/uistate.h"
#include "ui/window.h"

namespace ui {

constexpr size_t MANUAL_INDEX_SIZE = 1500;  // 250 entries of 6 bytes
constexpr int MANUAL_INDEX_ENTRIES = 250;
constexpr const char* MANUAL_TEXT_NAME = "QUORL_HM.TXT";
constexpr const char* MANUAL_INDEX_NAME = "QUORL_HM.INX";
// Page text colour switches: 0x1E foreground, 0x1F background.
constexpr uint8_t MANUAL_FG_SWITCH = 0x1E;
constexpr uint8_t MANUAL_BG_SWITCH = 0x1F;

// The index as read from the file (zeros when there is none).
extern uint8_t manual_index[MANUAL_INDEX_SIZE];
// The list the Manual menu commands show.
extern HelpContext manual_topics;
// Set while the viewer runs: F1 is then an ordinary key.
extern bool manual_help_active;

// Reads the index from the program directory; at start-up and after the
// configuration changed.
void manual_load_index();
// The topic list becomes count consecutive locations from first.
void manual_set_topics(int count, int first);
// The offset of location's page in the text, or -1 when the index has none.
long manual_page_offset(int location);
// Renders the page of location into the contents of win from its cursor.
void manual_render_page(Window* win, int location);
// Shows the pages of the help context (use_help_context 1) or of the topic
// list (0), one after the other.
void show_manual(int use_help_context);

// The directory the manual files are read from, with a trailing "/".
std::string manual_dir();

void manual_reset();

}  // namespace ui
