// Writers killed at random moments and writers racing each other on one
// table with two indexes: afterwards every confirmed record is there with
// exactly its keys, and the index test finds nothing wrong.
//
// QUORL_KILLS (kills of each kind, 12 by default) and QUORL_RACE_RUNS
// (runs of eight processes, 2 by default) set how long they go on; see
// tests/README.md for the full counts.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>

#include "child_processes.h"
#include "engine/journal.h"
#include "index_fixture.h"

using namespace engine;
using namespace engine_test;
using namespace index_test_support;
using testing_support::file_exists;

namespace {

int from_environment(const char* name, int fallback) {
  const char* s = std::getenv(name);
  return s && std::atoi(s) > 0 ? std::atoi(s) : fallback;
}

class CrashTest : public ChildProcesses<IndexTest> {
 protected:
  // The table with NAME and NUM indexed, and `records` records.
  void make_table(int records) {
    make_names("t", {});
    for (int k = 1; k <= records; ++k) ASSERT_EQ(append("S" + std::to_string(k), k), 0);
    ASSERT_GE(index_create(path("a"), "NAME", false), 0);
    ASSERT_GE(index_create(path("b"), "NUM", false), 0);
    table_close_all();
  }
  int open_all() {
    if (table_open(path("t")) < 0) return -1;
    a = index_open(path("a"));
    b = index_open(path("b"));
    return a >= 0 && b >= 0 ? 0 : -1;
  }
  // Every record has one key in each index and nothing else is there.
  void expect_sound() {
    const int32_t count = table_record_count();
    EXPECT_EQ(tested(a), 0);
    EXPECT_EQ(tested(b), 0);
    EXPECT_EQ(static_cast<int32_t>(walk(a).size()), count);
    EXPECT_EQ(static_cast<int32_t>(walk(b).size()), count);
  }
  std::string name_of(int32_t recno) {
    if (table_go(recno) != 0) return "?";
    std::string s = field_string(0);
    s.erase(s.find_last_not_of(' ') + 1);
    unlock(-1);
    return s;
  }
  int a = -1;
  int b = -1;
};

// What a writer tells the parent: it is about to write (recno, seq), or it
// has written it. An append's recno is 0 in its notice.
struct Notice {
  char kind;  // 'i' intent, 'c' confirmed
  int32_t recno;
  int32_t seq;
};

void send_notice(int fd, char kind, int32_t recno, int32_t seq) {
  const Notice n{kind, recno, seq};
  if (write(fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(91);
}

std::vector<Notice> read_notices(int fd) {
  std::vector<Notice> out;
  Notice n;
  while (read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) out.push_back(n);
  return out;
}

TEST_F(CrashTest, KilledAppendersAndRewritersLeaveEveryConfirmedRecordWithItsKeys) {
  constexpr int START = 40;
  make_table(START);
  const int kills = from_environment("QUORL_KILLS", 12);
  std::mt19937 random(20261221);
  std::map<int32_t, std::string> expected;  // recno -> name, confirmed
  for (int k = 1; k <= START; ++k) expected[k] = "S" + std::to_string(k);
  int32_t confirmed_count = START;
  for (int round = 0; round < 2 * kills; ++round) {
    const bool appending = round % 2 == 0;
    // Half the writers wait for the disk, half only for the kernel: the
    // kill then lands in the syncs as well as between the writes.
    const bool syncing = round % 4 < 2;
    SCOPED_TRACE((appending ? "append round " : "rewrite round ") + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const uint32_t seed = static_cast<uint32_t>(random());
    const pid_t writer = spawn([&](RecordingReporter& r) {
      close(fds[0]);
      r.retries_before_giving_up = 1000;
      journal_set_sync(syncing);
      if (open_all() != 0) return 1;
      std::mt19937 pick(seed);
      send_notice(fds[1], 'r', 0, 0);
      for (int32_t seq = 1;; ++seq) {
        const std::string name = (appending ? "A" : "W") + std::to_string(round) + "_" + std::to_string(seq);
        int32_t recno = 0;
        if (!appending) recno = 1 + static_cast<int32_t>(pick() % static_cast<uint32_t>(table_record_count()));
        send_notice(fds[1], 'i', recno, seq);
        if (appending ? append(name, seq) != 0 : rename_record(recno, name) != 0) return 2;
        if (unlock(-1) != 0) return 3;
        send_notice(fds[1], 'c', appending ? table_recno() : recno, seq);
      }
    });
    close(fds[1]);
    // While appends go on and after the kill, a reader seeks the names the
    // table held before: it must find each of them every time, with no
    // error, however the writer left the index.
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    pid_t reader = -1;
    std::vector<std::string> known;
    for (const auto& [recno, name] : expected) known.push_back(name);
    if (appending) {
      reader = spawn([&](RecordingReporter& r) {
        close(stop[1]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        r.retries_before_giving_up = 1000;
        if (open_all() != 0) return 1;
        index_select(a);
        for (int k = 0;; ++k) {
          char c;
          if (read(stop[0], &c, 1) == 0) return 0;
          const std::string& key = known[static_cast<size_t>(k) % known.size()];
          const int found = d4seek(padded(key, 10).c_str());
          if (found != SEEK_FOUND) return 10 + found;
          if (name_of(table_recno()) != key) return 4;
          if (unlock(-1) != 0) return 3;
        }
      });
    }
    close(stop[0]);
    // The writer is killed at a random moment of its work once it is under way.
    Notice ready{};
    ASSERT_EQ(read(fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
    usleep(static_cast<useconds_t>(random() % (syncing ? 40000 : 6000)));
    kill(writer, SIGKILL);
    EXPECT_EQ(wait_exit(writer), 100 + SIGKILL);
    const std::vector<Notice> notices = read_notices(fds[0]);
    close(fds[0]);
    usleep(3000);  // the reader goes on a moment after the kill
    close(stop[1]);
    if (reader > 0) {
      EXPECT_EQ(wait_exit(reader), 0);
    }

    // The in-flight write (an intent without its confirmation) may have
    // happened or not; everything confirmed must be there.
    int32_t in_flight_recno = -1;
    int32_t in_flight_seq = 0;
    for (const Notice& n : notices) {
      const std::string name = (appending ? "A" : "W") + std::to_string(round) + "_" + std::to_string(n.seq);
      if (n.kind == 'i') {
        in_flight_recno = n.recno;
        in_flight_seq = n.seq;
      } else if (n.kind == 'c') {
        expected[n.recno] = name;
        if (appending) confirmed_count = std::max(confirmed_count, n.recno);
        in_flight_recno = -1;
      }
    }
    ASSERT_EQ(open_all(), 0) << rec.last_error();
    const int32_t count = table_record_count();
    EXPECT_GE(count, confirmed_count);
    EXPECT_LE(count, confirmed_count + (appending && in_flight_recno == 0 ? 1 : 0));
    for (const auto& [recno, name] : expected) {
      const std::string now = name_of(recno);
      if (recno == in_flight_recno && !appending) {
        const std::string maybe = "W" + std::to_string(round) + "_" + std::to_string(in_flight_seq);
        EXPECT_TRUE(now == name || now == maybe) << recno << ": " << now;
      } else {
        EXPECT_EQ(now, name) << recno;
      }
    }
    expect_sound();
    // What the next round expects: the table as it now is.
    for (int32_t n = 1; n <= count; ++n) expected[n] = name_of(n);
    confirmed_count = count;
    table_close_all();
    if (HasFailure()) break;
  }
}

TEST_F(CrashTest, AppendersAndRewritersAtOnceLeaveOneKeyPerRecord) {
  constexpr int START = 30;
  constexpr int EACH = 25;
  const int runs = from_environment("QUORL_RACE_RUNS", 2);
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    make_table(START);
    std::vector<pid_t> writers;
    for (int w = 0; w < 8; ++w) {
      const bool appending = w < 4;
      writers.push_back(spawn([&, w, appending](RecordingReporter& r) {
        r.retries_before_giving_up = 100000;
        journal_set_sync(false);
        if (open_all() != 0) return 1;
        std::mt19937 pick(static_cast<uint32_t>(run * 100 + w));
        for (int k = 1; k <= EACH; ++k) {
          const std::string name = std::string(appending ? "A" : "W") + std::to_string(w) + "_" + std::to_string(k);
          if (appending) {
            if (append(name, w * 1000 + k) != 0) return 2;
          } else {
            // Often the newest record, which an appender may still be keying.
            const int32_t count = table_record_count();
            const int32_t recno = pick() % 2 ? count : 1 + static_cast<int32_t>(pick() % static_cast<uint32_t>(count));
            if (rename_record(recno, name) != 0) return 3;
          }
          if (unlock(-1) != 0) return 4;
          usleep(static_cast<useconds_t>(pick() % 1500));
        }
        return table_close() == 0 ? 0 : 5;
      }));
    }
    for (pid_t w : writers) EXPECT_EQ(wait_exit(w), 0);
    ASSERT_EQ(open_all(), 0);
    EXPECT_EQ(table_record_count(), START + 4 * EACH);
    // Exactly the appended records, once each (a rewrite may have renamed some).
    std::set<std::string> names;
    for (int32_t n = 1; n <= table_record_count(); ++n) names.insert(name_of(n));
    EXPECT_EQ(static_cast<int32_t>(names.size()), table_record_count());
    expect_sound();
    table_close_all();
    engine_reset();
    index_reset();
    expr_install_index_keys();
    if (HasFailure()) break;
  }
}

TEST_F(CrashTest, AJournalLeftByADeadWriterIsRolledBackByTheNextOpen) {
  // A journal as a writer leaves it when it dies after the journal and
  // part of its writes: the table comes back as it was.
  make_table(5);
  const std::vector<uint8_t> dbf = file_bytes(path("t.dbf"));
  const std::vector<uint8_t> ndx = file_bytes(path("a.ndx"));
  ASSERT_EQ(open_all(), 0);
  ASSERT_EQ(lock_table_and_indexes(), 0);
  for (int k = 0; k < 30; ++k) ASSERT_EQ(append("X" + std::to_string(k), 100 + k), 0);
  ASSERT_EQ(rename_record(2, "CHANGED"), 0);
  ASSERT_EQ(index_flush(-1), 0);  // the blocks reach the files, the journal is not finished
  const std::vector<uint8_t> journal = file_bytes(path("t.dbf-journal"));
  JournalImage image;
  ASSERT_TRUE(parse_journal(journal.data(), journal.size(), &image));
  EXPECT_EQ(image.files.size(), 3u);  // the table and both indexes
  // Dying now: the files are given up without finishing.
  engine_forget();
  EXPECT_NE(file_bytes(path("t.dbf")), dbf);
  engine_reset();
  index_reset();
  expr_install_index_keys();
  ASSERT_EQ(open_all(), 0);
  EXPECT_EQ(file_bytes(path("t.dbf")), dbf);
  EXPECT_EQ(table_record_count(), 5);
  EXPECT_EQ(name_of(2), "S2");
  expect_sound();
  table_close_all();
  // Only the change counter differs from before: every reader reads it afresh.
  std::vector<uint8_t> after = file_bytes(path("a.ndx"));
  ASSERT_EQ(after.size(), ndx.size());
  EXPECT_NE(std::vector<uint8_t>(after.begin() + 20, after.begin() + 22), std::vector<uint8_t>(ndx.begin() + 20, ndx.begin() + 22));
  std::copy(ndx.begin() + 20, ndx.begin() + 22, after.begin() + 20);
  EXPECT_EQ(after, ndx);
  // The last user to close removes the finished journal.
  EXPECT_FALSE(file_exists(path("t.dbf-journal")));
}

TEST_F(CrashTest, AReaderWithTheIndexOpenRollsBackAWriterThatDied) {
  // We have the table and its indexes open, their blocks cached. Another
  // user takes the whole file, appends and renames, gets its index blocks
  // into the files and dies before it finishes: our next seek sees the
  // counter move, rolls the write back and finds what was there before.
  make_table(40);
  ASSERT_EQ(open_all(), 0);
  index_select(a);
  ASSERT_EQ(d4seek(padded("S7", 10).c_str()), SEEK_FOUND);
  ASSERT_EQ(unlock(-1), 0);
  Signal flushed;
  const pid_t writer = spawn([&](RecordingReporter&) {
    journal_set_sync(false);
    if (open_all() != 0 || lock_table_and_indexes() != 0) return 1;
    for (int k = 0; k < 300; ++k)
      if (append("X" + std::to_string(k), 500 + k) != 0) return 2;
    if (rename_record(7, "GONE") != 0 || index_flush(-1) != 0) return 3;
    flushed.send('f');
    pause();
    return 0;
  });
  flushed.parent_side();
  ASSERT_EQ(flushed.receive(), 'f');
  kill_child(writer);
  ASSERT_EQ(d4seek(padded("S7", 10).c_str()), SEEK_FOUND) << rec.last_error();
  EXPECT_EQ(table_recno(), 7);
  ASSERT_EQ(unlock(-1), 0);
  EXPECT_EQ(d4seek(padded("X5", 10).c_str()), SEEK_EOF);
  ASSERT_EQ(unlock(-1), 0);
  EXPECT_EQ(table_record_count(), 40);
  expect_sound();
}

TEST(JournalParse, TornStaleAndMalformedJournalsRecordNothing) {
  // A journal of one segment, made by hand: the header, then a segment
  // naming one file and saving four bytes of it.
  auto put64 = [](std::vector<uint8_t>& v, uint64_t x) {
    for (int k = 0; k < 8; ++k) v.push_back(static_cast<uint8_t>(x >> (8 * k)));
  };
  const uint64_t nonce = 0x1234567890ABCDEFULL;
  auto check = [&](const uint8_t* p, size_t n) { return journal_check(nonce, p, n); };
  // The header, then one segment of the given body with its check.
  auto make = [&](const std::vector<uint8_t>& body) {
    std::vector<uint8_t> j = {'Q', 'R', 'L', 'J', 'R', 'N', 'L', '1'};
    put64(j, nonce);
    put64(j, check(j.data(), 8));
    const uint32_t length = static_cast<uint32_t>(body.size());
    j.insert(j.end(), {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 0, 0});
    j.insert(j.end(), body.begin(), body.end());
    put64(j, check(body.data(), body.size()));
    return j;
  };
  std::vector<uint8_t> body = {'F', 0, 0};
  put64(body, 100);
  body.push_back(5);
  body.push_back(0);
  for (char c : std::string("t.dbf")) body.push_back(static_cast<uint8_t>(c));
  const size_t saved_at = body.size();
  body.push_back('B');
  body.push_back(0);
  put64(body, 4);
  body.insert(body.end(), {4, 0, 0, 0, 9, 8, 7, 6});
  const std::vector<uint8_t> j = make(body);

  JournalImage image;
  ASSERT_TRUE(parse_journal(j.data(), j.size(), &image));
  ASSERT_EQ(image.files.size(), 1u);
  EXPECT_EQ(image.files[0].name, "t.dbf");
  EXPECT_EQ(image.files[0].size, 100u);
  ASSERT_EQ(image.saved.size(), 1u);
  EXPECT_EQ(image.saved[0].offset, 4u);
  EXPECT_EQ(image.saved[0].bytes, (std::vector<uint8_t>{9, 8, 7, 6}));

  auto with = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
    std::vector<uint8_t> b2 = body;
    change(b2);
    return make(b2);
  };
  const struct {
    const char* what;
    std::vector<uint8_t> journal;
  } cases[] = {
      {"torn in the segment", std::vector<uint8_t>(j.begin(), j.end() - 3)},
      {"finished (header cleared)", [&] { auto v = j; std::fill(v.begin(), v.begin() + 24, 0); return v; }()},
      {"a segment of an earlier write", [&] { auto v = j; v[8] ^= 1; v[16] = 0; return v; }()},
      {"a saved byte changed", [&] { auto v = j; v[v.size() - 9] ^= 1; return v; }()},
      {"saved bytes of a file never named", with([&](std::vector<uint8_t>& b2) { b2[saved_at + 1] = 3; })},
      {"a file named out of turn", with([&](std::vector<uint8_t>& b2) { b2[1] = 1; })},
      {"saved bytes running past the segment", with([&](std::vector<uint8_t>& b2) { b2[saved_at + 10] = 9; })},
      {"an unknown record", with([&](std::vector<uint8_t>& b2) { b2[saved_at] = 'Z'; })},
      {"a length running past the end", [&] { auto v = j; v[25] = 0xFF; return v; }()},
      {"too short for a header", std::vector<uint8_t>(j.begin(), j.begin() + 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(parse_journal(c.journal.data(), c.journal.size(), &image));
  }
  // Every cut of a whole journal parses without reading past it.
  for (size_t n = 0; n < j.size(); ++n) {
    std::vector<uint8_t> v(j.begin(), j.begin() + static_cast<long>(n));
    EXPECT_FALSE(parse_journal(v.data(), v.size(), &image)) << n;
  }
}

}  // namespace
