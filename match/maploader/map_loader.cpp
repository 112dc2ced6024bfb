/*
 * Turns the JSON text of a map into a MapData, stopping at the first value that does not fit.
 * Small helpers take a value and its path, such as "geometry[3].size", and either hand it back
 * checked and converted or throw through Fail. Reader applies them section by section and fills
 * its own MapData, which ParseMap moves to the caller only once everything has been read. Stairs,
 * ramps and mirrored copies are expanded into separate entries on the way. Materials have to be
 * read before geometry, because a box copies its colour from them.
 */
#include "match/maploader/map_loader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/bounded_file.h"
#include "engine/core/json_text.h"

namespace match {

namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;
using nlohmann::json;

constexpr int kFormat = 1;
// Bounds each axis in both directions, and serves as the upper limit of the fog distances too.
constexpr float kMaxCoordinate = 10000.0f;
constexpr float kMaxSize = 2000.0f;
// Applies to each list, to the materials, and once more to the boxes after stairs and mirrors have
// been expanded.
constexpr std::size_t kMaxEntries = 20000;
constexpr std::size_t kMaxNameBytes = 128;
constexpr int kMaxSteps = 200;
constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;
// A map nests five levels (map, geometry, entry, position, number); deeper text is not a map.
constexpr int kMaxNesting = 32;

// Raised inside the parser only and turned into the error text at its entry point.
struct MapError {
    std::string text;
};

// Never returns, so the helpers can use a value straight after their check without an else branch.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw MapError{where + ": " + what};
}

// Makes a misspelt optional field an error instead of a setting that silently keeps its default.
// Call it after Object: the key() of an iterator throws on anything that is not a JSON object, and
// that would give a less helpful message.
void OnlyKeys(const json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }) ==
            allowed.end())
            Fail(where, "unknown field \"" + it.key() + "\"");
    }
}

// Hands back the same reference it was given, so the check can be wrapped around a value in place
// or called for its effect alone.
const json& Object(const json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "expected an object");
    return j;
}

const json& Array(const json& j, const std::string& where) {
    if (!j.is_array()) Fail(where, "expected a list");
    if (j.size() > kMaxEntries) Fail(where, "too many entries");
    return j;
}

// The pointer leads into the document and lives only as long as it does. A field written as null
// still counts as present: it comes back as a non-null pointer and then fails the type check of
// whichever helper reads it.
const json* Field(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

const json& Required(const json& j, const char* key, const std::string& where) {
    const json* f = Field(j, key);
    if (!f) Fail(where, std::string("missing field \"") + key + "\"");
    return *f;
}

// The range is tested in double, before narrowing, so a value too large for a float is refused
// rather than becoming infinite. Both ends are inclusive.
float Number(const json& j, const std::string& where, float lo, float hi) {
    if (!j.is_number()) Fail(where, "expected a number");
    const double v = j.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
        std::ostringstream range;
        range << "must lie between " << lo << " and " << hi;
        Fail(where, range.str());
    }
    return static_cast<float>(v);
}

int Integer(const json& j, const std::string& where, int lo, int hi) {
    // A number written with a fraction part is not an integer to the JSON library, so 3.0 is
    // refused just as 3.5 is.
    if (!j.is_number_integer()) Fail(where, "expected a whole number");
    // Compared as long long before the cast to int; otherwise 4294967297 could arrive as 1 and
    // pass.
    const auto v = j.get<long long>();
    if (v < lo || v > hi)
        Fail(where, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return static_cast<int>(v);
}

bool Boolean(const json& j, const std::string& where) {
    if (!j.is_boolean()) Fail(where, "expected true or false");
    return j.get<bool>();
}

std::string Text(const json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "expected a text");
    std::string s = j.get<std::string>();
    if (s.empty()) Fail(where, "must not be empty");
    // Counts bytes, not characters: a Chinese character takes three bytes in UTF-8, so 42 of them
    // fit and 43 do not.
    if (s.size() > kMaxNameBytes) Fail(where, "is too long");
    return s;
}

