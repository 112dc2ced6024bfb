#pragma once
// The server files: one folder of UTF-8 texts. The web host reads them; the peer endpoint and the
// operator's commands replace them, always whole and atomically (a new file is written beside the
// old one, synced, and renamed over it), so a reader or a crash sees the old text or the new one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

inline constexpr std::string_view kBanListFile = "IMEI封禁.txt";
inline constexpr std::string_view kUpdateLinkFile = "更新链接.txt";
inline constexpr std::string_view kDailyRankingFile = "日排行榜.txt";
inline constexpr std::string_view kWatermarkFile = "左上角水印.txt";
inline constexpr std::string_view kLobbyNoticeFile = "仓库公告.txt";
inline constexpr std::string_view kLiveStreamFile = "直播推荐.txt";
inline constexpr std::string_view kNicknameFile = "所有昵称.txt";
// Names of the default service-state and version files in server/defaults/files.
inline constexpr std::string_view kDefaultStateFile = "服务器状态.txt";
inline constexpr std::string_view kDefaultVersionFile = "版本.txt";

// The files of the folder that games may fetch.
inline constexpr std::string_view kFolderFiles[] = {kBanListFile,   kUpdateLinkFile,  kDailyRankingFile,
                                                    kWatermarkFile, kLobbyNoticeFile, kLiveStreamFile};

// Replaces `path` with `text`: temp file, fsync, rename, fsync of the folder. False (and `error`)
// when any step fails; the old file is then untouched.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text, std::string& error);

class FilesFolder {
  public:
    FilesFolder(std::filesystem::path dir, std::string stateFile, std::string versionFile);

    // Makes the folder and writes every default file that is missing. Existing files stay.
    bool EnsureDefaults(std::string& error) const;

    std::optional<std::string> Read(std::string_view name) const;
    // Empty when the file is missing or unreadable (as a game would see it).
    std::string ReadOrEmpty(std::string_view name) const;
    bool Write(std::string_view name, std::string_view text, std::string& error) const;

    const std::filesystem::path& dir() const { return dir_; }
    const std::string& stateFile() const { return stateFile_; }
    const std::string& versionFile() const { return versionFile_; }

  private:
    std::filesystem::path dir_;
    std::string stateFile_;
    std::string versionFile_;
};

}  // namespace server
