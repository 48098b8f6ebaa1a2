// The resets of every layer, in one routine for the tests of any layer.
//
// Each layer's reset is named here as a weak reference: in a test program
// that does not link a layer the reference stays null, and that layer has
// no state to put back; where the layer is linked the reference is its
// reset. So the engine's tests and the whole program's tests call the same
// routine, and a test layer links only the layers below it.
#include "tests/support/program_reset.h"

#define QUORL_WEAK __attribute__((weak))

namespace shell {
void shell_reset() QUORL_WEAK;
}
namespace records {
void fill_reset() QUORL_WEAK;
}
namespace print {
void print_state_reset() QUORL_WEAK;
void print_options_reset() QUORL_WEAK;
}  // namespace print
namespace database {
void navigate_reset() QUORL_WEAK;
void field_setup_reset() QUORL_WEAK;
void workspace_ops_reset() QUORL_WEAK;
}  // namespace database
namespace editor {
void editor_memory_reset() QUORL_WEAK;
}
namespace forms {
void workspace_reset() QUORL_WEAK;
void form_state_reset() QUORL_WEAK;
void form_file_hooks_reset() QUORL_WEAK;
}  // namespace forms
namespace config {
void config_file_reset() QUORL_WEAK;
void config_reset() QUORL_WEAK;
}  // namespace config
namespace ui {
void ui_reset() QUORL_WEAK;
}
void expr_reset() QUORL_WEAK;
namespace engine {
void engine_reset() QUORL_WEAK;
void index_reset() QUORL_WEAK;
}  // namespace engine
namespace platform {
void shutdown_reset() QUORL_WEAK;
void mem_fail_from(long n) QUORL_WEAK;
}  // namespace platform

namespace testing_support {

namespace {

void run(void (*reset)()) {
  if (reset) reset();
}

}  // namespace

void program_reset() {
  // The higher layers first: they hold handles of the lower ones (the
  // workspace its side files and tables, the tables their indexes).
  run(shell::shell_reset);
  run(records::fill_reset);
  run(print::print_state_reset);
  run(print::print_options_reset);
  run(database::navigate_reset);
  run(database::field_setup_reset);
  run(database::workspace_ops_reset);
  run(editor::editor_memory_reset);
  run(forms::workspace_reset);
  run(forms::form_state_reset);
  run(forms::form_file_hooks_reset);
  run(config::config_file_reset);
  run(config::config_reset);
  run(ui::ui_reset);
  run(expr_reset);
  run(engine::engine_reset);
  run(engine::index_reset);
  run(platform::shutdown_reset);
  if (platform::mem_fail_from) platform::mem_fail_from(0);
}

}  // namespace testing_support
