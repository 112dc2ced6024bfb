/*
 * Exercises the static preference store against real SQLite files in temporary folders. The
 * fixture opens the store before each test body and closes it afterwards, so a test that wants
 * another state on disk closes it, changes the files and opens it again. Some tests use a second
 * SQLite connection to plant a foreign layout, bad rows or a competing write lock, and others fork
 * a child that dies by SIGKILL. The open store is shared by the whole process, and log capture has
 * to start before the call whose message is checked.
 */
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/log.h"
#include "tests/engine/config/temp_dir.h"

namespace fs = std::filesystem;
using engine::Prefs;
using engine::PrefType;
using testing_support::TempDir;

namespace {

class PrefsTest : public ::testing::Test {
  protected:
    // dir is a member, so the folder object outlives TearDown and the store is closed before it is
    // destroyed.
    void SetUp() override { ASSERT_TRUE(Prefs::Open(dir.path())); }
    void TearDown() override { Prefs::Close(); }
    // Closing first makes later reads depend on what reached the file. A failed assertion in here
    // returns from the helper alone, so the calling test would carry on.
    void Reopen() {
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(dir.path()));
    }
    // Matches by prefix, so the rest of the aside name is free to vary. The folder is listed anew
    // on each call, in no set order, which is why tests look at the count or at a single entry.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            if (e.path().filename().string().starts_with("prefs.db.unreadable-")) out.push_back(e.path());
        }
        return out;
    }
    TempDir dir;
};

TEST_F(PrefsTest, AbsentRecordsReadAsDefaults) {
    // HasKey tells a missing record from a stored zero or empty string, which the getters cannot
    // do without a chosen default.
    EXPECT_FALSE(Prefs::HasKey("UserGP"));
    EXPECT_EQ(Prefs::GetInt("UserGP"), 0);
    EXPECT_EQ(Prefs::GetFloat("UserGP"), 0.0f);
    EXPECT_EQ(Prefs::GetString("UserGP"), "");
    EXPECT_EQ(Prefs::GetInt("UserGP", 7), 7);
}

TEST_F(PrefsTest, ValuesSurviveReopening) {
    // The field that matches type carries the value; the other two are fillers.
    struct Case {
        std::string name;
        PrefType type;
        std::int32_t i;
        float f;
        std::string s;
    };
    // Covers both ends of the int range, a float below the smallest normal one (1e-38 against
    // about 1.18e-38), infinity and names outside ASCII. The "nul" string is built with an
    // explicit length of 3, because a plain literal would end at the zero byte. An empty value and
    // an empty name are both legal records.
    const Case cases[] = {
        {"UserGP", PrefType::Int, 34994, 0, ""},
        {"min", PrefType::Int, std::numeric_limits<std::int32_t>::min(), 0, ""},
        {"max", PrefType::Int, std::numeric_limits<std::int32_t>::max(), 0, ""},
        {"鼠标移动速度", PrefType::Float, 0, 30.0f, ""},
        {"tiny", PrefType::Float, 0, 1e-38f, ""},
        {"neg", PrefType::Float, 0, -0.1f, ""},
        {"inf", PrefType::Float, 0, std::numeric_limits<float>::infinity(), ""},
        {"第三人称", PrefType::String, 0, 0, "否"},
        {"empty", PrefType::String, 0, 0, ""},
        {"nul", PrefType::String, 0, 0, std::string("a\0b", 3)},
        {"", PrefType::String, 0, 0, "empty name"},
    };
    for (const Case& c : cases) {
        bool ok = c.type == PrefType::Int     ? Prefs::SetInt(c.name, c.i)
                  : c.type == PrefType::Float ? Prefs::SetFloat(c.name, c.f)
                                              : Prefs::SetString(c.name, c.s);
        ASSERT_TRUE(ok) << c.name;
    }
    // NaN is unequal to itself, so it would fail the equality checks of the table and is written
    // and checked apart.
    ASSERT_TRUE(Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
    Reopen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Prefs::HasKey(c.name));
        // t has no value until GetType succeeds, so the assertion must stop the test before t is
        // compared.
        PrefType t;
        ASSERT_TRUE(Prefs::GetType(c.name, t));
        EXPECT_EQ(t, c.type);
        switch (c.type) {
            case PrefType::Int:
                EXPECT_EQ(Prefs::GetInt(c.name), c.i);
                break;
            case PrefType::Float:
                EXPECT_EQ(Prefs::GetFloat(c.name), c.f);
                break;
            case PrefType::String:
                EXPECT_EQ(Prefs::GetString(c.name), c.s);
                break;
        }
    }
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan")));
}

