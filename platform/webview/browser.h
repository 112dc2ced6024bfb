#pragma once
// Opening an address in the system browser: the desktop's opener (xdg-open by default) started
// with the address as its argument, never through a shell. Tests put their own opener in place.
#include <functional>
#include <string>

namespace platform {

// False (logged) when the opener could not be started.
bool OpenInBrowser(const std::string& address);

using BrowserOpener = std::function<bool(const std::string& address)>;
// Replaces the opener; an empty one goes back to the desktop's.
void SetBrowserOpener(BrowserOpener opener);

}  // namespace platform
