/*
 * Composes the names of derived records and keeps an item's plain record in step with its
 * protected companion. Granting and removing touch both records under one transaction, while the
 * ownership tests look each record up in its own store. The create functions deal with plain
 * records alone and leave an existing value as it is.
 */
#include "save/records.h"

#include "engine/prefs/prefs.h"
#include "save/playerprefs_md5.h"

namespace save::records {

std::string BagSlotRecord(int bag, std::string_view slot) {
    return "BAG_" + std::to_string(bag) + "_" + std::string(slot);
}

std::string TouchRecord(std::string_view control) {
    return std::string(kTouchPrefix) + std::string(control);
}

std::string CompanionRecord(std::string_view item) {
    return std::string(item) + std::string(kCompanionSuffix);
}

// Both records go in one commit: a crash between them would leave an owned item
// without its companion, which the inventory takes for a forged save and clears.
void GrantItem(std::string_view item, std::int32_t value) {
    // If the installation key cannot be used, the companion step cancels this transaction, so the
    // plain record is not kept either.
    engine::PrefsTransaction both;
    engine::Prefs::SetInt(item, value);
    PlayerPrefs_MD5::SetInt(CompanionRecord(item), kCompanionValue);
}

void RemoveItem(std::string_view item) {
    engine::PrefsTransaction both;
    engine::Prefs::DeleteKey(item);
    PlayerPrefs_MD5::DeleteKey(CompanionRecord(item));
}

bool IsOwned(std::string_view item) {
    return engine::Prefs::HasKey(item);
}

bool HasCompanion(std::string_view item) {
    return PlayerPrefs_MD5::HasKey(CompanionRecord(item));
}

bool CompanionMissing(std::string_view item) {
    // HasCompanion has to run before KeyProblem is asked: it loads the key when needed, and until
    // then the problem text is empty even for a save whose key does not fit.
    if (!IsOwned(item) || HasCompanion(item)) return false;
    return PlayerPrefs_MD5::KeyProblem().empty();
}

bool CreateInt(std::string_view name, std::int32_t value) {
    if (engine::Prefs::HasKey(name)) return false;
    return engine::Prefs::SetInt(name, value);
}

bool CreateFloat(std::string_view name, float value) {
    if (engine::Prefs::HasKey(name)) return false;
    return engine::Prefs::SetFloat(name, value);
}

bool CreateString(std::string_view name, std::string_view value) {
    if (engine::Prefs::HasKey(name)) return false;
    return engine::Prefs::SetString(name, value);
}

}  // namespace save::records