// A name holds one record whatever its type. The getters do not convert: once "x" is a string,
// GetInt gives its default, which is 0 or the caller's -1.
TEST_F(PrefsTest, WriteOfAnotherTypeReplacesAndWrongTypeReadsDefault) {
    Prefs::SetInt("x", 5);
    Prefs::SetString("x", "five");
    EXPECT_EQ(Prefs::GetString("x"), "five");
    EXPECT_EQ(Prefs::GetInt("x"), 0);
    EXPECT_EQ(Prefs::GetInt("x", -1), -1);
    EXPECT_EQ(Prefs::GetFloat("x"), 0.0f);
    Prefs::SetFloat("x", 2.5f);
    EXPECT_EQ(Prefs::GetString("x"), "");
    EXPECT_EQ(Prefs::GetFloat("x"), 2.5f);
    // Three writes under one name leave one record, not one for each type.
    ASSERT_EQ(Prefs::All().size(), 1u);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "2");
    Prefs::DeleteKey("a");
    // Deleting a name that was never stored must leave the other records alone.
    Prefs::DeleteKey("never-there");
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(Prefs::HasKey("b"));
    Prefs::DeleteAll();
    // Reopening shows that the deletion reached the file and not just the open store.
    Reopen();
    EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(PrefsTest, AllListsEveryRecordByName) {
    // Written as b, a, c so that the expected order by name differs from the order of writing.
    Prefs::SetString("b", "text");
    Prefs::SetInt("a", 3);
    Prefs::SetFloat("c", 0.5f);
    auto all = Prefs::All();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "a");
    EXPECT_EQ(all[0].type, PrefType::Int);
    EXPECT_EQ(all[0].intValue, 3);
    EXPECT_EQ(all[1].stringValue, "text");
    EXPECT_EQ(all[2].floatValue, 0.5f);
}

TEST_F(PrefsTest, TransactionCommitsItsWritesTogether) {
    {
        // The inner transaction ends while the outer one is still open, so nesting must not break
        // the group. The read that follows sees the write before the outer scope closes and
        // commits it.
        engine::PrefsTransaction outer;
        Prefs::SetInt("item", 999);
        {
            engine::PrefsTransaction inner;
            Prefs::SetString("item_companion", "x");
        }
        EXPECT_EQ(Prefs::GetInt("item"), 999);  // visible inside before the commit
    }
    Reopen();
    EXPECT_EQ(Prefs::GetInt("item"), 999);
    EXPECT_EQ(Prefs::GetString("item_companion"), "x");
}

TEST_F(PrefsTest, GarbageFileIsMovedAsideAndKept) {
    Prefs::Close();
    // 5040 bytes that lack SQLite's file header, so the content cannot be taken for a database.
    const std::string garbage = "this is not a database, just some bytes\n" + std::string(5000, 'x');
    dir.Write("prefs.db", garbage);
    engine::LogCapture log;
    ASSERT_TRUE(Prefs::Open(dir.path()));
    auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // The log has to give the full path of the moved file, so that its owner can find it.
    EXPECT_TRUE(log.Contains(aside[0].string()));
    std::ifstream in(aside[0], std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), garbage);

    EXPECT_TRUE(Prefs::All().empty());
    EXPECT_TRUE(Prefs::SetInt("fresh", 1));
    Reopen();
    EXPECT_EQ(Prefs::GetInt("fresh"), 1);
    // Still one aside file: the replacement database is accepted at the next start and not moved
    // as well.
    EXPECT_EQ(AsideFiles().size(), 1u);
}

TEST_F(PrefsTest, DatabaseOfAnotherLayoutIsMovedAside) {
    Prefs::Close();
    // A leftover write-ahead log belongs to the old database and must not lie beside the new one.
    // fs::remove returns false for a missing name, so it does not matter which of the three exist.
    for (const char* f : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) fs::remove(dir / f);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
    // A valid database with a table of the right name but two text columns, where the store's own
    // rows have three values. Opening must therefore look at the layout and not just at the
    // table's name.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (k TEXT, v TEXT); INSERT INTO prefs VALUES ('a', 'b');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(Prefs::Open(dir.path()));
    EXPECT_EQ(AsideFiles().size(), 1u);
    EXPECT_TRUE(Prefs::SetString("a", "ours"));
}

