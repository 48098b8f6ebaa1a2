// The hooks of a table without indexes, and the installed ones.
#include "engine/index_hooks.h"

#include "engine/table.h"

namespace engine {

namespace {

// Without an index layer a table has no index: the engine never asks to
// order by one (selected_index stays -1), and upkeep has nothing to do.
class NoIndexes final : public IndexHooks {
 public:
  int first(TableHandle&, bool, int32_t*) override { return 3; }
  int step(TableHandle&, int32_t, int32_t* moved, int32_t*) override {
    *moved = 0;
    return 0;
  }
  int check_unique(TableHandle&, int32_t) override { return 0; }
  int maintain(TableHandle&, int32_t, bool) override { return 0; }
  int flush(TableHandle&) override { return 0; }
  void release_header_lock(TableHandle&) override {}
  int lock_all(TableHandle&) override { return 0; }
  void abandon_changes(TableHandle&) override {}
  int handle_of(TableHandle&, const platform::FileId&, bool*) override { return -1; }
  void reread_held(TableHandle&) override {}
  int close_all(TableHandle& t) override {
    t.first_index = -1;
    t.selected_index = -1;
    return 0;
  }
  int reopen_all(TableHandle&, bool) override { return 0; }
};

NoIndexes no_indexes;
IndexHooks* current_hooks = &no_indexes;

}  // namespace

IndexHooks& index_hooks() { return *current_hooks; }

IndexHooks* set_index_hooks(IndexHooks* hooks) {
  IndexHooks* previous = current_hooks;
  current_hooks = hooks ? hooks : &no_indexes;
  return previous;
}

}  // namespace engine
