#pragma once
// Which platform this run plays. The desktop build is the phone: toasts, the device identifier
// from the device bridge, quitting when the connection is lost. A development run (started with
// --scene, or with [server] development = true) is the authoring editor: the configured device
// identifier, the lobby loaded at once, local copies of server files.
namespace online {

bool IsDevelopmentRun();
void SetDevelopmentRun(bool on);

}  // namespace online
