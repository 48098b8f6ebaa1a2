// The engine's error table and the composition of its messages.
#include "engine/error.h"

#include "engine/reporter.h"

namespace engine {

namespace {

// Each text is a string literal, so the pointers handed out by engine_error_text stay valid for
// the whole run and must not be freed.
struct CodeText {
  int code;
  const char* text;
};

constexpr CodeText CODE_TABLE[] = {
    {100, "Creating File"},
    {120, "Opening File"},
    {140, "Reading from File"},
    {160, "Writing to File"},
    {180, "Closing File"},
    {190, "Unable to access file"},
    {200, "File is not a Database:"},
    {240, "No Open Database"},
    {260, "Record Length is Too Large"},
    {280, "Changing Database Size"},
    {290, "Closing Database File"},
    {300, "Building Index File"},
    {310, "Closing Index File"},
    {320, "File is not an Index File"},
    {330, "Index File is Missing a Key"},
    {335, "Index File Record does not Exist"},
    {340, "Key is not Unique"},
    {350, "Key Evaluates to Logical Result"},
    {360, "Key Length or Type has Changed"},
    {370, "Key Length over 100 Characters"},
    {380, "Seek on Database with no Index File"},
    {400, "Locking a File"},
    {401, "Record already in use, file"},
    {402, "File header already in use, file"},
    {403, "File already in use:"},
    {450, "Unlocking a File"},
    {500, "Database not Located while Evaluating Expression"},
    {510, "Executing Null Expression"},
    {515, "Illegal Date"},
    {520, "Expecting \",\" or \")\" while Evaluating Expression"},
    {530, "Expression is not Complete"},
    {540, "Overflow while Evaluating Expression"},
    {550, "Parameter or Operator has the Wrong Type: "},
    {560, "Right Bracket Missing in Expression"},
    {570, "Unrecognized Function in Expression"},
    {575, "Unrecognized Operator in Expression"},
    {580, "Unrecognized Value in Expression"},
    {590, "Unterminated String in Expression"},
    {591, "Memo Field Not Permissible in Expression:"},
    {600, "Editing Memo File with Editor"},
    {620, "Memo File Name Inconsistency"},
    {640, "Memo File Entry is over 32767 Bytes"},
    {900, "Out of Memory"},
    {920, "Memory Allocation Error"},
    {950, "Overwritten Memory"},
};

// Counts the characters between the apostrophes, the " ..." marker included. It must stay at least
// 4, because a shortened context gives up its last four characters to the marker.
constexpr size_t CONTEXT_MAX = 76;

}  // namespace

// Scans from the top, so with a duplicated code the earlier entry would win.
const char* engine_error_text(int code) {
  for (const CodeText& c : CODE_TABLE)
    if (c.code == code) return c.text;
  return nullptr;
}

// Code 120 with the contexts "A.DBF" and "" gives Opening File 'A.DBF'. A code without a table
// text still yields a message: 999 starts as "Error 999".
std::string engine_message(int code, std::initializer_list<std::string_view> contexts) {
  const char* text = engine_error_text(code);
  std::string message = text ? text : "Error " + std::to_string(code);
  for (std::string_view context : contexts) {
    // Skipped before the opening apostrophe is added, so an absent context leaves no empty pair of
    // quotes.
    if (context.empty()) continue;
    message += " '";
    message.append(context.substr(0, CONTEXT_MAX));
    // This must come before the closing apostrophe, since it overwrites the last four characters
    // of the message. An 80-character context is first cut to 76, and then characters 73 to 76
    // become the marker.
    if (context.size() > CONTEXT_MAX) message.replace(message.size() - 4, 4, " ...");
    message += "'";
  }
  return message;
}

// The 0 says nothing about success; a caller that has to signal failure returns its own code
// afterwards.
int engine_error(int code, std::initializer_list<std::string_view> contexts) {
  reporter().error_box(engine_message(code, contexts));
  return 0;
}

}  // namespace engine
