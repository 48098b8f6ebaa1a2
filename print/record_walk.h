// The records of a multi-record print run as its command walks them: the
// selected records in order, and the question asked about each.
#pragma once

namespace print {

class RecordWalk {
 public:
  virtual ~RecordWalk() = default;
  // Puts the current record into the form's fields; false when it could
  // not be read (the run ends).
  virtual bool place() = 0;
  // Moves to the next selected record; false when there is none or the
  // move failed.
  virtual bool advance() = 0;
  // The question about a record or page ("Print this label record"):
  // 'Y', 'N', 'A' for all the rest, or 27 to stop.
  virtual int ask(const char* question) = 0;
  // A question answered with Y or N only ("Print this last page (Y/N)? ").
  virtual bool ask_yes_no(const char* question) = 0;
  // A line for the message line ("Searching ...", "Printing all ...").
  virtual void tell(const char* text) { (void)text; }
};

// The question a run asks about each record or page until the user answers
// A: from then on everything is printed and all_text is shown once.
class RunQuestion {
 public:
  enum class Answer { print, skip, stop };
  RunQuestion(const char* question, const char* all_text) : question_(question), all_text_(all_text) {}
  Answer ask(RecordWalk& walk) {
    if (all_) return Answer::print;
    const int answer = walk.ask(question_);
    if (answer == 27) return Answer::stop;
    if (answer == 'N') return Answer::skip;
    if (answer == 'A') {
      all_ = true;
      walk.tell(all_text_);
    }
    return Answer::print;
  }
  bool all() const { return all_; }
  // "Searching ..." while the user is still asked.
  void searching(RecordWalk& walk) const {
    if (!all_) walk.tell("Searching ...");
  }

 private:
  const char* question_;
  const char* all_text_;
  bool all_ = false;
};

}  // namespace print
