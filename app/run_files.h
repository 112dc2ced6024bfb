#pragma once
// The files a run is told to read and write, looked at before anything is written: a folder where
// a file belongs, a file in a folder that is not there, or an output that would overwrite the
// saved game (the store, its -wal, -shm and -journal companions, a copy set aside, the lock of a
// running game), the settings, the input script or another output of the same run is refused.
#include <filesystem>
#include <string>

#include "engine/app/app.h"

namespace skirmish {

// What is wrong with the run's files, naming the option and the file; empty when nothing is.
std::string RunFilesProblem(const engine::app::Options& options, const std::filesystem::path& dataDir);

}  // namespace skirmish