// The index is added to the path, so an error points at the one bad number, for example
// "geometry[2].position[1]".
Vector3 Vec(const json& j, const std::string& where, float lo, float hi) {
    if (!j.is_array() || j.size() != 3) Fail(where, "expected 3 numbers");
    return {Number(j[0], where + "[0]", lo, hi), Number(j[1], where + "[1]", lo, hi),
            Number(j[2], where + "[2]", lo, hi)};
}

Vector3 Position(const json& j, const std::string& where) {
    return Vec(j, where, -kMaxCoordinate, kMaxCoordinate);
}

Vector3 Size(const json& j, const std::string& where) {
    const Vector3 s = Vec(j, where, 0.0f, kMaxSize);
    // Vec accepts its lower bound, so zero has to be excluded here. Testing the floats also
    // catches a tiny positive number, such as 1e-60, that became 0 when narrowed.
    if (s.x <= 0.0f || s.y <= 0.0f || s.z <= 0.0f) Fail(where, "every size must be above 0");
    return s;
}

// Takes the owning object rather than the value, because a missing rotation is valid and means
// unrotated. The three numbers are Euler angles in degrees, and up to ten full turns either way
// are accepted.
Quaternion Rotation(const json& owner, const std::string& where) {
    const json* r = Field(owner, "rotation");
    if (!r) return Quaternion::identity();
    return Quaternion::Euler(Vec(*r, where + ".rotation", -3600.0f, 3600.0f));
}

// "#RRGGBB" or "#RRGGBBAA".
Color Colour(const json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "expected a colour such as \"#7A8088\"");
    const std::string s = j.get<std::string>();
    // The length is tested first, so s[0] and the digits exist when they are looked at. Once every
    // character is known to be a hex digit, std::stoi below cannot throw.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        !std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        Fail(where, "expected a colour such as \"#7A8088\"");
    // Channel i is the pair of digits starting at 1 + 2 * i. In "#7A8088" channel 1 is "80", which
    // is 128, giving 128 / 255 or about 0.502.
    auto channel = [&](int i) {
        return static_cast<float>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0f;
    };
    // The short form has no fourth pair, so the colour is opaque.
    return {channel(0), channel(1), channel(2), s.size() == 9 ? channel(3) : 1.0f};
}

// Reflection through the plane x = 0 (the line between the two halves of a symmetric map).
Vector3 MirrorPoint(Vector3 p) {
    return {-p.x, p.y, p.z};
}
// Matches MirrorPoint for directions: a turn about x stays as it is, while turns about y and z
// change sign, so a yaw of 30 degrees becomes -30. The result is still a proper rotation; that
// suffices for a box, which looks the same when its own x axis is flipped.
Quaternion MirrorRotation(const Quaternion& q) {
    return {q.x, -q.y, -q.z, q.w};
}

// Holds everything read so far. One Reader serves one document: nothing is reset between calls, so
// a second Read would append to the first map.
struct Reader {
    MapData map;
    std::set<std::string> boxNames;

    // A field left out keeps the value MapEnvironment starts with, so each one is assigned only
    // when found.
    void ReadEnvironment(const json& j) {
        const std::string where = "environment";
        Object(j, where);
        OnlyKeys(j, where, {"sky", "ambient", "sun", "fog"});
        MapEnvironment& env = map.environment;
        if (const json* f = Field(j, "sky")) env.sky = Colour(*f, where + ".sky");
        if (const json* f = Field(j, "ambient")) env.ambient = Colour(*f, where + ".ambient");
        if (const json* sun = Field(j, "sun")) {
            const std::string w = where + ".sun";
            Object(*sun, w);
            OnlyKeys(*sun, w, {"colour", "intensity", "rotation"});
            if (const json* f = Field(*sun, "colour")) env.sunColour = Colour(*f, w + ".colour");
            if (const json* f = Field(*sun, "intensity"))
                env.sunIntensity = Number(*f, w + ".intensity", 0.0f, 10.0f);
            if (const json* f = Field(*sun, "rotation"))
                env.sunRotation = Vec(*f, w + ".rotation", -360.0f, 360.0f);
        }
        if (const json* fog = Field(j, "fog")) {
            const std::string w = where + ".fog";
            Object(*fog, w);
            OnlyKeys(*fog, w, {"colour", "start", "end"});
            // The presence of the object is what turns fog on, and from then on colour, start and
            // end are all required.
            env.fog = true;
            env.fogColour = Colour(Required(*fog, "colour", w), w + ".colour");
            env.fogStart = Number(Required(*fog, "start", w), w + ".start", 0.0f, kMaxCoordinate);
            env.fogEnd = Number(Required(*fog, "end", w), w + ".end", 0.0f, kMaxCoordinate);
            // Equal distances are refused as well, so the fog range is never zero wide.
            if (env.fogEnd <= env.fogStart) Fail(w + ".end", "must lie beyond the start");
        }
    }

