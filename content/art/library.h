#pragma once
// Every procedural mesh and picture of the game, found by name. Each is made the first time it is
// asked for and kept; BuildAll() makes everything at once (start-up, benchmarks). Main thread only.
// The names are listed in content/art/README.md.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/art/model.h"
#include "content/art/pictures.h"
#include "content/art/skins.h"
#include "engine/core/image.h"
#include "engine/core/meshdata.h"

namespace art {

class Library {
  public:
    Library();
    // The shared library of the running game.
    static Library& Get();

    // A picture by name, or null if there is no such picture.
    const engine::Image* FindImage(std::string_view name);
    // A picture by name; an unknown name logs once and gives a magenta checker.
    const engine::Image& GetImage(std::string_view name);
    // 9-slice border of a picture (all zero for pictures that are not 9-slices).
    SliceBorder GetSliceBorder(std::string_view name) const;

    // "ItemIcon_" + item: weapons (76) and soldier models (8). A weapon name that is not in the
    // catalogue still gets an icon, of the shape its name suggests, and a warning in the log.
    const engine::Image& GetItemIcon(std::string_view item);
    const engine::Image& GetSilhouette(std::string_view weapon);   // "Silhouette_" + weapon
    const engine::Image& GetSkinTexture(std::string_view weapon);  // "Skin_" + weapon
    const engine::Image& GetCrosshair(int shape, int spread);      // "Crosshair_<shape>_<spread>", clamped
    const engine::Image& GetLevelBadge(int level);                 // "Level_<level>", clamped to 1..100

    const Skin& GetSkin(std::string_view weapon);
    // Weapon models by display name; the third-person name (weapon + "_3P") gives the same model.
    const WeaponModel& GetWeaponModel(std::string_view weapon);
    const engine::MeshData& GetWeaponMesh(std::string_view weapon);
    const SoldierModel& GetSoldierModel(std::string_view model, std::string_view team);

    // Meshes by name: props ("Crate", ...), weapons (and their "_3P" names), soldiers in their rest
    // pose as model + team + "Model" ("刀锋GRModel"). Null for other names.
    const engine::MeshData* FindMesh(std::string_view name);

    std::vector<std::string> ImageNames() const;
    std::vector<std::string> MeshNames() const;

    void BuildAll();

  private:
    const engine::Image* Make(std::string_view name);
    void AddItemRecipes(std::string_view weapon);

    std::map<std::string, PictureRecipe, std::less<>> recipes_;
    std::map<std::string, engine::Image, std::less<>> images_;
    std::map<std::string, Skin, std::less<>> skins_;
    std::map<std::string, WeaponModel, std::less<>> weapons_;
    std::map<std::string, SoldierModel, std::less<>> soldiers_;
    std::map<std::string, engine::MeshData, std::less<>> meshes_;
    std::map<std::string, bool, std::less<>> warned_;
    engine::Image missing_;
};

}  // namespace art