TEST(PrefsOpen, UnusableFolderFallsBackToMemory) {
    TempDir dir;
    auto file = dir.Write("not-a-folder", "x");
    engine::LogCapture log;
    // A plain file is passed where a folder is expected. Open returns false, yet the store is
    // usable in memory; the empty FilePath is what marks that state.
    EXPECT_FALSE(Prefs::Open(file));
    EXPECT_TRUE(log.Contains("nothing will be saved"));
    EXPECT_TRUE(Prefs::IsOpen());
    EXPECT_TRUE(Prefs::FilePath().empty());
    EXPECT_TRUE(Prefs::SetInt("k", 4));
    EXPECT_EQ(Prefs::GetInt("k"), 4);
    Prefs::Close();
}

// A process killed inside a transaction leaves none of its writes behind.
TEST(PrefsCrash, KilledTransactionLeavesNothing) {
    TempDir dir;
    // A SQLite connection must not be carried across a fork, so the parent closes the store and
    // the child opens its own.
    Prefs::Close();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs::Open(dir.path());
        // Written outside the transaction, so it is committed by itself and has to survive the
        // kill.
        Prefs::SetInt("before", 1);
        engine::PrefsTransaction t;
        Prefs::SetInt("item", 999);
        // SIGKILL runs no destructors, so t never reaches the end of its scope and its write stays
        // uncommitted.
        kill(getpid(), SIGKILL);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Proves the child died from the signal; a normal exit would mean the kill was not what ended
    // it.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(Prefs::Open(dir.path()));
    EXPECT_EQ(Prefs::GetInt("before"), 1);
    EXPECT_FALSE(Prefs::HasKey("item"));
    Prefs::Close();
}

