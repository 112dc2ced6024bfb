#pragma once
// Where the game finds its read-only content and keeps its data.
#include <filesystem>

namespace engine::config {

// The content folder: $SKIRMISH_CONTENT_DIR when set; otherwise "content" beside the
// executable or "../share/skirmish/content" above it (an installed game); otherwise
// the content folder of the source tree the game was built from.
std::filesystem::path ContentDir();

// The folder of the player's data (the preference store, the device identifier).
// $XDG_DATA_HOME/skirmish, ~/.local/share/skirmish when XDG_DATA_HOME is not set,
// or the folder given to SetDataDir (--data-dir). Created when missing.
std::filesystem::path DataDir();
// The folder of files the game can make again (the navigation meshes of the maps):
// $XDG_CACHE_HOME/skirmish, ~/.cache/skirmish when XDG_CACHE_HOME is not set. Created when
// missing; --data-dir does not move it.
std::filesystem::path CacheDir();
// Overrides DataDir for the rest of the run and creates the folder. Returns false
// (after logging why) when the folder cannot be created. An empty path goes back
// to the XDG folder.
bool SetDataDir(const std::filesystem::path& dir);

}  // namespace engine::config
