#pragma once
// The settings screens' view of a soldier (settings/seam/soldier_link.h), filled by the match.
namespace match {

void InstallSettingsLink();

}  // namespace match
