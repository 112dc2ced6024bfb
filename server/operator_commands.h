#pragma once
// The operator's commands, run on the main loop for requests from the control socket:
//   status
//   announce TEXT [SECONDS]
//   gift weapon|rz|exp USER VALUE        -> "/weapon USER WEAPON", "/rz USER AMOUNT", "/exp USER LEVEL"
//   setint USER KEY VALUE                -> "/setint USER KEY VALUE"
//   push-num N
//   codes add CODE ITEM AMOUNT [--per-user] [--expires YYYY-MM-DD] | codes list | codes revoke CODE
//   ban add DEVICE END REASON | ban list | ban remove DEVICE
// Gifts and corrections go to every game as the server's own "ShowRedHelp".
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "server/codes.h"
#include "server/control.h"
#include "server/files.h"
#include "server/game_calls.h"
#include "server/peer_host.h"

namespace server {

// The command summary printed by `skirmish-server --help`.
extern const char* const kOperatorUsage;

class OperatorCommands {
  public:
    using LogFn = std::function<void(const std::string&)>;
    OperatorCommands(GameCalls& calls, PeerHost& peers, CodeStore& codes, const FilesFolder& files,
                     LogFn log);

    ControlReply Run(const std::vector<std::string>& args);

  private:
    ControlReply Announce(const std::vector<std::string>& args);
    ControlReply Gift(const std::vector<std::string>& args);
    ControlReply SetInt(const std::vector<std::string>& args);
    ControlReply PushNum(const std::vector<std::string>& args);
    ControlReply Codes(const std::vector<std::string>& args);
    ControlReply AddCode(const std::vector<std::string>& args);
    ControlReply ListCodes();
    ControlReply Ban(const std::vector<std::string>& args);
    ControlReply SendCommand(const std::string& text);

    GameCalls& calls_;
    PeerHost& peers_;
    CodeStore& codes_;
    const FilesFolder& files_;
    LogFn log_;
};

}  // namespace server
