// The on-line manual viewer.
#include "ui/manual.h"

#include <cstring>

#include "platform/files.h"
#include "platform/keycodes.h"
#include "platform/os.h"
#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/settings.h"

namespace ui {

// Looks up help locations in an index held in memory and shows the matching stretches of a text
// file as pages in a full-screen window. manual_load_index fills the table that manual_page_offset
// searches, so it has to run before pages can be found. manual_render_page turns an offset into
// coloured text in the window's buffer, opening the text file anew for each page. show_manual
// drives it from a list of locations, either the current help context or the list left by
// manual_set_topics.
uint8_t manual_index[MANUAL_INDEX_SIZE];
HelpContext manual_topics;
bool manual_help_active = false;

std::string manual_dir() { return platform::with_slash(settings.program_dir); }

namespace {

// A manual file of the program's directory, for reading.
bool open_manual_file(const char* name, platform::FileHandle* file) {
  return platform::FileHandle::open(platform::files(), manual_dir() + name, platform::Access::read,
                                    platform::Share::deny_none, platform::Create::open_existing, file)
      .ok();
}

}  // namespace

void manual_load_index() {
  std::memset(manual_index, 0, sizeof manual_index);
  platform::FileHandle file;
  if (!open_manual_file(MANUAL_INDEX_NAME, &file)) return;
  size_t got = 0;
  if (!platform::files().read(file.get(), 0, manual_index, MANUAL_INDEX_SIZE, &got).ok()) {
    // A failed read may have filled part of the table, so it is zeroed again and no half-read
    // entry can match.
    std::memset(manual_index, 0, sizeof manual_index);
    return;
  }
  // A short file reads as 0xFF bytes past its end, which match no location.
  std::memset(manual_index + got, 0xFF, MANUAL_INDEX_SIZE - got);
}

void manual_set_topics(int count, int first) {
  manual_topics = HelpContext{};
  // The cap comes before the loop because count bounds the writes into locations. Count 3 with
  // first 40 gives 40, 41, 42; a negative count skips the loop and is stored as 0.
  if (count > HELP_MAX) count = HELP_MAX;
  for (int i = 0; i < count; ++i) manual_topics.locations[i] = static_cast<int16_t>(first + i);
  manual_topics.count = static_cast<int16_t>(count < 0 ? 0 : count);
}

// Scans the 6-byte entries in order, so the first of two entries with the same location wins. Each
// holds the location in 2 bytes and the offset in 4, low byte first: 05 00 00 01 00 00 sends
// location 5 to offset 256.
long manual_page_offset(int location) {
  for (int e = 0; e < MANUAL_INDEX_ENTRIES; ++e) {
    const uint8_t* p = manual_index + e * 6;
    const uint16_t loc = static_cast<uint16_t>(p[0] | (p[1] << 8));
    if (loc != static_cast<uint16_t>(location)) continue;
    // Each byte is widened to 32 unsigned bits first; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<long>(static_cast<uint32_t>(p[2]) | (static_cast<uint32_t>(p[3]) << 8) |
                             (static_cast<uint32_t>(p[4]) << 16) | (static_cast<uint32_t>(p[5]) << 24));
  }
  return -1;
}

