#pragma once
// The front end's part of the game: the lobby, the shop and the settlement components, their
// screens' checks, the rewarded-video stand-in and the downloads the lobby makes.
namespace frontend {

void InstallFrontend();

}  // namespace frontend
