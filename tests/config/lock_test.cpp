// The configuration lock: its file, the rule that decides whether it
// holds, and Config-Lock's prompt and messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "config/lock.h"
#include "config/lock_file.h"
#include "platform/keycodes.h"
#include "tests/config/config_screen_fixture.h"
#include "ui/keys.h"

using namespace config;
using namespace platform;
using testing_support::ConfigScreenTest;
using testing_support::KeyScript;
using testing_support::read_file;

namespace {

// Runs the lock command with typed passwords and checks its messages, the file quorl.foo and the
// answer of lock_check. The lock lives in the file system: the file's type and write bits decide
// whether it holds, and its content matters when a password is tried. The tests therefore change
// mode and content separately. The command takes no path, so the fixture makes the scratch
// directory the current one. The last test gives the file parser bytes directly and needs no
// screen.
const std::string PASSWORD = "Sesame-42x";  // ten characters

class LockTest : public ConfigScreenTest {
 protected:
  void SetUp() override {
    ConfigScreenTest::SetUp();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override {
    // Leaves the scratch directory before it is removed, so later tests do not start in a
    // directory that is gone.
    std::filesystem::current_path(old_dir_);
    ConfigScreenTest::TearDown();
  }
  // Config-Lock with the text typed and Enter, and a key for the message
  // that may follow; the screens the user saw.
  std::vector<platform::Video> run_lock(const std::string& typed) {
    KeyScript s(&clock);
    // The blank stays unread when no message appears, which is why this helper does not check what
    // is left.
    s.text(typed).key(KB_ENTER).key(' ');
    use(s);
    config_lock();
    return s.shots;
  }
  std::string foo() const { return dir.file("quorl.foo"); }
  static mode_t mode_of(const std::string& path) {
    struct stat st;
    // lstat looks at a link itself and not at its target; a missing file gives 0, which matches no
    // file type.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
  }
  static bool shows(const std::vector<platform::Video>& shots, const std::string& text) {
    return shot_with(shots, text) != nullptr;
  }

 private:
  std::filesystem::path old_dir_;
};

}  // namespace

TEST_F(LockTest, LockThenUnlockWithATenCharacterPassword) {
  EXPECT_FALSE(lock_check());
  auto shots = run_lock(PASSWORD);
  EXPECT_TRUE(shows(shots, "\x10 Config - Lock \x11"));
  EXPECT_TRUE(shows(shots, "Enter password to lock: **********"));
  EXPECT_FALSE(shows(shots, PASSWORD)) << "the password is never shown";
  EXPECT_TRUE(design_locked);
  EXPECT_TRUE(lock_check());

  // The file holds the Argon2id hash, never the password, and has no
  // write bit; nothing else was left in the directory.
  const std::string bytes = read_file(foo());
  ASSERT_EQ(bytes.size(), LOCK_FILE_SIZE);
  EXPECT_EQ(bytes.find(PASSWORD), std::string::npos);
  EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
  EXPECT_TRUE(S_ISREG(mode_of(foo())));
  EXPECT_EQ(mode_of(foo()) & 0777, 0444u);
  // Counts the directory entries: quorl.foo and no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // The same letters in another case are another password.
  shots = run_lock("sESAME-42X");
  EXPECT_TRUE(shows(shots, "Enter password to unlock: **********"));
  EXPECT_TRUE(shows(shots, "Invalid password - unlock denied"));
  EXPECT_TRUE(lock_check());
  // A wrong password must not rewrite the file.
  EXPECT_EQ(read_file(foo()), bytes);

  shots = run_lock(PASSWORD);
  EXPECT_FALSE(shows(shots, "Invalid password"));
  EXPECT_FALSE(design_locked);
  // Unlocking removes the file rather than making it writable.
  EXPECT_FALSE(std::filesystem::exists(foo()));
}

TEST_F(LockTest, EscOrAnEmptyPasswordChangesNothing) {
  KeyScript s(&clock);
  s.text("abc").key(KB_ESC);
  use(s);
  config_lock();
  EXPECT_EQ(s.left(), 0u);
  EXPECT_FALSE(std::filesystem::exists(foo()));
  // Enter on an empty field, where the test above left typed text with Esc.
  run_lock("");
  EXPECT_FALSE(std::filesystem::exists(foo()));
  EXPECT_FALSE(design_locked);
}

// The lock holds only while quorl.foo is a regular file without any write
// bit; its content is not read to decide.
TEST_F(LockTest, OnlyARegularFileWithoutWriteBitsLocks) {
  struct Case {
    const char* what;
    mode_t mode;
    bool locks;
  };
  // One write bit is enough to lift the lock, whoever it belongs to: 0464 has it for the group
  // alone and 0446 for others alone.
  for (const Case c : {Case{"no write bits", 0444, true}, Case{"read by its owner alone", 0400, true},
                       Case{"owner may write", 0644, false}, Case{"group may write", 0464, false},
                       Case{"others may write", 0446, false}}) {
    dir.write("quorl.foo", "anything");
    // Set by chmod, since the mode given at creation would be cut by the umask.
    ASSERT_EQ(chmod(foo().c_str(), c.mode), 0);
    EXPECT_EQ(lock_check(), c.locks) << c.what;
    std::filesystem::permissions(foo(), std::filesystem::perms::owner_all);
    std::filesystem::remove(foo());
  }
  std::filesystem::create_directory(foo());
  // No write bit here, so the refusal can come only from its being a directory.
  chmod(foo().c_str(), 0555);
  EXPECT_FALSE(lock_check()) << "a directory";
  chmod(foo().c_str(), 0755);
  std::filesystem::remove(foo());
  dir.write("target", "x");
  // The target on its own would pass as a lock, so the refusal shows that the link is not
  // followed.
  chmod(dir.file("target").c_str(), 0444);
  std::filesystem::create_symlink(dir.file("target"), foo());
  EXPECT_FALSE(lock_check()) << "a link";
}

TEST_F(LockTest, AWritableLockFileLocksNothingAndLockingReplacesIt) {
  run_lock(PASSWORD);
  ASSERT_TRUE(lock_check());
  chmod(foo().c_str(), 0644);
  EXPECT_FALSE(lock_check());
  // Config-Lock then locks anew, over the file that locked nothing.
  auto shots = run_lock("other");
  EXPECT_TRUE(shows(shots, "Enter password to lock: *****"));
  EXPECT_TRUE(lock_check());
  // The first password fails against the new file, so the lock still holds; the second one then
  // opens it.
  run_lock(PASSWORD);
  EXPECT_TRUE(lock_check()) << "the old password no longer unlocks";
  run_lock("other");
  EXPECT_FALSE(lock_check());
}

TEST_F(LockTest, ADamagedLockFileRefusesToUnlock) {
  run_lock(PASSWORD);
  const std::string good = read_file(foo());
  // One byte short, the right length with the wrong content, and empty.
  for (const std::string& damaged : {good.substr(0, good.size() - 1), std::string(good.size(), 'x'), std::string()}) {
    // Writable just long enough to replace the content. Without the 0444 afterwards the lock would
    // not hold, and the command would lock anew instead of trying to unlock.
    chmod(foo().c_str(), 0644);
    dir.write("quorl.foo", damaged);
    chmod(foo().c_str(), 0444);
    ASSERT_TRUE(lock_check());
    const auto shots = run_lock(PASSWORD);
    EXPECT_TRUE(shows(shots, "Password accesss - not unlocked")) << damaged.size();
    EXPECT_TRUE(lock_check());
    // The damaged file stays as it is, so a failed attempt does not lift the lock.
    EXPECT_EQ(read_file(foo()), damaged);
  }
}

TEST_F(LockTest, ALockThatCannotBeWrittenSaysSo) {
  // A directory named like the lock file's temporary place cannot be
  // replaced: here the lock file's own name is a directory.
  std::filesystem::create_directory(foo());
  // A directory does not count as a lock, so the command tries to lock and fails when it puts its
  // file in place.
  const auto shots = run_lock(PASSWORD);
  EXPECT_TRUE(shows(shots, "Saving password - not locked"));
  EXPECT_FALSE(design_locked);
  // The one entry is the directory made above; the failed attempt left no file of its own.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(LockTest, ThePasswordIsNotRecordedIntoAMacroNorLeftInTheKeyQueue) {
  ui::keyboard.recording = true;
  ui::keyboard.recorded = 0;
  // Typed ahead, the keys sit in the queue together.
  KeyScript s(&clock);
  // The cast keeps a character above 127 from becoming a negative key code.
  for (char c : PASSWORD) s.ahead(static_cast<uint8_t>(c));
  // 'z' does not occur in the password, so finding it afterwards shows that the prompt stopped
  // reading at Enter.
  s.ahead(KB_ENTER).ahead('z');
  use(s);
  config_lock();
  EXPECT_EQ(ui::get_key(), 'z') << "the keys typed after it stay";
  ui::keyboard.recording = false;
  // Proves that the queued keys were really taken as a password, without which the checks below
  // would mean little.
  ASSERT_TRUE(lock_check());
  for (int i = 0; i < ui::keyboard.recorded; ++i)
    EXPECT_NE(ui::keyboard.recording_buffer[i], PASSWORD[1]) << "a key of the password was recorded";
  // The places of keys already read count as well, so they must have been overwritten.
  for (uint16_t k : ui::keyboard.queue) EXPECT_NE(k, PASSWORD[1]);
}

TEST(LockFile, TheParserTakesOnlyTheExactLayout) {
  const std::string hash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGlnZXN0";
  const std::vector<uint8_t> good = lock_file_image(hash);
  ASSERT_EQ(good.size(), LOCK_FILE_SIZE);
  // The round trip gives back the exact string, without the zeros that fill the rest of the file.
  EXPECT_EQ(lock_file_hash(good), hash);

  struct Case {
    const char* what;
    // Each change spoils one thing in a fresh copy of the good image, whose string starts at byte
    // 6.
    void (*change)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"one byte long", [](std::vector<uint8_t>& b) { b.push_back(0); }},
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
      {"another signature", [](std::vector<uint8_t>& b) { b[3] = 'M'; }},
      {"another version", [](std::vector<uint8_t>& b) { b[4] = 8; }},
      {"no end to the string", [](std::vector<uint8_t>& b) { std::fill(b.begin() + 6, b.end(), 'a'); }},
      {"bytes after the string", [](std::vector<uint8_t>& b) { b.back() = 1; }},
      {"a control character", [](std::vector<uint8_t>& b) { b[20] = '\n'; }},
      {"an empty string", [](std::vector<uint8_t>& b) { std::fill(b.begin() + 6, b.end(), 0); }},
      {"another hash", [](std::vector<uint8_t>& b) { b[13] = 'x'; }},  // $argon2i$...
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.change(b);
    EXPECT_FALSE(lock_file_hash(b).has_value()) << c.what;
  }
  // The writer refuses as well, with an empty image: this text fills the whole field and leaves no
  // room for a closing zero.
  EXPECT_TRUE(lock_file_image(std::string(LOCK_HASH_FIELD, 'a')).empty());
  EXPECT_TRUE(lock_file_image("plain text").empty());
}
