// The server files over HTTP, from a real server process.
#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/server/server_process.h"

using namespace server_test;

namespace {

// One server process serves the whole suite, so changes to its files last into later tests. The
// test that removes a listed file must run after the one that reads them all, as it does in the
// order written here.
class ServerHttp : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new ServerProcess();
        // The server's log goes into the failure message, as the process runs apart from the test
        // and says there why it did not start.
        ASSERT_TRUE(server->Start()) << server->Log();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Opens a new client for each request. The result tests false if no answer came at all, so
    // check it before reading the status.
    static httplib::Result Get(const std::string& path) {
        httplib::Client c("127.0.0.1", server->httpPort());
        return c.Get(path);
    }
    static ServerProcess* server;
};
ServerProcess* ServerHttp::server = nullptr;

TEST_F(ServerHttp, ServesEveryListedFileAsUtf8Text) {
    const char* names[] = {"IMEI封禁.txt", "更新链接.txt", "日排行榜.txt",   "左上角水印.txt",
                           "仓库公告.txt", "直播推荐.txt", "服务器状态.txt", "版本.txt"};
    for (const char* name : names) {
        auto res = Get(std::string("/RZ服务器文件/") + name);
        ASSERT_TRUE(res) << name;
        EXPECT_EQ(res->status, 200) << name;
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8") << name;
        // The body is compared with the file on disk, so this holds whatever the defaults say. The
        // two fixed texts below pin the defaults themselves.
        EXPECT_EQ(res->body, server->File(name)) << name;
    }
    EXPECT_EQ(Get("/RZ服务器文件/服务器状态.txt")->body, "skirmish Open");
    EXPECT_EQ(Get("/RZ服务器文件/版本.txt")->body, "version=1.1");
}

TEST_F(ServerHttp, ChineseTextArrivesByteForByteThroughTheGamesClient) {
    server->SetFile("仓库公告.txt", "欢迎！\r\n第二行 ☃");
    // Fetch goes through the engine's own download code, where Get uses the HTTP library. The
    // mixed scripts and the CR LF show that neither side converts text or line ends.
    engine::net::Download d = Fetch(server->FolderUrl("仓库公告.txt"));
    ASSERT_TRUE(d.ok()) << d.error();
    EXPECT_EQ(d.text(), "欢迎！\r\n第二行 ☃");
    // The same file, percent-encoded by hand.
    auto res =
        Get("/RZ%E6%9C%8D%E5%8A%A1%E5%99%A8%E6%96%87%E4%BB%B6/%E4%BB%93%E5%BA%93%E5%85%AC%E5%91%8A.txt");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "欢迎！\r\n第二行 ☃");
}

TEST_F(ServerHttp, AnythingElseIsNotFound) {
    struct Case {
        const char* path;
        int status;
    };
    // Tries names outside the list, ways out of the folder with plain and percent-encoded dots and
    // slashes, another folder, and the bare folder. All get the same 404, so the answer does not
    // tell a file that exists from one that does not.
    std::vector<Case> cases = {
        {"/RZ服务器文件/所有昵称.txt", 404},  // the registry is the server's own
        {"/RZ服务器文件/没有.txt", 404},
        {"/RZ服务器文件/../server.toml", 404},
        {"/RZ服务器文件/%2e%2e/server.toml", 404},
        {"/RZ服务器文件/..%2Fserver.toml", 404},
        {"/RZ服务器文件%2F日排行榜.txt/..", 404},
        {"/files/日排行榜.txt", 404},
        {"/", 404},
        {"/RZ服务器文件/", 404},
    };
    for (const Case& c : cases) {
        auto res = Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
    }
    httplib::Client c("127.0.0.1", server->httpPort());
    // The path is a listed one, so the refusal is about the method: 405 and not 404. The empty
    // file afterwards shows that the body was not stored.
    auto post = c.Post("/RZ服务器文件/日排行榜.txt", "我,999,1", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(server->File("日排行榜.txt"), "");
}

TEST_F(ServerHttp, AListedFileThatIsMissingIsNotFound) {
    // The name stays on the list while its file is gone. The client must see a normal HTTP answer
    // with status 404, not a failed connection.
    std::filesystem::remove(server->FilesDir() / "直播推荐.txt");
    engine::net::Download d = Fetch(server->FolderUrl("直播推荐.txt"));
    EXPECT_EQ(d.outcome(), engine::net::HttpOutcome::HttpStatus);
    EXPECT_EQ(d.status(), 404);
}

// Uses a server of its own, since it has to stop and start it and needs a folder that does not
// exist yet.
TEST(ServerStart, MakesItsFolderWithDefaultsOnceAndKeepsWhatIsThere) {
    ServerProcess server;
    ASSERT_TRUE(server.Start()) << server.Log();
    EXPECT_EQ(server.File("服务器状态.txt"), "skirmish Open");
    EXPECT_EQ(server.File("日排行榜.txt"), "");
    EXPECT_NE(server.File("仓库公告.txt").find("欢迎"), std::string::npos);
    EXPECT_EQ(server.Stop(), 0);
    // Written while the server is down. If the second start laid out the defaults again, this line
    // would be replaced by the empty default.
    server.SetFile("日排行榜.txt", "甲,40,12");
    ASSERT_TRUE(server.Start()) << server.Log();
    EXPECT_EQ(server.File("日排行榜.txt"), "甲,40,12");
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServerStart, ABadConfigFileStopsItWithAClearMessage) {
    // Zero lies just below the allowed range of 1 to 4000. Start must fail, and the log must name
    // the setting with its section.
    ServerProcess server("max_peers = 0\n");
    EXPECT_FALSE(server.Start());
    EXPECT_NE(server.Log().find("peer.max_peers must be from 1 to 4000"), std::string::npos) << server.Log();
}

}  // namespace