    void ReadMaterials(const json& j) {
        Object(j, "materials");
        // Materials are an object keyed by name, not a list, so the limit that Array enforces is
        // repeated here.
        if (j.size() > kMaxEntries) Fail("materials", "too many entries");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string where = "materials." + it.key();
            if (it.key().empty() || it.key().size() > kMaxNameBytes) Fail(where, "bad material name");
            map.materials.push_back({it.key(), Colour(it.value(), where)});
        }
    }

    // Points into map.materials and would dangle if that vector grew. ReadGeometry uses the result
    // at once, when the materials are already complete.
    const MapMaterial* Material(const std::string& name) const {
        for (const MapMaterial& m : map.materials)
            if (m.name == name) return &m;
        return nullptr;
    }

    void AddBox(MapBox box, const std::string& where) {
        // A flight of stairs is one entry in the file but many boxes here, so only its first step
        // claims the name. Stairs "A" with three steps insert "A" once; steps 1 and 2 skip the
        // check. A plain box called "Step0" has no group and is treated like any other.
        const bool firstOfGroup = !box.group.empty() && box.name == "Step0";
        // Refers into `box`, so it must not be used after the move below.
        const std::string& entryName = box.group.empty() ? box.name : box.group;
        if ((box.group.empty() || firstOfGroup) && !boxNames.insert(entryName).second)
            Fail(where, "another geometry entry is already named \"" + entryName + "\"");
        map.boxes.push_back(std::move(box));
    }

    // A flight of `steps` solid steps rising toward local +Z; `position` is the centre of
    // its footprint at the bottom.
    static std::vector<MapBox> Stairs(const MapBox& base, Vector3 size, int steps) {
        std::vector<MapBox> out;
        const float depth = size.z / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i) {
            // Every step stands on the ground and reaches up to its own tread. With size.y = 1 and
            // 4 steps the heights are 0.25, 0.5, 0.75 and 1.
            const float height = size.y * static_cast<float>(i + 1) / static_cast<float>(steps);
            MapBox step = base;
            step.group = base.name;
            step.name = "Step" + std::to_string(i);
            step.size = {size.x, height, depth};
            // Half the height lifts the centre so that the bottom rests at y = 0. With size.z = 4
            // and 4 steps the depth is 1 and the centres lie at z = -1.5, -0.5, 0.5 and 1.5.
            const Vector3 local{0.0f, height * 0.5f, -size.z * 0.5f + depth * (static_cast<float>(i) + 0.5f)};
            // The offset is in the flight's own frame, so it is rotated before being added; the
            // steps then turn together around the footprint's centre.
            step.position = base.position + base.rotation * local;
            out.push_back(std::move(step));
        }
        return out;
    }

    // A slab whose top face runs from the footprint's back edge at the bottom to its front
    // edge `size.y` higher, rising toward local +Z.
    static MapBox Ramp(const MapBox& base, Vector3 size, float thickness) {
        const float slope = std::atan2(size.y, size.z);
        // The slab is as long as the slope, not the footprint: a rise of 3 over a depth of 4 gives
        // a length of 5.
        const float length = std::hypot(size.y, size.z);
        const Vector3 topMiddle{0.0f, size.y * 0.5f, 0.0f};
        // Points up and back from the sloping face. For the 3 by 4 ramp it is (0, 0.8, -0.6).
        const Vector3 normal{0.0f, std::cos(slope), -std::sin(slope)};
        MapBox ramp = base;
        ramp.size = {size.x, thickness, length};
        // A box is placed by its centre, so it is sunk half its thickness below the top face. With
        // a thickness of 0.3 the 3 by 4 ramp has its local centre at (0, 1.38, 0.09).
        ramp.position = base.position + base.rotation * (topMiddle - normal * (thickness * 0.5f));
        // The angle is negative because a positive turn about x would tip +Z downwards. The tilt
        // stands on the right so that it acts in the ramp's own frame, before the entry's
        // rotation.
        ramp.rotation = base.rotation * Quaternion::Euler(-slope * engine::Mathf::Rad2Deg, 0.0f, 0.0f);
        return ramp;
    }

    void ReadGeometry(const json& list) {
        Array(list, "geometry");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "geometry[" + std::to_string(i) + "]";
            const json& g = Object(list[i], where);
            OnlyKeys(g, where,
                     {"name", "shape", "position", "size", "rotation", "tag", "layer", "material", "遁地墙体",
                      "steps", "thickness", "mirror"});
            // Collects what all shapes share. Stairs and Ramp copy it and then replace size and
            // placement, so tag, layer, material and colour reach every box made from the entry.
            MapBox base;
            base.name = Text(Required(g, "name", where), where + ".name");
            const std::string shape =
                Field(g, "shape") ? Text(*Field(g, "shape"), where + ".shape") : std::string("box");
            base.position = Position(Required(g, "position", where), where + ".position");
            const Vector3 size = Size(Required(g, "size", where), where + ".size");
            base.rotation = Rotation(g, where);
            if (const json* f = Field(g, "tag")) base.tag = Text(*f, where + ".tag");
            if (const json* f = Field(g, "layer")) base.layer = Integer(*f, where + ".layer", 0, 31);
            if (const json* f = Field(g, "遁地墙体")) base.is遁地墙体 = Boolean(*f, where + ".遁地墙体");
            if (const json* f = Field(g, "material")) {
                base.material = Text(*f, where + ".material");
                // A name missing from the materials is no error here: the box keeps the name and
                // its default colour.
                if (const MapMaterial* m = Material(base.material)) base.colour = m->colour;
            }

            std::vector<MapBox> boxes;
            if (shape == "box") {
                // OnlyKeys allows the fields of all shapes, so each branch refuses those its own
                // shape would ignore.
                if (Field(g, "steps") || Field(g, "thickness"))
                    Fail(where, "a box has no steps or thickness");
                base.size = size;
                boxes.push_back(base);
            } else if (shape == "stairs") {
                if (Field(g, "thickness")) Fail(where, "stairs have no thickness");
                const int steps = Integer(Required(g, "steps", where), where + ".steps", 1, kMaxSteps);
                boxes = Stairs(base, size, steps);
            } else if (shape == "ramp") {
                if (Field(g, "steps")) Fail(where, "a ramp has no steps");
                const float thickness =
                    Field(g, "thickness") ? Number(*Field(g, "thickness"), where + ".thickness", 0.01f, 10.0f)
                                          : 0.3f;
                boxes.push_back(Ramp(base, size, thickness));
            } else {
                Fail(where + ".shape", "expected \"box\", \"ramp\" or \"stairs\", not \"" + shape + "\"");
            }
            // Adds copies, since `boxes` is needed again for the mirrored half.
            for (const MapBox& b : boxes) AddBox(b, where);

            if (const json* f = Field(g, "mirror")) {
                const std::string copyName = Text(*f, where + ".mirror");
                // Works on the expanded boxes, so each step of a flight is reflected by itself.
                // The new name goes to the group for stairs and to the box otherwise. It passes
                // the same uniqueness check, so a mirror named like its original is refused.
                for (MapBox b : boxes) {
                    b.position = MirrorPoint(b.position);
                    b.rotation = MirrorRotation(b.rotation);
                    (b.group.empty() ? b.name : b.group) = copyName;
                    AddBox(b, where + ".mirror");
                }
            }
        }
        // The limit on the list alone is not enough: 101 flights of 200 steps are few entries but
        // make 20200 boxes.
        if (map.boxes.size() > kMaxEntries) Fail("geometry", "too many boxes after expansion");
    }

    // Accepts a bare list of three numbers, which leaves the rotation at its default, or an object
    // with a position and an optional rotation. The name comes from the caller, as points have
    // none in the file.
    static MapPoint Point(const json& j, const std::string& where, std::string name) {
        MapPoint p;
        p.name = std::move(name);
        if (j.is_array()) {
            p.position = Position(j, where);
            return p;
        }
        Object(j, where);
        OnlyKeys(j, where, {"position", "rotation"});
        p.position = Position(Required(j, "position", where), where + ".position");
        p.rotation = Rotation(j, where);
        return p;
    }

    void ReadSpawns(const json& j) {
        Object(j, "spawns");
        OnlyKeys(j, "spawns", {"GR", "BL"});
        for (const char* team : {"GR", "BL"}) {
            const std::string where = std::string("spawns.") + team;
            // Both teams must be listed, though a list may be empty.
            const json& list = Array(Required(j, team, "spawns"), where);
            auto& out = std::string(team) == "GR" ? map.spawnGR : map.spawnBL;
            for (std::size_t i = 0; i < list.size(); ++i)
                out.push_back(
                    Point(list[i], where + "[" + std::to_string(i) + "]", team + std::to_string(i)));
        }
    }

    void ReadRoamPoints(const json& list) {
        Array(list, "roamPoints");
        for (std::size_t i = 0; i < list.size(); ++i)
            map.roamPoints.push_back(
                Point(list[i], "roamPoints[" + std::to_string(i) + "]", "RoamPoint" + std::to_string(i)));
    }

    static MapZone Zone(const json& j, const std::string& where,
                        std::initializer_list<const char*> extraKeys) {
        Object(j, where);
        // Does the work of OnlyKeys for the shared keys plus the caller's own, since two
        // initializer lists cannot be joined. "mirror" is only let through here; acting on it, or
        // refusing it, is up to the caller, as is an empty name.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const bool known = k == "name" || k == "position" || k == "size" || k == "rotation" ||
                               k == "mirror" ||
                               std::find_if(extraKeys.begin(), extraKeys.end(),
                                            [&](const char* e) { return k == e; }) != extraKeys.end();
            if (!known) Fail(where, "unknown field \"" + k + "\"");
        }
        MapZone z;
        if (const json* f = Field(j, "name")) z.name = Text(*f, where + ".name");
        z.position = Position(Required(j, "position", where), where + ".position");
        z.size = Size(Required(j, "size", where), where + ".size");
        z.rotation = Rotation(j, where);
        return z;
    }

    static MapZone Mirrored(MapZone z, const std::string& name) {
        z.name = name;
        z.position = MirrorPoint(z.position);
        z.rotation = MirrorRotation(z.rotation);
        return z;
    }

    void ReadBagZones(const json& j) {
        Object(j, "bagZones");
        OnlyKeys(j, "bagZones", {"GR", "BL"});
        for (const char* team : {"GR", "BL"}) {
            const std::string where = std::string("bagZones.") + team;
            if (const json* f = Field(j, team)) {
                MapZone z = Zone(*f, where, {});
                // Zone lets both fields pass, so they are refused here.
                if (Field(*f, "name") || Field(*f, "mirror")) Fail(where, "a bag zone is named by its team");
                z.name = std::string("TestingBAG_") + team;
                map.bagZones.push_back(z);
            }
        }
    }

    void ReadJumpPads(const json& list) {
        Array(list, "jumpPads");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "jumpPads[" + std::to_string(i) + "]";
            JumpPad pad;
            pad.zone = Zone(list[i], where, {"h", "isUp"});
            // Counts pads already stored, mirrored copies included, not list entries: after one
            // pad with a mirror, the next unnamed pad is "JumpPad2".
            if (pad.zone.name.empty()) pad.zone.name = "JumpPad" + std::to_string(map.jumpPads.size());
            if (const json* f = Field(list[i], "h")) pad.h = Number(*f, where + ".h", 0.0f, 1000.0f);
            if (const json* f = Field(list[i], "isUp")) pad.isUp = Boolean(*f, where + ".isUp");
            map.jumpPads.push_back(pad);
            if (const json* f = Field(list[i], "mirror")) {
                // Copied only after h and isUp are set, so both pads behave alike.
                JumpPad copy = pad;
                copy.zone = Mirrored(pad.zone, Text(*f, where + ".mirror"));
                map.jumpPads.push_back(copy);
            }
        }
    }

    void ReadAreas(const json& list) {
        Array(list, "areas");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "areas[" + std::to_string(i) + "]";
            MapZone z = Zone(list[i], where, {});
            if (z.name.empty()) Fail(where, "an area needs the name it shows");
            map.areas.push_back(z);
            if (const json* f = Field(list[i], "mirror"))
                map.areas.push_back(Mirrored(z, Text(*f, where + ".mirror")));
        }
    }

    void Read(const json& doc) {
        Object(doc, "map");
        OnlyKeys(doc, "map",
                 {"format", "name", "environment", "materials", "geometry", "spawns", "roamPoints",
                  "bagZones", "jumpPads", "areas"});
        // The wide range lets a file of another version reach the message about its version
        // instead of one about a range.
        const int format = Integer(Required(doc, "format", "map"), "format", 0, 1000000);
        if (format != kFormat) Fail("format", "version " + std::to_string(format) + " is not supported");
        map.name = Text(Required(doc, "name", "map"), "name");
        if (const json* f = Field(doc, "environment")) ReadEnvironment(*f);
        if (const json* f = Field(doc, "materials")) ReadMaterials(*f);
        ReadGeometry(Required(doc, "geometry", "map"));
        ReadSpawns(Required(doc, "spawns", "map"));
        ReadRoamPoints(Required(doc, "roamPoints", "map"));
        if (const json* f = Field(doc, "bagZones")) ReadBagZones(*f);
        if (const json* f = Field(doc, "jumpPads")) ReadJumpPads(*f);
        if (const json* f = Field(doc, "areas")) ReadAreas(*f);
    }
};

}  // namespace

