// bulletin: shows the quorl quick guide that is built into it.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "bulletin/document.h"
#include "bulletin/screen.h"
#include "bulletin/terminal.h"
#include "bulletin/viewer.h"

// Opens the terminal, sets up a blank screen, hands the built-in document to the viewer and runs
// it until it returns. An argument prints the usage instead, with status 0 for help and 2
// otherwise; a terminal that fails to open gives 1.
int main(int argc, char** argv) {
  if (argc > 1) {
    bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fprintf(help ? stdout : stderr,
                 "usage: bulletin\n"
                 "Shows the quorl quick guide. Arrows, PgUp, PgDn, Home and End scroll;\n"
                 "N goes to a line, F finds, C continues, F1-F10 jump to chapters,\n"
                 "T copies the guide to a file (or LPT1, LPT2), Esc quits.\n");
    return help ? 0 : 2;
  }
  // Comes before open, which asks the locale's codeset whether to draw Unicode glyphs.
  std::setlocale(LC_ALL, "");

  bulletin::Terminal terminal;
  std::string error;
  if (!terminal.open(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  bulletin::Screen screen;
  bulletin::screen_reset(screen);
  bulletin::Viewer viewer;
  bulletin::viewer_init(viewer, bulletin::builtin_document(), screen, terminal);
  bulletin::run_viewer(viewer);
  terminal.close();
  return 0;
}
