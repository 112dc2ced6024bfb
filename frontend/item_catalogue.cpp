/*
 * Turns the JSON item list into CatalogueItem values and keeps the result in memory. ItemCatalogue
 * loads the file on first use, ParseItemCatalogue hands each array element to ReadItem, and a
 * refused entry becomes an error text that ItemCatalogue logs. FindCatalogueItem searches that
 * kept list, so the pointers it returns stay valid only until ForgetItemCatalogue clears it.
 */
#include "frontend/item_catalogue.h"

#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/config/paths.h"
#include "engine/core/log.h"

namespace frontend {

namespace {

using nlohmann::json;

// The optional tells "not read yet" from "read and empty", so a file that yielded nothing is not
// read again on the next call.
std::optional<std::vector<CatalogueItem>>& Cache() {
    static std::optional<std::vector<CatalogueItem>> cache;
    return cache;
}

bool ReadPrice(const json& j, std::int32_t& out) {
    // A price written as 5.0 or as a text is refused; 0 is accepted.
    if (!j.is_number_integer() || j.get<std::int64_t>() < 0) return false;
    out = j.get<std::int32_t>();
    return true;
}

// One entry, or the field that is wrong.
std::optional<CatalogueItem> ReadItem(const json& e, std::string& problem) {
    CatalogueItem item;
    if (!e.is_object()) return problem = ": not an object", std::nullopt;
    // The contains test has to come first, because operator[] on a const json must not be given an
    // absent key.
    if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
        return problem = ": name: must be a text", std::nullopt;
    item.name = e["name"].get<std::string>();
    std::optional<HouseItmeType> type = e.contains("type") && e["type"].is_string()
                                            ? ParseItemType(e["type"].get<std::string>())
                                            : std::nullopt;
    if (!type) return problem = ": type: must be Main, Minor, Melee, Grenade, Player or Tool", std::nullopt;
    item.type = *type;
    if (item.type == HouseItmeType::Player) {
        item.gender = e.value("gender", std::string());
        if (item.gender != "Man" && item.gender != "Woman")
            return problem = ": gender: must be Man or Woman", std::nullopt;
    }
    std::string price = e.value("price", std::string());
    item.isVVIP = e.value("vvip", false);
    // The price word decides which fields are read, so isGP and isRZ are not both set, and a free
    // item keeps both false with zero prices.
    if (price == "gp") {
        item.isGP = true;
        if (!e.contains("gp") || !ReadPrice(e["gp"], item.gp))
            return problem = ": gp: must be a price", std::nullopt;
    } else if (price == "rz") {
        item.isRZ = true;
        const json* rz = e.contains("rz") ? &e["rz"] : nullptr;
        if (!rz || !rz->is_array() || rz->size() != 3 || !ReadPrice((*rz)[0], item.rz10) ||
            !ReadPrice((*rz)[1], item.rz25) || !ReadPrice((*rz)[2], item.rzAll))
            return problem = ": rz: must be three prices (10 uses, 25 uses, permanent)", std::nullopt;
    } else if (price != "free") {
        return problem = ": price: must be gp, rz or free", std::nullopt;
    }
    return item;
}

}  // namespace

std::vector<CatalogueItem> ParseItemCatalogue(std::string_view text, std::string_view file,
                                              std::vector<std::string>& errors) {
    std::vector<CatalogueItem> items;
    // The false turns off exceptions: malformed text gives a discarded value. The empty text left
    // by a file that could not be opened ends in the same error below.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("items") || !doc["items"].is_array()) {
        errors.push_back(std::string(file) + ": items: no list of items");
        return items;
    }
    const json& list = doc["items"];
    for (size_t i = 0; i < list.size(); ++i) {
        std::string problem;
        if (std::optional<CatalogueItem> item = ReadItem(list[i], problem)) {
            items.push_back(std::move(*item));
        } else {
            // The index counts refused entries too, so it matches the position in the file, as in
            // "items[2]: gp: must be a price".
            errors.push_back(std::string(file) + ": items[" + std::to_string(i) + "]" + problem);
        }
    }
    return items;
}

const std::vector<CatalogueItem>& ItemCatalogue() {
    auto& cache = Cache();
    if (cache) return *cache;
    std::filesystem::path path = engine::config::ContentDir() / "ui" / "items.json";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    cache = ParseItemCatalogue(text.str(), "content/ui/items.json", errors);
    for (const std::string& e : errors) engine::LogError(e);
    return *cache;
}

// The search is linear and exact; if two entries share a name, the first one is returned.
const CatalogueItem* FindCatalogueItem(std::string_view name) {
    for (const CatalogueItem& item : ItemCatalogue())
        if (item.name == name) return &item;
    return nullptr;
}

void ForgetItemCatalogue() {
    Cache().reset();
}

}  // namespace frontend
