// The operator's command line against a real server process and a connected game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/server/server_process.h"

using namespace server_test;

namespace {

// Each test gets a new server with one game connected to it, so calls and codes from one test
// cannot show up in another. The server has to start first, because the game needs its port.
class Operator : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start()) << server.Log();
        ASSERT_TRUE(game.Connect(server.peerPort(), "861234567890123")) << game.client.LastError();
    }
    // Runs the command (expecting success) and returns the call it made reach the game.
    std::optional<engine::net::RemoteCall> Reaching(const std::vector<std::string>& args,
                                                    const std::string& call) {
        std::string out;
        // A failed command is recorded but does not end the helper. The caller finds out from the
        // empty result and must check it before use.
        EXPECT_EQ(server.Command(args, &out), 0) << out;
        return game.Take(call);
    }

    ServerProcess server;
    TestGame game;
};

TEST_F(Operator, AnnouncementsAndGiftsReachTheGameAsTheServersOwnCalls) {
    struct Case {
        std::vector<std::string> args;
        std::string text;
        float seconds;
    };
    // Gifts and setint have no call of their own: they travel as a slash command in the text of
    // ShowRedHelp, so "gift rz 甲 500" arrives as "/rz 甲 500". The display time is 5 seconds unless
    // announce is given another, as with 12.5.
    std::vector<Case> cases = {
        {{"announce", "今晚八点维护"}, "今晚八点维护", 5.0f},
        {{"announce", "双倍经验", "12.5"}, "双倍经验", 12.5f},
        {{"gift", "weapon", "甲", "AK47"}, "/weapon 甲 AK47", 5.0f},
        {{"gift", "rz", "甲", "500"}, "/rz 甲 500", 5.0f},
        {{"gift", "exp", "甲", "30"}, "/exp 甲 30", 5.0f},
        {{"setint", "甲", "UserGP", "100"}, "/setint 甲 UserGP 100", 5.0f},
    };
    for (const Case& c : cases) {
        auto got = Reaching(c.args, "ShowRedHelp");
        ASSERT_TRUE(got) << c.text;
        // The call must be marked as coming from the server, which sets it apart from one sent by
        // another game.
        EXPECT_TRUE(got->fromServer);
        // std::get throws if the argument has another type, so these lines check the types on the
        // wire as well as the values.
        EXPECT_EQ(std::get<std::string>(got->args[0]), c.text);
        EXPECT_FLOAT_EQ(std::get<float>(got->args[1]), c.seconds);
    }
    auto num = Reaching({"push-num", "1024"}, "UpdateNum");
    ASSERT_TRUE(num);
    EXPECT_TRUE(num->fromServer);
    EXPECT_EQ(std::get<std::int32_t>(num->args[0]), 1024);
}

TEST_F(Operator, BadCommandsAreRefusedWithWhatWouldWork) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each message has to show the right form or the limit that was broken. A space in the user
    // name is refused because spaces separate the fields of the slash command. "X1" has two
    // characters where 4 is the least.
    std::vector<Case> cases = {
        {{"fly"}, "unknown command"},
        {{"gift", "rz", "甲 乙", "5"}, "gift weapon|rz|exp USER VALUE"},
        {{"gift", "rz", "甲", "lots"}, "whole number"},
        {{"gift", "gold", "甲", "5"}, "gift weapon|rz|exp"},
        {{"announce", "x", "-1"}, "SECONDS"},
        {{"push-num", "1.5"}, "push-num N"},
        {{"codes", "add", "X1", "rz", "5"}, "4 to 64"},
        {{"ban", "add", "DEV1", "soon", "r"}, "date"},
        {{"ban", "remove", "NOBODY"}, "no ban"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(server.Command(c.args, &out), 1) << c.says;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    // A wrongly sent call might still be on its way, so the game is given 100 ms before its list
    // is checked to be empty.
    game.Settle(100ms);
    EXPECT_TRUE(game.calls.empty());
}

TEST_F(Operator, CodesAreAddedListedAndRevoked) {
    std::string out;
    ASSERT_EQ(server.Command({"codes", "add", "gift-2026", "AK47", "25", "--expires", "2099-12-31"}, &out), 0)
        << out;
    ASSERT_EQ(server.Command({"codes", "list"}, &out), 0);
    // The code was added in lower case but is kept in capitals, and that is the form to use from
    // then on. Without an option for it, the code counts as "single".
    EXPECT_EQ(out, "GIFT-2026 AK47 25 single expires 2099-12-31 used 0\n");
    ASSERT_EQ(server.Command({"codes", "revoke", "GIFT-2026"}, &out), 0);
    // The game still gets an answer for a revoked code, with 0 as the second argument.
    game.client.Send(engine::net::Target::Server, "CDKuse", {std::string("甲"), std::string("GIFT-2026")});
    auto answer = game.Take("CDKuseCallBack");
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::get<std::int32_t>(answer->args[1]), 0);
}

