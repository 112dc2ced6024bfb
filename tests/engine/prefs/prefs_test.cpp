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
    void SetUp() override { ASSERT_TRUE(Prefs::Open(dir.path())); }
    void TearDown() override { Prefs::Close(); }
    void Reopen() {
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(dir.path()));
    }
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
    EXPECT_FALSE(Prefs::HasKey("UserGP"));
    EXPECT_EQ(Prefs::GetInt("UserGP"), 0);
    EXPECT_EQ(Prefs::GetFloat("UserGP"), 0.0f);
    EXPECT_EQ(Prefs::GetString("UserGP"), "");
    EXPECT_EQ(Prefs::GetInt("UserGP", 7), 7);
}

TEST_F(PrefsTest, ValuesSurviveReopening) {
    struct Case {
        std::string name;
        PrefType type;
        std::int32_t i;
        float f;
        std::string s;
    };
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
    ASSERT_TRUE(Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
    Reopen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Prefs::HasKey(c.name));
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
    ASSERT_EQ(Prefs::All().size(), 1u);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "2");
    Prefs::DeleteKey("a");
    Prefs::DeleteKey("never-there");
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(Prefs::HasKey("b"));
    Prefs::DeleteAll();
    Reopen();
    EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(PrefsTest, AllListsEveryRecordByName) {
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
    const std::string garbage = "this is not a database, just some bytes\n" + std::string(5000, 'x');
    dir.Write("prefs.db", garbage);
    engine::LogCapture log;
    ASSERT_TRUE(Prefs::Open(dir.path()));
    auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(log.Contains(aside[0].string()));
    std::ifstream in(aside[0], std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), garbage);

    EXPECT_TRUE(Prefs::All().empty());
    EXPECT_TRUE(Prefs::SetInt("fresh", 1));
    Reopen();
    EXPECT_EQ(Prefs::GetInt("fresh"), 1);
    EXPECT_EQ(AsideFiles().size(), 1u);
}

TEST_F(PrefsTest, DatabaseOfAnotherLayoutIsMovedAside) {
    Prefs::Close();
    for (const char* f : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) fs::remove(dir / f);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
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
    Prefs::Close();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs::Open(dir.path());
        Prefs::SetInt("before", 1);
        engine::PrefsTransaction t;
        Prefs::SetInt("item", 999);
        kill(getpid(), SIGKILL);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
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
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(acks[0]);
        Prefs::Open(dir.path());
        for (std::int32_t i = 0; i < 1000000; ++i) {
            std::string n = std::to_string(i);
            if (!Prefs::SetInt("int_" + n, i) || !Prefs::SetString("text_" + n, "value " + n)) _exit(3);
            if (write(acks[1], &i, sizeof i) != sizeof i) _exit(4);
        }
        _exit(0);
    }
    close(acks[1]);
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
    for (std::int32_t i = 0; i <= last; ++i) {
        std::string n = std::to_string(i);
        ASSERT_EQ(Prefs::GetInt("int_" + n), i) << n;
        ASSERT_EQ(Prefs::GetString("text_" + n), "value " + n) << n;
    }
    Prefs::Close();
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
    EXPECT_STREQ(rows[1], "ok");
    sqlite3_free_table(rows);
    sqlite3_close(db);
}

}  // namespace
