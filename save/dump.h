#pragma once
// The "skirmish prefs dump" command: every record of the preference store, one
// JSON object per line: {"name", "type", "value"}, and for protected records
// also "protected": true with the deciphered "deciphered_name" and
// "deciphered_value". It only reads: the store is meant to be opened with
// Prefs::OpenReadOnly, and a first start gets no "view". When "view" does not
// decipher with the settings, its line carries "problem": the setting that
// does not fit the save (the log says it too), and no record is deciphered.
#include <ostream>

namespace save {

void DumpPrefs(std::ostream& out);

}  // namespace save
