// Labels: the sample label form printed three across with an incomplete
// last row, each label tidied on its own (fields pulled together, empty
// lines dropped), the questions of the run, and the refusals of the label
// form and of the number across.
#include <gtest/gtest.h>

#include "forms/form.h"
#include "forms/workspace.h"
#include "print/alternate_form.h"
#include "print/labels.h"
#include "tests/print/run_fixture.h"

namespace print_test {
namespace {

using forms::workspace;

std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class LabelTest : public DemoTest {
 protected:
  // The sample label of a record, as it prints with automatic field
  // positioning: the country one blank after the city.
  std::vector<std::string> label(int32_t r) {
    return {pad(value(r, "NAME"), 34), pad(rtrim(value(r, "CITY")) + " " + value(r, "COUNTRY"), 34),
            pad("Born " + shown_date(value(r, "BORN")), 34), pad("", 34), pad("", 34), pad("", 34)};
  }
  // A row of labels side by side, each line as the plain printer gets it.
  Bytes row(const std::vector<int32_t>& records) {
    Bytes out;
    for (size_t line = 0; line < 6; ++line) {
      out += "\r";
      for (int32_t r : records) out += label(r)[line];
      out += "\r\n";
    }
    return out;
  }
};

TEST_F(LabelTest, ThreeAcrossWithSevenRecordsPrintsTwoFullRowsAndALastRowOfOne) {
  const std::string own_form = workspace.form_path;
  {
    print::AlternateForm alt;
    ASSERT_EQ(alt.open(demo("labels")), 0);
    EXPECT_EQ(workspace.alt_form_in_use, 1);
    EXPECT_EQ(workspace.alt_form_dir, dir + "/demo/");
    EXPECT_EQ(print::label_form_problem(false), nullptr);
    EXPECT_EQ(print::labels_across_problem(3), nullptr);
    print::LabelSettings settings{3, true, true};
    NumberWalk walk = NumberWalk::first(7);
    walk.answers = {'Y', 'Y', 'A'};
    const Bytes printed = run([&](print::PrintJob& job) { EXPECT_EQ(print::print_labels(job, settings, walk), 0); });
    const Bytes expected = row({1, 2, 3}) + row({4, 5, 6}) + row({7}) + repeat("\r\n", 66 - 18);
    EXPECT_TRUE(same_bytes(printed, expected));
    EXPECT_EQ(summary.records_printed, 7u);
    EXPECT_EQ(walk.questions.size(), 3u);
    EXPECT_EQ(walk.told, (std::vector<std::string>{"Searching ...", "Searching ...",
                                                   "Printing all selected label records ..."}));
    // The label form is as it was loaded: nothing of the rows is left.
    EXPECT_EQ(forms::form.column_count, 34);
  }
  // The database's own form is back, with the current record in it.
  EXPECT_EQ(workspace.alt_form_in_use, 0);
  EXPECT_EQ(workspace.form_field_count, 8);
  EXPECT_EQ(workspace.form_path, own_form);
  EXPECT_EQ(forms::form.column_count, 80);
}

TEST_F(LabelTest, TheLabelFormAndTheNumberAcrossMustFitFormMemory) {
  // Form memory of 132 by 132: a label of 66 lines fits its upper half.
  forms::form.line_count = 66;
  forms::form.column_count = 34;
  EXPECT_EQ(print::label_form_problem(false), nullptr);
  forms::form.line_count = 67;
  EXPECT_STREQ(print::label_form_problem(false),
               "Label form is larger than half of maximum form size.\n See Help (F1) for further details");
  EXPECT_STREQ(print::label_form_problem(true), "Label form is larger than half of maximum form size");
  // A run is refused at once: the lower half holds the saved label.
  NumberWalk walk = NumberWalk::first(1);
  run([&](print::PrintJob& job) { EXPECT_EQ(print::print_labels(job, {1, true, false}, walk), -1); });
  EXPECT_TRUE(walk.questions.empty());
  struct Case {
    int across;
    const char* problem;
  };
  const Case cases[] = {{0, print::INVALID_LABELS_ACROSS},
                        {-2, print::INVALID_LABELS_ACROSS},
                        {1, nullptr},
                        {3, nullptr},  // 102 columns
                        {4, print::TOO_MANY_LABELS_ACROSS}};
  for (const Case& c : cases) EXPECT_EQ(print::labels_across_problem(c.across), c.problem) << c.across;
}

// Fields on one line, "~" protecting the blanks between them, with the
// values put into their cells.
struct PositionCase {
  const char* master;
  std::vector<const char*> values;
  const char* printed;
};

TEST_F(LabelTest, AutomaticPositioningPullsTheFieldsOfALineTogether) {
  const PositionCase cases[] = {
      // One blank between the first and the last name.
      {"          ~~~~~          ", {"Ann", "Lee"}, "Ann Lee                  "},
      // An empty field gives its place to the next one.
      {"          ~~~~~          ", {"", "Lee"}, "Lee                      "},
      // Each field follows the one before it at its new place.
      {"      ~~      ~~      ", {"Ann", "B", "Lee"}, "Ann B Lee             "},
      // Text before a field keeps it where it is.
      {"      ~Tel:      ", {"Ann", "123"}, "Ann    Tel:123   "},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.master);
    const std::string master = c.master;
    set_form({master}, static_cast<int>(master.size()));
    ASSERT_EQ(prepare_and_find(), 0);
    ASSERT_EQ(workspace.form_field_count, static_cast<int16_t>(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i) {
      const forms::FormField& f = workspace.form_fields[i];
      for (size_t k = 0; c.values[i][k]; ++k) forms::form_char(f.line, f.column + static_cast<int>(k)) = c.values[i][k];
    }
    // The last field is underlined: its underline moves with it and
    // stays nowhere else.
    const forms::FormField& last = workspace.form_fields[c.values.size() - 1];
    for (int k = 0; k < last.width; ++k) forms::form_attr(0, last.column + k) |= forms::ATTR_UNDERLINE;
    print::auto_position_fields();
    EXPECT_EQ(form_line(0), c.printed);
    int underlined = 0;
    for (int col = 0; col < forms::form.column_count; ++col)
      underlined += (forms::form_attr(0, col) & forms::ATTR_UNDERLINE) != 0;
    EXPECT_EQ(underlined, last.width);
  }
}

TEST_F(LabelTest, EmptyLinesAreDroppedFromEachLabelAndTheNextStartsFromTheUntouchedForm) {
  // A label of name, company, city: the second record has no company.
  set_form({"        ", "        ", "~~~~~~~~", "        "}, 8);
  ASSERT_EQ(prepare_and_find(), 0);
  workspace.form_fields[0].bound = workspace.form_fields[1].bound = workspace.form_fields[2].bound = 0;
  const std::vector<std::vector<std::string>> records = {{"Ann", "Acme", "York"}, {"Bob", "", "Leeds"}, {"Cy", "Zeta", "Hull"}};
  class Walk final : public print::RecordWalk {
   public:
    explicit Walk(const std::vector<std::vector<std::string>>& r) : records_(r) {}
    bool place() override {
      forms::clear_field_cells();
      for (int f = 0; f < 3; ++f) {
        const forms::FormField& field = forms::workspace.form_fields[f];
        const std::string& v = records_[at_][static_cast<size_t>(f)];
        for (size_t k = 0; k < v.size(); ++k) forms::form_char(field.line, field.column + static_cast<int>(k)) = v[k];
      }
      return true;
    }
    bool advance() override { return ++at_ < records_.size(); }
    int ask(const char*) override { return 'A'; }
    bool ask_yes_no(const char*) override { return true; }

   private:
    const std::vector<std::vector<std::string>>& records_;
    size_t at_ = 0;
  } walk(records);
  const print::LabelSettings settings{1, false, true};
  const Bytes printed = run([&](print::PrintJob& job) { EXPECT_EQ(print::print_labels(job, settings, walk), 0); });
  auto line = [](const std::string& text) { return "\r" + pad(text, 8) + "\r\n"; };
  const Bytes expected = line("Ann") + line("Acme") + line("York") + line("") + line("Bob") + line("Leeds") +
                         line("") + line("") + line("Cy") + line("Zeta") + line("Hull") + line("") +
                         repeat("\r\n", 66 - 12);
  EXPECT_TRUE(same_bytes(printed, expected));
  // The form itself is untouched by the tidying.
  EXPECT_EQ(form_line(2), "        ");
  EXPECT_NE(forms::form_attr(2, 0) & forms::ATTR_PROTECTED, 0);
}

TEST_F(LabelTest, AnswersSkipStopOrTakeEveryLabel) {
  print::AlternateForm alt;
  ASSERT_EQ(alt.open(demo("labels")), 0);
  // N leaves record 2 out; Esc at record 4 stops, and the two labels
  // waiting for their row are printed as a row of two.
  NumberWalk walk = NumberWalk::first(6);
  walk.answers = {'Y', 'N', 'Y', 27};
  const print::LabelSettings settings{3, true, false};
  const Bytes printed = run([&](print::PrintJob& job) { EXPECT_EQ(print::print_labels(job, settings, walk), 27); });
  EXPECT_TRUE(same_bytes(printed, row({1, 3}) + repeat("\r\n", 60)));
  EXPECT_EQ(summary.records_printed, 2u);
  EXPECT_EQ(walk.questions, std::vector<std::string>(4, "Print this label record"));
}

TEST_F(LabelTest, OneLabelOfTheCurrentRecordIsTidiedForItsPrintOnly) {
  print::AlternateForm alt;
  ASSERT_EQ(alt.open(demo("labels")), 0);
  NumberWalk walk({5});
  ASSERT_TRUE(walk.place());
  const std::string city_line = form_line(1);
  print::FileOutput out;
  ASSERT_TRUE(out.open_file(dir + "/one.prn", false));
  EXPECT_EQ(print::print_one_label(config::active_config, options, out, monitor, {1, true, true}), 0);
  Bytes expected;
  for (const std::string& l : label(5)) expected += "\r" + l + "\r\n";
  EXPECT_TRUE(same_bytes(testing_support::read_file(dir + "/one.prn"), expected + repeat("\r\n", 60)));
  EXPECT_EQ(form_line(1), city_line);
}

}  // namespace
}  // namespace print_test
