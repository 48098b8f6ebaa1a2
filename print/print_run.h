// What the print commands share around a run: the walk over the selected
// records with its questions, the record current before it put back, the
// job's end told to the user, and one job of the form in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "print/print_job.h"
#include "print/print_screen.h"
#include "print/record_walk.h"

namespace print {

// The selected records of the open database, from the current one on:
// each shown in the form as it is reached.
class SelectionWalk final : public RecordWalk {
 public:
  bool place() override;
  bool advance() override;
  int ask(const char* question) override;
  bool ask_yes_no(const char* question) override;
  void tell(const char* text) override;
};

// The record current when a command began, read again at its end, once
// the selection is dropped (also when the command ends early).
class StartRecord {
 public:
  StartRecord();
  ~StartRecord();
  StartRecord(const StartRecord&) = delete;
  StartRecord& operator=(const StartRecord&) = delete;
  // Drops the selection, reads the start record again and blanks the
  // message line; nothing more happens when the object goes.
  void restore();

 private:
  int32_t recno_ = 0;
  bool restored_ = false;
};

// The end of a job: the status window closed, a print file's errors or a
// printer that did not take the job told, and with summary the box of
// records printed. The summary is returned.
JobSummary end_job(PrintJob& job, PrintScreen& screen, bool summary);
// The same for a job that has ended, its windows closed.
void tell_job_end(const JobSummary& summary, bool with_summary);

// A window of text lines with one input after a prompt on the line
// below them: the text typed (without blanks around it), or nothing after
// Esc.
std::optional<std::string> ask_in_window(const char* title, const std::vector<std::string>& lines, const char* prompt,
                                         int length, const char* allowed, const std::string& start);

// A box with text (its lines begun with "\n") that waits for a key
// ("Printing Complete. ...").
void show_complete_box(const std::string& text);

// The form in memory printed as one job through the output the print
// setup chose, without a summary (Print-Single, Form-Print, the record
// screens). 0, -1 cancelled, 1 abandoned.
int print_form_once();

}  // namespace print
