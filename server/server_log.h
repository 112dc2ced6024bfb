#pragma once
// The server's log: one line per event on standard error, with the local time, from any thread.
#include <string>

namespace server {

void LogLine(const std::string& text);

}  // namespace server
