// The hooks of later layers.
#include "records/hooks.h"

#include "forms/workspace.h"

namespace records {

RecordHooks record_hooks;

bool has_field_calculations() {
  const forms::Workspace& w = forms::workspace;
  if (w.db_handle < 0) return false;
  for (const std::string& c : w.field_calcs)
    if (!c.empty()) return true;
  return false;
}

}  // namespace records
