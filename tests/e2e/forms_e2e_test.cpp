// A table that another dBASE program wrote, opened in the built program:
// the manual page and the message of a table that is not there, the
// question about a form, the automatic form on the screen and in Form-View,
// a description, and the form, names and companion files written beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/e2e_fixture.h"

using testing_support::Bytes;
using testing_support::file_bytes;
using testing_support::operator+;
using testing_support::text;

namespace {

class FormsE2E : public e2e::Journey {
 protected:
  // The file of the directory whose name is name in any case, or "".
  std::string find(const std::string& name) {
    auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (lower(e.path().filename().string()) == lower(name)) return e.path().string();
    return "";
  }
  // Runs python3-dbf (Debian's interpreter) on a script; its output.
  std::string python(const std::string& script, int* status) {
    const std::string file = dir + "/peer.py";
    std::ofstream(file) << script;
    return e2e::run_command({"/usr/bin/python3", file}, status);
  }
};

// Line graphics as the terminal shows them.
const std::string BAR = "\xe2\x94\x82";
const std::string TOP_LEFT = "\xe2\x94\x8c";
const std::string BOTTOM_LEFT = "\xe2\x94\x94";
const std::string LINE = "\xe2\x94\x80";


TEST_F(FormsE2E, ATableOfAnotherProgramGetsItsFormAndDescription) {
  int status = -1;
  python(
      "import dbf, datetime\n"
      "t = dbf.Table('" + dir + "/PEOPLE.DBF', 'NAME C(20); CITY C(15); BORN D; MEMBER L; SALARY N(9,2); "
      "NOTES M', dbf_type='db3')\n"
      "t.open(dbf.READ_WRITE)\n"
      "t.append(('Ada Byron', 'London', datetime.date(1915, 12, 10), True, 4200.5, 'first of all'))\n"
      "t.append(('Alan Turing', 'Wilmslow', datetime.date(1912, 6, 23), False, 3100, ''))\n"
      "t.close()\n",
      &status);
  ASSERT_EQ(status, 0);
  ASSERT_FALSE(find("people.dbf").empty());

  start(80, 25);
  run_program();
  ASSERT_TRUE(session->wait_for("Pendrix DataBase V2.63"));

  // A table that is not there: the engine's message in a box of the
  // program's own. F1 in the file selector opens the command's page.
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Select an existing database (uses same name for form)."));
  session->keys({"o"});
  ASSERT_TRUE(session->wait_for("Select Database File"));
  session->keys({"F1"});
  ASSERT_TRUE(session->wait_for("DATABASE-OPEN"));
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_gone("DATABASE-OPEN"));
  session->type("absent");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("absent.dbf"));
  EXPECT_NE(session->screen_text().find("Error!"), std::string::npos);
  session->keys({"Space"});
  ASSERT_TRUE(session->wait_for("Create, modify or select an existing database."));

  // Database-Open; an empty file name lists the tables.
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Select an existing database (uses same name for form)."));
  session->keys({"o"});
  ASSERT_TRUE(session->wait_for("Select Database File"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Unable to get description"));  // no companion file yet
  EXPECT_NE(session->screen_text().find("PEOPLE.DBF"), std::string::npos);
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Couldn't find that file."));
  session->keys({"Space"});
  ASSERT_TRUE(session->wait_for("want QUORL to create a new form (Y/N)?"));
  EXPECT_NE(session->screen_text().find("No valid form exists for this database.  Do you"), std::string::npos);
  session->keys({"y"});

  // The automatic form, its top lines under the menu bar.
  ASSERT_TRUE(session->wait_for(BAR + "CITY      :"));
  auto s = session->screen();
  EXPECT_EQ(s[3].rfind(BAR + "CITY      :", 0), 0u);
  EXPECT_EQ(s[7].rfind(BAR + "NOTES     :", 0), 0u);
  EXPECT_EQ(s[8].rfind(BOTTOM_LEFT + LINE, 0), 0u);  // the box's bottom corner

  // Form-View shows all of it: one field a line in a box.
  session->keys({"f"});
  ASSERT_TRUE(session->wait_for("Select an existing form."));
  session->keys({"v"});
  ASSERT_TRUE(session->wait_for("Use cursor keys to view other parts of form.  Esc to exit."));
  s = session->screen();
  EXPECT_EQ(s[0], "Form View");
  EXPECT_EQ(s[1].rfind(TOP_LEFT + LINE, 0), 0u);
  EXPECT_EQ(s[2].rfind(BAR + "NAME      :", 0), 0u);
  EXPECT_EQ(s[6].rfind(BAR + "SALARY    :", 0), 0u);
  EXPECT_NE(s[24].find("L001 C001"), std::string::npos);
  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for("Create, modify or select an existing form."));

  // Database-Describe, then out of the program.
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Select an existing database (uses same name for form)."));
  session->keys({"d"});
  ASSERT_TRUE(session->wait_for("Enter database description:"));
  session->type("People of the club");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_gone("Enter database description:"));
  ASSERT_NO_FATAL_FAILURE(quit_program());

  // The form: a master of 8 lines by 80 columns with its description.
  const std::string frm = find("people.frm");
  ASSERT_FALSE(frm.empty());
  const Bytes head = Bytes({'V', 1, 8, 0, 80, 0, 'M', 'I', 28}) + text("DB Form, by Pendrix DataBase");
  const Bytes form = file_bytes(frm);
  ASSERT_GT(form.size(), head.size());
  EXPECT_EQ(Bytes(form.begin(), form.begin() + static_cast<long>(head.size())), head);
  // The names of the table's fields, as python3-dbf stored them.
  const std::string fdb = find("people.fdb");
  ASSERT_FALSE(fdb.empty());
  const Bytes names = file_bytes(fdb);
  const Bytes expected_names = text("QRLM") + Bytes({7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0}) +
                               text(std::string("NAME\0CITY\0BORN\0MEMBER\0SALARY\0NOTES\0", 35));
  EXPECT_EQ(names, expected_names);
  // The companion file: the description, no calculations, no indexes.
  const std::string dbr = find("people.dbr");
  ASSERT_FALSE(dbr.empty());
  Bytes description(30, 0);
  const std::string d = "People of the club";
  std::copy(d.begin(), d.end(), description.begin());
  EXPECT_EQ(file_bytes(dbr), text("QVA") + Bytes({7, 1}) + description + Bytes(65, 0) + Bytes({0, 0, 0, 0}));

  // The other program still reads the table as it wrote it.
  const std::string out = python(
      "import dbf\n"
      "t = dbf.Table('" + dir + "/PEOPLE.DBF')\n"
      "t.open(dbf.READ_ONLY)\n"
      "for r in t: print(r.name.strip(), r.city.strip(), r.born, r.member, r.salary, repr(r.notes.strip()))\n"
      "t.close()\n",
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "Ada Byron London 1915-12-10 True 4200.5 'first of all'\n"
            "Alan Turing Wilmslow 1912-06-23 False 3100.0 ''\n");
}

}  // namespace
