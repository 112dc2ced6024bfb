/*
 * Walks all preference records and writes one JSON line for each, trying the installation key on
 * string records to show their plain name and value. The key is read once before the loop, and any
 * problem with it is attached to the installation key's own record.
 */
#include "save/dump.h"

#include <nlohmann/json.hpp>

#include "engine/prefs/prefs.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace save {

void DumpPrefs(std::ostream& out) {
    PlayerPrefs_MD5::ReadKey();
    const std::string problem = PlayerPrefs_MD5::KeyProblem();
    for (const engine::PrefRecord& r : engine::Prefs::All()) {
        // The ordered type keeps the fields in the order they are added, so each line starts with
        // name, type and value.
        nlohmann::ordered_json line;
        line["name"] = r.name;
        line["type"] = engine::PrefTypeName(r.type);
        switch (r.type) {
            case engine::PrefType::Int:
                line["value"] = r.intValue;
                break;
            case engine::PrefType::Float:
                // JSON has no NaN or infinity; the library prints them as null.
                line["value"] = r.floatValue;
                break;
            case engine::PrefType::String:
                line["value"] = r.stringValue;
                break;
        }
        if (r.name == records::kInstallationKey && !problem.empty()) line["problem"] = problem;
        // A protected record is one whose name deciphers with the installation key.
        if (r.type == engine::PrefType::String && !PlayerPrefs_MD5::Key.empty()) {
            if (auto name = weapongm::TryDecryptDES(r.name, PlayerPrefs_MD5::Key)) {
                line["protected"] = true;
                line["deciphered_name"] = *name;
                // A value that does not decipher under a good name is shown as stored.
                line["deciphered_value"] =
                    weapongm::TryDecryptDES(r.stringValue, PlayerPrefs_MD5::Key).value_or(r.stringValue);
            }
        }
        // Texts are not guaranteed to be UTF-8; bad bytes are shown as U+FFFD.
        out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    }
}

}  // namespace save