// Text gathers in run and is written out at a colour switch or at the page's end. Failures are
// written into the window as the page itself, so the caller gets no error back.
void manual_render_page(Window* win, int location) {
  const auto& c = colours();
  const std::string dir = manual_dir();
  const long offset = manual_page_offset(location);
  const int plain = make_attr(c.alt_bg, c.main_fg);
  if (offset < 0) {
    window_buffer_printf_attr(win, plain, "\n\n\n\n   No help available for this help/manual location.");
    window_buffer_printf_attr(win, plain, "\n   Please ensure %s and %s are in default directory.", MANUAL_TEXT_NAME,
                              MANUAL_INDEX_NAME);
    window_buffer_printf_attr(win, plain, "\n\n   Installed path: %s", dir.c_str());
    return;
  }
  platform::FileHandle file;
  if (!open_manual_file(MANUAL_TEXT_NAME, &file)) {
    window_buffer_printf_attr(win, plain, "\n\n\n\n   Error opening %s!  Both %s AND %s must", MANUAL_TEXT_NAME,
                              MANUAL_TEXT_NAME, MANUAL_INDEX_NAME);
    window_buffer_printf_attr(win, plain, "\n   be available in the installed path before it can be accessed!");
    window_buffer_printf_attr(win, plain, "\n\n   Installed path: %s", dir.c_str());
    return;
  }
  bool second_fg = false;
  bool second_bg = false;
  auto attr = [&] {
    return make_attr(second_bg ? c.second_bg : c.alt_bg, second_fg ? c.second_fg : c.main_fg);
  };
  std::string run;
  auto flush = [&] {
    if (!run.empty()) window_buffer_puts(win, attr(), run.c_str());
    run.clear();
  };
  // The page runs from its offset to the next "#" or the end of the file.
  uint8_t block[4096];
  uint64_t at = static_cast<uint64_t>(offset);
  for (bool page_ends = false; !page_ends;) {
    size_t got = 0;
    if (!platform::files().read(file.get(), at, block, sizeof block, &got).ok() || got == 0) break;
    at += got;
    for (size_t i = 0; i < got && !page_ends; ++i) {
      const uint8_t ch = block[i];
      if (ch == '#') {
        page_ends = true;
      } else if (ch == MANUAL_FG_SWITCH || ch == MANUAL_BG_SWITCH) {
        // Text gathered so far belongs to the old colours, so it goes out before the flag flips.
        flush();
        bool& second = ch == MANUAL_FG_SWITCH ? second_fg : second_bg;
        second = !second;
      } else if (ch != '\r' && ch != 0) {
        // Carriage returns are left out, so CR LF makes one line break; a zero byte would cut the
        // run short at c_str().
        run += static_cast<char>(ch);
      }
    }
  }
  flush();
}

namespace {

void status_line(Window* win, int location, int page, int pages) {
  const auto& c = colours();
  window_goto(22, 2, win);
  window_buffer_printf_attr(win, make_attr(c.alt_bg, c.second_fg),
                            "Free system memory %ldk.  Location %d page %d of %d.  Press any key.",
                            platform::os_facts().free_kb, location, page, pages);
}

}  // namespace

void show_manual(int use_help_context) {
  const auto& c = colours();
  manual_help_active = true;
  Window win;
  window_create(OPEN_ZOOM, 0, 0, make_attr(c.alt_bg, c.border_fg), BORDER_DOUBLE, make_attr(c.alt_bg, c.second_fg), 79,
                24, &win);
  window_set_title(TITLE_TOP_CENTRE, " Help/Manual -- Use Home, End, PgUp, and PgDn to move around ", &win);
  ui_push(1);
  cursor_hide();
  if (!use_help_context) help_context = manual_topics;
  // A copy, so the list being paged stays the same even if help_context changes during a key wait.
  const HelpContext pages = help_context;

  if (pages.count <= 0) {
    window_buffer_printf(&win, "\n\n\n\n     Sorry no help/manual has been defined for this location.");
    window_buffer_printf(&win, "\n     Please make note of what needs to be provided here and notify us.");
    status_line(&win, pages.locations[0], 1, 1);
    window_show(&win);
    cursor_normal();
    cursor_show();
    get_key();
  } else {
    int p = 0;
    bool shown = false;
    for (;;) {
      window_goto(0, 0, &win);
      manual_render_page(&win, pages.locations[p]);
      status_line(&win, pages.locations[p], p + 1, pages.count);
      if (!shown) {
        window_show(&win);
        shown = true;
      } else {
        window_select(&win);
        window_restore_interior();
      }
      cursor_normal();
      cursor_show();
      const uint16_t k = get_key();
      bool end = false;
      switch (k) {
        case platform::KB_ESC: end = true; break;
        case platform::KB_HOME: p = 0; break;
        case platform::KB_PGUP: if (p > 0) --p; break;
        case platform::KB_END: p = pages.count - 1; break;
        case platform::KB_PGDN: if (p < pages.count - 1) ++p; break;
        default:
          // Other keys page forward and leave after the last page: with 3 pages, p goes 0, 1, 2
          // and the next key ends the viewer, whereas PgDn stays on 2.
          if (++p >= pages.count) end = true;
          break;
      }
      if (end) break;
      // Scrolls the old page out, as a shorter new page would otherwise leave its lower lines
      // standing.
      for (int i = 0; i < 24; ++i) window_buffer_puts(&win, win.text_attr, "\n");
    }
  }
  cursor_hide();
  window_close(&win);
  ui_pop();
  manual_help_active = false;
}

void manual_reset() {
  std::memset(manual_index, 0, sizeof manual_index);
  manual_topics = HelpContext{};
  manual_help_active = false;
}

}  // namespace ui
