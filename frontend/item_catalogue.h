#pragma once
// Every item the lobby lists and the shop sells (content/ui/items.json): kind, gender of a
// soldier model, the currency and the prices. Read once; a bad entry is logged with the file, the
// entry and the field, and left out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/inventory.h"

namespace frontend {

struct CatalogueItem {
    std::string name;
    HouseItmeType type = HouseItmeType::Main;
    std::string gender;  // "Man" / "Woman", soldier models only
    bool isGP = false;
    bool isRZ = false;
    bool isVVIP = false;
    std::int32_t gp = 0;                         // permanent price in GP
    std::int32_t rz10 = 0, rz25 = 0, rzAll = 0;  // prices in RZ points
};

const std::vector<CatalogueItem>& ItemCatalogue();
const CatalogueItem* FindCatalogueItem(std::string_view name);
// Reads a catalogue text; problems go to `errors` as "file: items[i]: field: what".
std::vector<CatalogueItem> ParseItemCatalogue(std::string_view text, std::string_view file,
                                              std::vector<std::string>& errors);
// Forgets the catalogue read (tests that change the content folder).
void ForgetItemCatalogue();

}  // namespace frontend
