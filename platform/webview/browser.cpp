/*
 * Sends an address to the opener set by SetBrowserOpener or, while that is empty, to the desktop
 * bridge, bypassing any SetDevice replacement.
 */
#include "platform/webview/browser.h"

#include <utility>

#include "platform/device/desktop_device.h"

namespace platform {

namespace {

BrowserOpener& Opener() {
    static BrowserOpener opener;
    return opener;
}

}  // namespace

bool OpenInBrowser(const std::string& address) {
    if (Opener()) return Opener()(address);
    return Desktop().OpenAddress(address);
}

void SetBrowserOpener(BrowserOpener opener) {
    Opener() = std::move(opener);
}

}  // namespace platform
