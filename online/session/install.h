#pragma once
// Registers the online components (Server, GetIMEI, Login), their methods called by name, the
// check of the session's canvas, and engine/net's step in the frame loop.
namespace online {
void Install();
}
