// What the label and report tests share: the sample database made by the
// demo generator and opened, a walk over chosen records that answers the
// run's questions from a script, and print runs into a file.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "print/print_job.h"
#include "print/print_options.h"
#include "print/record_walk.h"
#include "tests/forms/forms_fixture.h"
#include "tests/print/print_fixture.h"

namespace print_test {

// The records given, in order, each put into the form as it is reached.
class NumberWalk final : public print::RecordWalk {
 public:
  explicit NumberWalk(std::vector<int32_t> records) : records_(std::move(records)) {}
  // Records 1 to n.
  static NumberWalk first(int n);
  bool place() override;
  bool advance() override { return ++at_ < records_.size(); }
  int ask(const char* question) override;
  bool ask_yes_no(const char* question) override;
  void tell(const char* text) override { told.push_back(text); }

  std::deque<int> answers;  // then 'Y'
  std::vector<std::string> questions;
  std::vector<std::string> told;

 private:
  std::vector<int32_t> records_;
  size_t at_ = 0;
};

class DemoTest : public forms_test::FormsTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A file of the sample's folder.
  std::string demo(const std::string& name) const { return dir + "/demo/" + name; }
  // One job into a print file: begin, body, end; the file's bytes.
  Bytes run(const std::function<void(print::PrintJob&)>& body);
  // The stored text of a field of a record of people.dbf.
  static std::string value(int32_t recno, const char* field);
  // A stored CCYYMMDD date as MM/DD/YY shows it.
  static std::string shown_date(const std::string& stored);
  // Text cut or padded with blanks to width.
  static std::string pad(const std::string& text, size_t width);

  RecordingMonitor monitor;
  print::PrintOptions options;
  print::JobSummary summary;
};

}  // namespace print_test
