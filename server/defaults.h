#pragma once
// What a new server starts with: the files of server/defaults/files and the settings of
// server/defaults/server.toml, built into the executable.
#include <string_view>
#include <vector>

namespace server {

struct DefaultFile {
    std::string_view name;
    std::string_view text;
};

const std::vector<DefaultFile>& DefaultFiles();
std::string_view DefaultConfigText();

}  // namespace server
