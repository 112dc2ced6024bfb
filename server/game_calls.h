#pragma once
// What the server does with each call a game makes, and the calls the server makes itself.
//   "SaveITEM"(text)          the ban list back without the sender's run-out ban
//   "SaveName"(text)          "nickname,device" added to the nickname registry
//   "UploadScore"(text)       the daily ranking with the sender's new entry
//   "CDKuse"(name, code)      answered with "CDKuseCallBack"(name, 1|0, item, amount), to the asker only;
//                             a refusal carries its reason in place of the item
//   "ShowRedHelp"(text, s)    passed on to every game only as a score announcement, never as the server's
// Every refusal is logged and changes nothing.
#include <ctime>
#include <functional>
#include <string>

#include "engine/net/wire.h"
#include "server/codes.h"
#include "server/files.h"
#include "server/peer_host.h"
#include "server/ranking.h"

namespace server {

// The seconds the game sends with a score announcement are 6.66; the game takes anything strictly
// between these as the refresh signal.
inline constexpr float kAnnouncementLow = 6.5f;
inline constexpr float kAnnouncementHigh = 6.7f;
// How long the server's own banners stay, unless the operator says otherwise.
inline constexpr float kServerBannerSeconds = 5.0f;

class GameCalls {
  public:
    using LogFn = std::function<void(const std::string&)>;
    using ClockFn = std::function<std::time_t()>;

    GameCalls(const FilesFolder& files, CodeStore& codes, PeerHost& peers, std::size_t rankingHistory,
              LogFn log, ClockFn clock);

    // False when the arguments do not fit the call's name.
    bool Handle(const Session& from, const engine::net::Call& call);

    // The server's own calls, to every game.
    void ShowRedHelp(const std::string& text, float seconds);
    void UpdateNum(std::int32_t n);

  private:
    // Each returns what happened, for the call's log line.
    std::string SaveItem(const Session& from, const std::string& text);
    std::string SaveName(const Session& from, const std::string& text);
    std::string UploadScore(const Session& from, const std::string& text);
    std::string CdkUse(const Session& from, const std::string& name, const std::string& code);
    std::string RelayShowRedHelp(const Session& from, const std::string& text, float seconds);
    void Report(const Session& from, const engine::net::Call& call, const std::string& outcome);

    const FilesFolder& files_;
    CodeStore& codes_;
    PeerHost& peers_;
    RankingBook ranking_;
    LogFn log_;
    ClockFn clock_;
};

}  // namespace server