TEST_F(Operator, BansGoIntoTheServedBanList) {
    std::string out;
    // The end time is one argument with a space in it. The words after it are joined by a space
    // into one reason, "外挂 二次".
    ASSERT_EQ(server.Command({"ban", "add", "869999000011112", "2099-01-01 12:00", "外挂", "二次"}, &out), 0)
        << out;
    ASSERT_EQ(server.Command({"ban", "add", "861111111111111", "2099-01-02", "刷分"}, &out), 0) << out;
    ASSERT_EQ(server.Command({"ban", "remove", "861111111111111"}, &out), 0) << out;
    // Read over HTTP, the way a game gets it, so the command must have changed the served file.
    // The removed ban leaves no empty line behind.
    engine::net::Download d = Fetch(server.FolderUrl("IMEI封禁.txt"));
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.text(), "封禁,869999000011112,2099-01-01 12:00,外挂 二次");
    ASSERT_EQ(server.Command({"ban", "list"}, &out), 0);
    // The file has no line end after its last entry; the list command adds one when it prints.
    EXPECT_EQ(out, d.text() + "\n");
}

TEST_F(Operator, TheSocketIsOnlyForTheServersOwnUser) {
    struct stat folder {
    }, socket{};
    ASSERT_EQ(::stat((server.dir() / "control").c_str(), &folder), 0);
    ASSERT_EQ(::stat((server.dir() / "control" / "skirmish-server.sock").c_str(), &socket), 0);
    // The mask drops the file type bits and leaves the permissions. Only the owner may enter the
    // folder or use the socket.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(socket.st_mode & 0777, 0600u);
    // Only root can switch to another user id, so the rest is skipped for everyone else.
    if (::getuid() != 0) GTEST_SKIP() << "needs root to try as another user";
    // Even with the folder and socket opened up, another user's command is refused by its credentials.
    ::chmod((server.dir() / "control").c_str(), 0755);
    ::chmod((server.dir() / "control" / "skirmish-server.sock").c_str(), 0666);
    ::chmod(server.dir().c_str(), 0755);
    std::filesystem::path out = server.dir() / "other-user.out";
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because once the user id is given up the process may no longer
        // change it. Codes 3 and 4 mark a failed switch and a failed exec, so they cannot be
        // mistaken for the 1 with which the program reports a refusal. _exit keeps the forked copy
        // from running the test's own cleanup.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        ::execl(SKIRMISH_SERVER_EXE, SKIRMISH_SERVER_EXE, "--config", (server.dir() / "server.toml").c_str(),
                "announce", "hi", static_cast<char*>(nullptr));
        _exit(4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Code 1 alone could have other causes, so the server's log must also show that it refused the
    // connection.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(server.LogHas("control: refused a connection from another user"));
    game.Settle(100ms);
    EXPECT_TRUE(game.calls.empty());
}

TEST(OperatorWithoutServer, SaysThatTheServerCannotBeReached) {
    // The server is never started, so the command finds nothing to connect to and must end with 1
    // and a plain message.
    ServerProcess server;
    std::string out;
    EXPECT_EQ(server.Command({"status"}, &out), 1);
    EXPECT_NE(out.find("cannot reach the server"), std::string::npos) << out;
}

}  // namespace
