#pragma once
// Fetching server files as the game reads them: whatever text arrived, or empty text when nothing
// did (the failure is logged once, naming the file), read as UTF-8.
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/http.h"

namespace online {

engine::net::Download FetchFile(const std::string& url);
// The text of a finished fetch; `what` names the file in log lines.
std::string FetchedText(const engine::net::Download& download, std::string_view what);
// The local copy of a server file in [server] local_files_dir (development runs); null when the
// folder is not set or the file cannot be read.
std::optional<std::string> LocalCopy(const std::string& name);

// Settings of the game server.
std::string ServerHost();
std::uint16_t PeerPort();
int HttpPort();

}  // namespace online
