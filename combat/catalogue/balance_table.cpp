/*
 * Turns the weapon data into one Markdown page. BalanceTable writes the headings and the legend
 * into a string stream and passes that stream to one table writer per group. Each writer walks the
 * whole set and skips weapons of other kinds, so rows keep the order of the set. Cells pass
 * through small shared helpers for numbers, catalogue look-ups and marks. A column has to be added
 * in three places at once: the header, the separator line and the row.
 */
#include "combat/catalogue/balance_table.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace combat {

namespace {

// Up to three decimals, trailing zeros dropped: 0.09, 1.4, 26.
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The format always prints a decimal point, so the loop above cannot eat zeros of the whole
    // part: 100 becomes "100.000", then "100." and here "100".
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0004 prints as "-0.000" and is trimmed to "-0"; it is shown as
    // plain zero.
    return s == "-0" ? "0" : s;
}

// Collects the marks in a fixed order, with a comma only between two of them, for example
// "premium, scope 2, default". A weapon without marks gets an empty cell.
std::string Marks(const WeaponData& w) {
    std::string marks;
    auto add = [&](const std::string& m) { marks += (marks.empty() ? "" : ", ") + m; };
    if (w.Bool("isVVIP")) add("premium");
    if (w.scope > 0) add("scope " + std::to_string(w.scope));
    if (w.bot) add("bot");
    if (w.isDefault) add("default");
    if (!w.like.empty()) add("like " + w.like);
    return marks;
}

// A weapon the catalogue does not know still gets its row, with "-" here and -1 from Index().
std::string Routine(const WeaponData& w) {
    const CatalogueEntry* entry = FindCatalogueEntry(w.name);
    return entry ? std::string(RoutineName(entry->routine)) : "-";
}

std::string Index(const WeaponData& w) {
    return std::to_string(CatalogueIndex(w.name));
}

void GunTable(std::ostringstream& out, const WeaponDataSet& weapons, WeaponKind kind) {
    out << "| # | Weapon | Family | Routine | Damage | Interval (s) | Damage/s | Magazine | Reserve | Reload "
           "speed | Spread x / y | Kick / recovery (°, °/s) | Move | Jump | FOV | Marks |\n";
    out << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const WeaponData& w : weapons.weapons()) {
        if (w.kind != kind) continue;
        const double interval = w.Float("ShotTime");
        // The pellet count hangs on this one name and is repeated in the legend's text, so a
        // second shotgun or another count means changing both.
        const int pellets = w.name == "XM1014" ? 5 : 1;
        // The product is the damage of a whole shot: 20 damage with 5 pellets every 0.5 s gives
        // 200. A zero or negative interval shows 0 instead of dividing.
        const double dps = interval > 0 ? w.Int("MainDamage") * pellets / interval : 0.0;
        out << "| " << Index(w) << " | " << w.name << " | " << w.family << " | " << Routine(w) << " | "
            << w.Int("MainDamage") << (pellets > 1 ? " × " + std::to_string(pellets) : "") << " | "
            << Number(interval) << " | " << Number(std::round(dps)) << " | " << w.Int("MaimAmmo") << " | "
            << w.Int("MinorAmmo") << " | " << Number(w.Float("ReloadSpeed")) << " | "
            << Number(w.Float("Ballistic_X")) << " / " << Number(w.Float("Ballistic_Y")) << " | "
            << Number(w.Float("Stability_DownToUp")) << " / " << Number(w.Float("Stability_UpToDown"))
            << " | " << Number(w.Float("MoveSpeed")) << " | " << Number(w.Float("JumpHight")) << " | "
            << w.Int("WeaponFov") << " | " << Marks(w) << " |\n";
    }
}

void MeleeTable(std::ostringstream& out, const WeaponDataSet& weapons) {
    out << "| # | Weapon | Family | Light / heavy damage | Light / heavy reach | Combo speed | Heavy speed | "
           "Draw speed | Move | Jump | Marks |\n";
    out << "|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const WeaponData& w : weapons.weapons()) {
        if (w.kind != WeaponKind::Melee) continue;
        // The light blow reads MainDamage, the same key as a gun's damage, while the heavy one has
        // keys of its own.
        out << "| " << Index(w) << " | " << w.name << " | " << w.family << " | " << w.Int("MainDamage")
            << " / " << w.Int("KinfeDamage") << " | " << Number(w.Float("Attack_Distance")) << " / "
            << Number(w.Float("Bigshot_Attack_Distance")) << " | " << Number(w.Float("Melee_Combo1_Speed"))
            << " | " << Number(w.Float("Melee_Bigshot_Speed")) << " | " << Number(w.Float("SelectSpeed"))
            << " | " << Number(w.Float("MoveSpeed")) << " | " << Number(w.Float("JumpHight")) << " | "
            << Marks(w) << " |\n";
    }
}

void GrenadeTable(std::ostringstream& out, const WeaponDataSet& weapons) {
    out << "| # | Weapon | Type | Carried | Wind-up speed | Throw speed | Move | Jump | Marks |\n";
    out << "|---|---|---|---|---|---|---|---|---|\n";
    for (const WeaponData& w : weapons.weapons()) {
        if (w.kind != WeaponKind::Grenade) continue;
        // The carried count comes from MaimAmmo, the key that fills the magazine column of the
        // guns.
        out << "| " << Index(w) << " | " << w.name << " | " << w.String("GrenadeType") << " | "
            << w.Int("MaimAmmo") << " | " << Number(w.Float("PrefireSpeed")) << " | "
            << Number(w.Float("FireAniSpeed")) << " | " << Number(w.Float("MoveSpeed")) << " | "
            << Number(w.Float("JumpHight")) << " | " << Marks(w) << " |\n";
    }
}

}  // namespace

std::string BalanceTable(const WeaponDataSet& weapons) {
    std::ostringstream out;
    // This text is part of the result, so a change of wording or spacing here changes the page as
    // much as a change of data, and the page has to be written again.
    out << "# Weapons\n\n"
           "Written by `weapon_table` from content/weapons/*.json; edit the data, not this page.\n\n"
           "Damage is per bullet, pellet or light blow before the body part's bonus; the shotgun fires five "
           "pellets. Interval is the time between shots; damage per second counts every bullet hitting. "
           "Spread bounds are the largest quaternion components the muzzle takes (the first shot of a "
           "burst uses a hundredth). Kick is the view's climb per shot, recovery how fast it settles. "
           "Speeds of clips are playback rates (1 = as authored). Move is the soldier's top speed with "
           "the weapon in hand, jump its jump force; FOV the weapon camera's field of view.\n\n"
           "Marks: premium (premium headshot icons), scope N (premium scope overlay), bot (bots draw it), "
           "default (a fresh bag holds it), like X (a skin of X).\n\n";
    out << "## Main weapons\n\n";
    GunTable(out, weapons, WeaponKind::Main);
    out << "\n## Pistols\n\n";
    GunTable(out, weapons, WeaponKind::Minor);
    out << "\n## Melee weapons\n\n";
    MeleeTable(out, weapons);
    out << "\n## Grenades\n\n";
    GrenadeTable(out, weapons);
    return out.str();
}

}  // namespace combat