// A process killed in the middle of a run of writes loses none that had returned.
TEST(PrefsCrash, KilledWriterLosesNoCommittedWrite) {
    TempDir dir;
    Prefs::Close();
    // The child sends each index through this pipe after both of its writes have returned true, so
    // the parent knows which records must exist.
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(acks[0]);
        Prefs::Open(dir.path());
        // The bound is far above the 300 acknowledgements the parent waits for, so the child
        // should still be writing when it is killed. Exit codes 3 and 4 tell a failed store write
        // from a failed acknowledgement.
        for (std::int32_t i = 0; i < 1000000; ++i) {
            std::string n = std::to_string(i);
            if (!Prefs::SetInt("int_" + n, i) || !Prefs::SetString("text_" + n, "value " + n)) _exit(3);
            if (write(acks[1], &i, sizeof i) != sizeof i) _exit(4);
        }
        _exit(0);
    }
    // With the parent's write end closed, read returns 0 if the child dies early; otherwise it
    // would block for ever.
    close(acks[1]);
    // Starts at -1, meaning nothing acknowledged. The loop ends once 300 has arrived, or sooner on
    // end of file or a short read, which the later assertions report.
    std::int32_t last = -1;
    std::int32_t got;
    while (last < 300 && read(acks[0], &got, sizeof got) == sizeof got) last = got;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(acks[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended early, status " << status;
    ASSERT_GE(last, 300);

    ASSERT_TRUE(Prefs::Open(dir.path()));
    // The child may have written more after the last index read, so records beyond it are not
    // checked. From 0 to last there are at least 301 pairs.
    for (std::int32_t i = 0; i <= last; ++i) {
        std::string n = std::to_string(i);
        ASSERT_EQ(Prefs::GetInt("int_" + n), i) << n;
        ASSERT_EQ(Prefs::GetString("text_" + n), "value " + n) << n;
    }
    Prefs::Close();
    // A store that moved a damaged file aside would also open, so the absence of such a file is
    // checked separately.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_FALSE(e.path().filename().string().starts_with("prefs.db.unreadable-"))
            << "file was moved aside";
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
    char** rows = nullptr;
    int nrow = 0, ncol = 0;
    ASSERT_EQ(sqlite3_get_table(db, "PRAGMA integrity_check", &rows, &nrow, &ncol, nullptr), SQLITE_OK);
    ASSERT_EQ(nrow, 1);
    // sqlite3_get_table puts the column heading in rows[0] and leaves it out of nrow, so the
    // single result is rows[1].
    EXPECT_STREQ(rows[1], "ok");
    sqlite3_free_table(rows);
    sqlite3_close(db);
}

// Another program's connection to the same file, holding its write lock while it lives.
class OtherProgram {
  public:
    explicit OtherProgram(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the
        // first write. SQLite allows one writer at a time, so the store's writes fail while this
        // object lives.
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~OtherProgram() {
        // Ending the transaction gives the lock back. Tests keep the object in an inner block so
        // that this happens before they reopen the store.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

  private:
    sqlite3* db_ = nullptr;
};

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moving on by one character also counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Writes that come after the file stopped taking them: single ones and a group, all kept
// for the run and read back, with one plain line in the log for all of them.
void WriteARunsWorth() {
    // SetInt must return true although the file takes nothing, because the value is kept for the
    // run.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(Prefs::SetInt("run_" + std::to_string(i), i));
    {
        engine::PrefsTransaction both;
        Prefs::SetInt("M16", 999);
        Prefs::SetString("M16_MD5", "companion");
    }
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Prefs::GetInt("run_" + std::to_string(i)), i);
    EXPECT_EQ(Prefs::GetString("M16_MD5"), "companion");
}

TEST_F(PrefsTest, FileHeldByAnotherProgramAtStartIsReadAndLeftUntouched) {
    Prefs::SetInt("UserGP", 34994);
    Prefs::Close();
    {
        OtherProgram other(dir / "prefs.db");
        engine::LogCapture log;
        // False means that nothing will be saved, not that the store is unusable: the records
        // already in the file can still be read.
        EXPECT_FALSE(Prefs::Open(dir.path()));
        EXPECT_FALSE(Prefs::SavesToFile());
        EXPECT_EQ(Prefs::GetInt("UserGP"), 34994);
        WriteARunsWorth();
        EXPECT_EQ(Occurrences(log.Text(), "preferences:"), 1u) << log.Text();
        EXPECT_TRUE(log.Contains("held by another program"));
        EXPECT_TRUE(log.Contains("nothing will be saved"));
        // Closed while the lock is still held, so the run's values have no chance to reach the
        // file.
        Prefs::Close();
    }
    Reopen();
    EXPECT_EQ(Prefs::GetInt("UserGP"), 34994);
    EXPECT_FALSE(Prefs::HasKey("run_0"));
    EXPECT_FALSE(Prefs::HasKey("M16"));
}

TEST_F(PrefsTest, FileTakenByAnotherProgramMidRunIsSaidOnceAndTheRunGoesOn) {
    Prefs::SetInt("before", 1);
    {
        OtherProgram other(dir / "prefs.db");
        engine::LogCapture log;
        // The store was opened before the lock was taken, so the trouble first shows at a write.
        // All 14 writes in here must yield one log line between them.
        WriteARunsWorth();
        EXPECT_EQ(Prefs::GetInt("before"), 1);
        EXPECT_FALSE(Prefs::SavesToFile());
        EXPECT_EQ(Occurrences(log.Text(), "preferences:"), 1u) << log.Text();
        EXPECT_TRUE(log.Contains("nothing is saved in this run"));
        Prefs::Close();
    }
    Reopen();
    EXPECT_EQ(Prefs::GetInt("before"), 1);
    EXPECT_FALSE(Prefs::HasKey("run_0"));
}

// Raw rows written past the table's rules, as a hand edit or another tool would leave them.
void AddRawRows(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string all = std::string("PRAGMA ignore_check_constraints = ON;") + sql;
    ASSERT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::vector<std::string> SetAsideNames(const fs::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The text pointer from SQLite is good until the next step, so each name is copied into a
    // string. The rows come sorted, which lets the caller compare whole vectors.
    std::vector<std::string> names;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM prefs_set_aside ORDER BY name", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return names;
}

void WriteRecords(int count) {
    // One transaction means one commit for the whole batch. The 40 padding characters make the
    // records fill enough pages for the damage test.
    engine::PrefsTransaction all;
    for (int i = 0; i < count; ++i)
        Prefs::SetString("record_" + std::to_string(i), "value " + std::to_string(i) + std::string(40, 'v'));
}

void ExpectRecord(int i) {
    EXPECT_EQ(Prefs::GetString("record_" + std::to_string(i)),
              "value " + std::to_string(i) + std::string(40, 'v'));
}

TEST_F(PrefsTest, RowsThatCannotBeReadAreSetAsideAndEveryOtherIsKept) {
    WriteRecords(353);
    Prefs::Close();
    // One row for each way of being unreadable: an unknown type number, text under the int type,
    // and a number above the int32 limit of 2147483647.
    AddRawRows(dir / "prefs.db",
               "INSERT INTO prefs VALUES ('unknown type', 7, 1);"
               "INSERT INTO prefs VALUES ('text in an int', 0, 'twelve');"
               "INSERT INTO prefs VALUES ('too big', 0, 9999999999);");
    engine::LogCapture log;
    ASSERT_TRUE(Prefs::Open(dir.path()));
    // Bad rows are dealt with one by one, so the file itself stays in place.
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_EQ(Prefs::All().size(), 353u);
    for (int i = 0; i < 353; ++i) ExpectRecord(i);
    for (const char* name : {"unknown type", "text in an int", "too big"}) {
        EXPECT_TRUE(log.Contains(name)) << name;
        EXPECT_FALSE(Prefs::HasKey(name)) << name;
    }
    Prefs::Close();
    EXPECT_EQ(SetAsideNames(dir / "prefs.db"),
              (std::vector<std::string>{"text in an int", "too big", "unknown type"}));
    engine::LogCapture second;
    Reopen();
    EXPECT_FALSE(second.Contains("set aside")) << "set aside once, not at every start";
}

TEST_F(PrefsTest, DamagedFileGivesUpEveryRecordThatCanStillBeRead) {
    WriteRecords(353);
    Prefs::Close();
    const fs::path file = dir / "prefs.db";
    const auto size = fs::file_size(file);
    ASSERT_GE(size, 8u * 4096u);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // Rounds down to a 4096-byte boundary near the middle: 9 pages give 4 * 4096 = 16384. With
        // at least 8 pages the first one, which holds the database header, is untouched. Opening
        // for both in and out keeps the rest of the file.
        f.seekp(static_cast<std::streamoff>((size / 4096 / 2) * 4096));
        f << std::string(4096, '\x5a');
    }
    engine::LogCapture log;
    ASSERT_TRUE(Prefs::Open(dir.path()));
    ASSERT_EQ(AsideFiles().size(), 1u);
    EXPECT_EQ(fs::file_size(AsideFiles()[0]), size);
    const auto kept = Prefs::All();
    // 353 / 2 is 176 in integers, so between 177 and 352 records must survive: most of them, but
    // not those on the overwritten page.
    EXPECT_GT(kept.size(), 353u / 2) << log.Text();
    EXPECT_LT(kept.size(), 353u);
    EXPECT_TRUE(log.Contains("records recovered"));
    // "record_" has 7 characters, so the rest of the name is the number from which the expected
    // value is rebuilt.
    for (const auto& r : kept) ExpectRecord(std::stoi(r.name.substr(7)));
    EXPECT_TRUE(Prefs::SavesToFile());
}

TEST(PrefsReadOnly, ReadsAndNeverWrites) {
    TempDir dir;
    engine::LogCapture log;
    // Opening succeeds with no file there, and must not create one.
    ASSERT_TRUE(Prefs::OpenReadOnly(dir.path()));
    EXPECT_FALSE(Prefs::SetInt("k", 1));
    EXPECT_TRUE(log.Contains("read only"));
    Prefs::Close();
    EXPECT_FALSE(fs::exists(dir / "prefs.db"));

    ASSERT_TRUE(Prefs::Open(dir.path()));
    Prefs::SetInt("k", 1);
    Prefs::Close();
    ASSERT_TRUE(Prefs::OpenReadOnly(dir.path()));
    EXPECT_EQ(Prefs::GetInt("k"), 1);
    EXPECT_FALSE(Prefs::SetInt("k", 2));
    Prefs::DeleteAll();
    {
        // Deletes are refused too, both alone and inside a transaction, which the final read of 1
        // confirms.
        engine::PrefsTransaction t;
        Prefs::DeleteKey("k");
    }
    EXPECT_EQ(Prefs::GetInt("k"), 1);
    Prefs::Close();
}

}  // namespace
