// The label, report or other form that a print command loads in place of
// the database's own, and the own form loaded again however the command ends.
#pragma once

#include <string>

namespace print {

// While it lives, the command may load alternate forms through it; when it
// goes, the database's own form is loaded again (once something else was
// loaded), alt_form_in_use is cleared, the index that was active at the
// start is active again when asked for, and the current record is shown.
class AlternateForm {
 public:
  enum class Index { keep_choice, restore };
  explicit AlternateForm(Index index = Index::keep_choice);
  ~AlternateForm();
  AlternateForm(const AlternateForm&) = delete;
  AlternateForm& operator=(const AlternateForm&) = delete;

  // Loads and binds path (without extension, as the file selector gives
  // it): its directory becomes alt_form_dir, the path alt_form_path. The
  // result of open_form_for_database (0, or -1, -9, -6 after its message).
  int open(const std::string& path);
  // The same for alt_form_path as it stands (set by a report file).
  int open_stored();
  bool in_use() const { return touched_; }

 private:
  bool touched_ = false;
  bool restore_index_ = false;
  int previous_index_ = -1;
  std::string previous_index_name_;
};

}  // namespace print
