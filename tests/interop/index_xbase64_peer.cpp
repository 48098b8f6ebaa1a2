// A small libxbase64 program for the index interop test: it builds an .ndx
// index, walks one from first key to last, or seeks every record's key.
// Usage: index_xbase64_peer build table.dbf FIELD out.ndx
//        index_xbase64_peer walk table.dbf index.ndx FIELD
//        index_xbase64_peer seek table.dbf index.ndx FIELD
#include <xbase64/xbase64.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// Opens a table, does one job on an index and prints a single summary line for the caller to
// compare. A library error passed to check ends the process with status 1 before that line is
// printed. A walk judges the index by the order of its keys and by which records it reaches; a
// seek reads each record and looks its own value up again.
void check(int rc, const char* what) {
  if (rc != XB_NO_ERROR) {
    std::fprintf(stderr, "%s failed: %d %s\n", what, rc, xbXBase::GetErrorMessage(rc));
    std::exit(1);
  }
}

std::string field_text(xbDbf& d, xbShort n) {
  char buf[256];
  d.GetField(n, buf);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: index_xbase64_peer build|walk|seek table.dbf ...\n");
    return 2;
  }
  const std::string mode = argv[1];
  xbXBase x;
  xbDbf d(&x);
  check(d.OpenDatabase(argv[2]), "OpenDatabase");
  d.AutoLockOff();
  xbNdx ix(&d);
  if (mode == "build") {
    // build takes the field before the index file, the reverse of the other two modes.
    check(ix.CreateIndex(argv[4], argv[3], XB_NOT_UNIQUE, XB_OVERLAY), "CreateIndex");
    check(ix.ReIndex(), "ReIndex");
    check(d.CloseDatabase(), "CloseDatabase");
    std::printf("built\n");
    return 0;
  }
  check(ix.OpenIndex(argv[3]), "OpenIndex");
  const xbShort field = d.GetFieldNo(argv[4]);
  if (field < 0) return 3;
  const bool numeric = d.GetFieldType(field) == 'N';
  const long records = d.NoOfRecords();
  if (mode == "walk") {
    long keys = 0, order_bad = 0, twice = 0;
    std::set<long> seen;
    std::string previous_text;
    double previous_number = 0;
    // Any code but XB_NO_ERROR ends the loop, so a walk cut short by an error shows as missing
    // records.
    for (xbShort rc = ix.GetFirstKey(); rc == XB_NO_ERROR; rc = ix.GetNextKey()) {
      ++keys;
      const long recno = d.GetCurRecNo();
      if (!seen.insert(recno).second) ++twice;
      if (numeric) {
        const double v = d.GetDoubleField(field);
        if (keys > 1 && v < previous_number) ++order_bad;
        previous_number = v;
      } else {
        const std::string v = field_text(d, field);
        if (keys > 1 && v < previous_text) ++order_bad;
        previous_text = v;
      }
    }
    // With 200 records, a walk of 200 keys that meets one record twice has seen 199, giving
    // records_twice=1 and records_missing=1.
    std::printf("keys=%ld order_bad=%ld records_twice=%ld records_missing=%ld\n", keys, order_bad,
                twice, records - static_cast<long>(seen.size()));
  } else {
    long found = 0;
    for (long r = 1; r <= records; ++r) {
      check(d.GetRecord(r), "GetRecord");
      if (numeric) {
        const double v = d.GetDoubleField(field);
        // The field is read again after the seek, so with duplicate keys a different record of
        // equal value counts as found.
        if (ix.FindKey(v) == XB_FOUND && d.GetDoubleField(field) == v) ++found;
      } else {
        const std::string v = field_text(d, field);
        if (ix.FindKey(v.c_str()) == XB_FOUND && field_text(d, field) == v) ++found;
      }
    }
    std::printf("seeks=%ld found=%ld\n", records, found);
  }
  check(d.CloseDatabase(), "CloseDatabase");
  return 0;
}