bool ParseMap(std::string_view text, MapData& map, std::string& error) {
    if (text.size() > kMaxFileBytes) {
        error = "larger than " + std::to_string(kMaxFileBytes) + " bytes, too large for a map";
        return false;
    }
    // Measured on the raw text, before the parser builds any nested values from it.
    if (engine::JsonNestingDepth(text) > kMaxNesting) {
        error = "lists and objects nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return false;
    }
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        error = "not valid JSON (byte " + std::to_string(e.byte) + ")";
        return false;
    } catch (const json::exception& e) {  // a number too large for any type, for one
        error = std::string("not readable JSON: ") + e.what();
        return false;
    }
    try {
        // Local to this attempt: when anything below throws, the half-filled map goes with it and
        // the caller's map is not touched.
        Reader reader;
        reader.Read(doc);
        map = std::move(reader.map);
        return true;
    } catch (const MapError& e) {
        error = e.text;
    } catch (const std::exception& e) {
        error = std::string("unreadable map: ") + e.what();
    }
    return false;
}

bool LoadMapFile(const std::filesystem::path& file, MapData& map, std::string& error) {
    auto text = engine::ReadFileBounded(file, kMaxFileBytes, error);
    if (!text) return false;
    if (!ParseMap(*text, map, error)) {
        // ParseMap knows only the text, so the file name is put in front here.
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

std::vector<std::filesystem::path> ListMapFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code overload, a folder that is missing or cannot be opened gives an empty
    // list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // The comparison is case-sensitive, so "a.JSON" is not listed.
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the result the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace match
