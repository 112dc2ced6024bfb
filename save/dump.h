#pragma once
// The "skirmish prefs dump" command: every record of the preference store, one
// JSON object per line: {"name", "type", "value"}, and for protected records
// also "protected": true with the deciphered "deciphered_name" and
// "deciphered_value". Runs PlayerPrefs_MD5::Init first (so a first start
// creates "view") and changes nothing else.
#include <ostream>

namespace save {

void DumpPrefs(std::ostream& out);

}  // namespace save
