/*
 * Turns JSON into animation clips and animator controllers and keeps them in a library keyed by
 * name. Loading runs from folder to file to document, and each entry then goes through ParseClip
 * or ParseController, which hand its parts to the small Read helpers. A helper that fails writes a
 * reason into a shared error string, and its callers prefix that with the layer, clip or
 * controller it belongs to. Just entries that parse completely reach the maps. A lookup that
 * misses triggers one read of the content folder and then searches again.
 */
#include "engine/anim/library.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::anim {

using nlohmann::json;

namespace {

// A float argument widens to double without loss, so an infinite float is still seen as infinite
// and one check serves both types.
bool Finite(double v) {
    return std::isfinite(v);
}

// Null, which Field also gives for a missing key, yields the fallback. An empty optional therefore
// means a bad value and never "not given", so callers must stop on it.
std::optional<Interp> ParseInterp(const json& j, Interp fallback, std::string& error) {
    if (j.is_null()) return fallback;
    if (!j.is_string()) {
        error = "\"interp\" must be a text";
        return std::nullopt;
    }
    std::string s = j.get<std::string>();
    if (s == "linear") return Interp::Linear;
    if (s == "smooth") return Interp::Smooth;
    if (s == "step") return Interp::Step;
    error = "unknown interpolation \"" + s + "\"";
    return std::nullopt;
}

// A missing key, an explicit null and a parent that is not an object look the same to the caller:
// a null value. The static gives that null a lasting address, since a reference is returned.
// Otherwise the result points into j, which must outlive it.
const json& Field(const json& j, const char* key) {
    static const json null;
    if (!j.is_object()) return null;
    auto it = j.find(key);
    return it == j.end() ? null : *it;
}

// One key: [t, v0, v1, ...] or {"t": t, "v": [v0, ...], "interp": "..."}.
bool ReadKey(const json& k, size_t width, Interp defaultInterp, float& time, float* values, Interp& interp,
             std::string& error) {
    // Both key forms end up as a list plus the index of its first value, so one loop below can
    // read either. With width 3, [0.5, 1, 2, 3] has four elements and offset 1, while the object
    // form reads "v" from offset 0.
    const json* list = nullptr;
    size_t offset = 0;
    // The list form has no place for an interpolation, so it keeps this default; the object form
    // may override it.
    interp = defaultInterp;
    if (k.is_array()) {
        if (k.size() != width + 1) {
            error = "a key needs a time and " + std::to_string(width) + " numbers";
            return false;
        }
        if (!k[0].is_number()) {
            error = "a key's time must be a number";
            return false;
        }
        time = k[0].get<float>();
        list = &k;
        offset = 1;
    } else if (k.is_object()) {
        const json& t = Field(k, "t");
        const json& v = Field(k, "v");
        if (!t.is_number() || !v.is_array() || v.size() != width) {
            error = "a key needs \"t\" and \"v\" with " + std::to_string(width) + " numbers";
            return false;
        }
        time = t.get<float>();
        auto parsed = ParseInterp(Field(k, "interp"), defaultInterp, error);
        if (!parsed) return false;
        interp = *parsed;
        list = &v;
    } else {
        error = "a key must be a list or an object";
        return false;
    }
    // Tested on the float the key will carry, after the conversion from JSON's double.
    if (!Finite(time) || time < 0.0f) {
        error = "a key's time must be a number of seconds, 0 or more";
        return false;
    }
    for (size_t i = 0; i < width; ++i) {
        const json& n = (*list)[offset + i];
        if (!n.is_number() || !Finite(n.get<double>())) {
            error = "key values must be finite numbers";
            return false;
        }
        values[i] = n.get<float>();
    }
    return true;
}

enum class Channel { Position, Rotation, Euler, Scale };

// Appends one channel's keys to the clip as they are read. On failure the earlier keys stay in the
// clip, so the caller has to discard it, as ParseClip does. Null keys mean the track does not
// animate this channel, which is a success.
bool ReadChannel(const json& keys, Channel channel, const std::string& path, Interp defaultInterp,
                 AnimationClip& clip, std::string& error) {
    if (keys.is_null()) return true;
    if (!keys.is_array()) {
        error = "track \"" + path + "\": keys must be a list";
        return false;
    }
    // A rotation is given as four numbers; the other channels, Euler angles included, take three.
    // The buffer below holds four so it fits either.
    const size_t width = channel == Channel::Rotation ? 4 : 3;
    for (const json& k : keys) {
        float t = 0, v[4] = {0, 0, 0, 0};
        Interp interp;
        if (!ReadKey(k, width, defaultInterp, t, v, interp, error)) {
            error = "track \"" + path + "\": " + error;
            return false;
        }
        switch (channel) {
            case Channel::Position:
                clip.AddPositionKey(path, t, {v[0], v[1], v[2]}, interp);
                break;
            case Channel::Euler:
                clip.AddEulerKey(path, t, {v[0], v[1], v[2]}, interp);
                break;
            case Channel::Scale:
                clip.AddScaleKey(path, t, {v[0], v[1], v[2]}, interp);
                break;
            case Channel::Rotation:
                // Compares the squared length, so a rotation shorter than about 0.0001 is refused:
                // (0, 0, 0, 0.00001) gives 1e-10, below the limit. Values that close to zero
                // define no usable orientation.
                if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3] < 1e-8f) {
                    error = "track \"" + path + "\": a rotation key is all zero";
                    return false;
                }
                clip.AddRotationKey(path, t, {v[0], v[1], v[2], v[3]}, interp);
                break;
        }
    }
    return true;
}

bool ReadEvent(const json& e, AnimationClip& clip, std::string& error) {
    const json& time = Field(e, "time");
    const json& fn = Field(e, "function");
    if (!time.is_number() || !Finite(time.get<double>()) || time.get<double>() < 0.0) {
        error = "an event needs a \"time\" of 0 or more seconds";
        return false;
    }
    if (!fn.is_string() || fn.get<std::string>().empty()) {
        error = "an event needs a \"function\" name";
        return false;
    }
    MessageArg arg;
    // At most one argument is passed on, tried in the order int, float, string. An "int" of 2.5 is
    // not an integer, so the search moves on to "float". When none fits, the argument stays
    // default-constructed.
    if (const json& i = Field(e, "int"); i.is_number_integer())
        arg = i.get<int>();
    else if (const json& f = Field(e, "float"); f.is_number())
        arg = f.get<float>();
    else if (const json& s = Field(e, "string"); s.is_string())
        arg = s.get<std::string>();
    clip.AddEvent(time.get<float>(), fn.get<std::string>(), std::move(arg));
    return true;
}

// An unknown word gives an empty optional, which ReadTransition turns into an error that names the
// destination state.
std::optional<AnimatorConditionDef::Mode> ParseConditionMode(const std::string& s) {
    using Mode = AnimatorConditionDef::Mode;
    if (s == "if") return Mode::If;
    if (s == "ifNot") return Mode::IfNot;
    if (s == "greater") return Mode::Greater;
    if (s == "less") return Mode::Less;
    if (s == "equals") return Mode::Equals;
    if (s == "notEqual") return Mode::NotEqual;
    return std::nullopt;
}

bool ReadState(const json& s, AnimatorLayerDef& layer, std::string& error) {
    AnimatorStateDef def;
    if (s.is_string()) {
        // The short form: "Run" alone means a state called Run that plays the clip called Run, at
        // the default speed and with the clip's own looping.
        def.name = def.clipName = s.get<std::string>();
    } else if (s.is_object()) {
        const json& name = Field(s, "name");
        if (!name.is_string() || name.get<std::string>().empty()) {
            error = "a state needs a \"name\"";
            return false;
        }
        def.name = name.get<std::string>();
        const json& clip = Field(s, "clip");
        // Just the clip's name is stored and the pointer stays unset, so the clip need not be
        // loaded yet. Without "clip" the state's own name is used, as in the short form.
        if (clip.is_string())
            def.clipName = clip.get<std::string>();
        else if (clip.is_null())
            def.clipName = def.name;
        else {
            error = "state \"" + def.name + "\": \"clip\" must be a clip name";
            return false;
        }
        if (const json& sp = Field(s, "speed"); !sp.is_null()) {
            if (!sp.is_number() || !Finite(sp.get<double>())) {
                error = "state \"" + def.name + "\": \"speed\" must be a number";
                return false;
            }
            def.speed = sp.get<float>();
        }
        // Without a boolean here the state keeps FromClip, which is distinct from an explicit
        // false.
        if (const json& lp = Field(s, "loop"); lp.is_boolean())
            def.loop = lp.get<bool>() ? AnimatorStateDef::Loop::Yes : AnimatorStateDef::Loop::No;
        if (const json& tag = Field(s, "tag"); tag.is_string()) def.tag = tag.get<std::string>();
    } else {
        error = "a state must be a name or an object";
        return false;
    }
    // Names must be unique within a layer because FindState stops at the first match, so a second
    // state of the same name could not be reached by name.
    if (layer.FindState(def.name) >= 0) {
        error = "state \"" + def.name + "\" appears twice";
        return false;
    }
    layer.states.push_back(std::move(def));
    return true;
}

bool ReadTransition(const json& t, AnimatorLayerDef& layer, std::string& error) {
    AnimatorTransitionDef def;
    const json& to = Field(t, "to");
    if (!to.is_string()) {
        error = "a transition needs a \"to\" state";
        return false;
    }
    def.to = to.get<std::string>();
    // Without a "from" text the field stays empty, which stands for any state.
    if (const json& from = Field(t, "from"); from.is_string()) def.from = from.get<std::string>();
    // A negative duration becomes 0, so -0.2 gives a transition that takes no time.
    if (const json& d = Field(t, "duration"); d.is_number()) def.duration = std::max(0.0f, d.get<float>());
    if (const json& o = Field(t, "offset"); o.is_number()) def.offset = o.get<float>();
    // Giving the number is what switches the exit time on, even when it is 0. Without it, exitTime
    // keeps its default but hasExitTime stays false.
    if (const json& e = Field(t, "exitTime"); e.is_number()) {
        def.hasExitTime = true;
        def.exitTime = e.get<float>();
    }
    if (const json& conds = Field(t, "conditions"); conds.is_array()) {
        for (const json& c : conds) {
            AnimatorConditionDef cd;
            const json& p = Field(c, "parameter");
            // A condition without a mode text counts as "if", so naming a parameter is enough. A
            // text that is not a known mode is an error.
            auto mode =
                ParseConditionMode(Field(c, "mode").is_string() ? Field(c, "mode").get<std::string>() : "if");
            if (!p.is_string() || !mode) {
                error = "transition to \"" + def.to +
                        "\": a condition needs a \"parameter\" and a known \"mode\"";
                return false;
            }
            cd.parameter = p.get<std::string>();
            cd.mode = *mode;
            if (const json& th = Field(c, "threshold"); th.is_number()) cd.threshold = th.get<float>();
            def.conditions.push_back(std::move(cd));
        }
    }
    // Checked once after all the reads, so it covers the converted floats as well as the defaults
    // left in place.
    if (!std::isfinite(def.duration) || !std::isfinite(def.offset) || !std::isfinite(def.exitTime)) {
        error = "transition to \"" + def.to + "\": numbers must be finite";
        return false;
    }
    layer.transitions.push_back(std::move(def));
    return true;
}

// Builds the layer in a local and appends it to the controller as the last step, so a failure at
// any point leaves the controller's layer list as it was.
bool ReadLayer(const json& l, AnimatorController& c, std::string& error) {
    AnimatorLayerDef layer;
    const json& name = Field(l, "name");
    if (!name.is_string()) {
        error = "a layer needs a \"name\"";
        return false;
    }
    layer.name = name.get<std::string>();
    // Callers may pass error itself as the reason: the joined text is complete before it is
    // assigned. A nested failure then reads like: layer "Base": state "Run" appears twice.
    auto fail = [&](const std::string& why) {
        error = "layer \"" + layer.name + "\": " + why;
        return false;
    };
    if (const json& w = Field(l, "weight"); !w.is_null()) {
        if (!w.is_number() || !Finite(w.get<double>())) return fail("\"weight\" must be a number");
        // Weights outside 0 to 1 are pulled to the nearest end rather than refused, so 1.5 becomes
        // 1.
        layer.defaultWeight = std::clamp(w.get<float>(), 0.0f, 1.0f);
    }
    if (const json& b = Field(l, "blending"); b.is_string()) {
        std::string s = b.get<std::string>();
        if (s == "override")
            layer.blending = LayerBlending::Override;
        else if (s == "additive")
            layer.blending = LayerBlending::Additive;
        else
            return fail("unknown blending \"" + s + "\"");
    }
    if (const json& m = Field(l, "mask"); m.is_array()) {
        for (const json& p : m) {
            if (!p.is_string()) return fail("mask entries must be bone paths");
            layer.mask.push_back(p.get<std::string>());
        }
    }
    const json& states = Field(l, "states");
    if (!states.is_null() && !states.is_array()) return fail("\"states\" must be a list");
    if (states.is_array())
        for (const json& s : states)
            if (!ReadState(s, layer, error)) return fail(error);
    // Must follow the reading of the states, since the name is looked up among them. Without
    // "default", defaultState stays empty and DefaultStateIndex picks the first state.
    if (const json& d = Field(l, "default"); d.is_string()) {
        layer.defaultState = d.get<std::string>();
        if (layer.FindState(layer.defaultState) < 0)
            return fail("no default state \"" + layer.defaultState + "\"");
    }
    if (const json& ts = Field(l, "transitions"); ts.is_array())
        for (const json& t : ts)
            if (!ReadTransition(t, layer, error)) return fail(error);
    c.layers.push_back(std::move(layer));
    return true;
}

}  // namespace

// Empty text counts as "default"; an unknown word gives an empty optional so that the caller can
// report it.
std::optional<WrapMode> ParseWrapMode(std::string_view text) {
    if (text == "once") return WrapMode::Once;
    if (text == "loop") return WrapMode::Loop;
    if (text == "clamp" || text == "clampForever") return WrapMode::ClampForever;
    if (text == "default" || text.empty()) return WrapMode::Default;
    return std::nullopt;
}

// Fills a local clip and returns it just when every part was read, so keys added before an error
// are dropped with it.
std::optional<AnimationClip> ParseClip(const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a clip must be an object";
        return std::nullopt;
    }
    const json& name = Field(j, "name");
    if (!name.is_string() || name.get<std::string>().empty()) {
        error = "a clip needs a \"name\"";
        return std::nullopt;
    }
    AnimationClip clip(name.get<std::string>());
    auto fail = [&](const std::string& why) -> std::optional<AnimationClip> {
        error = "clip \"" + clip.name() + "\": " + why;
        return std::nullopt;
    };
    if (const json& w = Field(j, "wrap"); !w.is_null()) {
        auto mode = w.is_string() ? ParseWrapMode(w.get<std::string>()) : std::nullopt;
        if (!mode) return fail("unknown \"wrap\"");
        // A clip has no further source to take a default from here, so "default" is stored as
        // Once. When "wrap" is absent the clip's initial mode is left alone.
        clip.set_wrapMode(*mode == WrapMode::Default ? WrapMode::Once : *mode);
    }
    // Interpolation is inherited from clip to track to key. With "smooth" on the clip, a track
    // without "interp" uses smooth, and a single key in it can still say "step".
    auto clipInterp = ParseInterp(Field(j, "interp"), Interp::Linear, error);
    if (!clipInterp) return fail(error);
    const json& tracks = Field(j, "tracks");
    if (!tracks.is_null() && !tracks.is_array()) return fail("\"tracks\" must be a list");
    if (tracks.is_array()) {
        for (const json& t : tracks) {
            const json& path = Field(t, "path");
            if (!path.is_string()) return fail("a track needs a \"path\" (\"\" for the object itself)");
            std::string p = path.get<std::string>();
            auto interp = ParseInterp(Field(t, "interp"), *clipInterp, error);
            if (!interp) return fail("track \"" + p + "\": " + error);
            // Both forms describe the same rotation, so a track must choose one. The test comes
            // before the channels are read.
            if (!Field(t, "rotation").is_null() && !Field(t, "euler").is_null())
                return fail("track \"" + p + "\" has both \"rotation\" and \"euler\" keys");
            // Channels are read in this order and the first failure stops the rest. The error
            // already names the track, so fail just adds the clip.
            if (!ReadChannel(Field(t, "position"), Channel::Position, p, *interp, clip, error) ||
                !ReadChannel(Field(t, "rotation"), Channel::Rotation, p, *interp, clip, error) ||
                !ReadChannel(Field(t, "euler"), Channel::Euler, p, *interp, clip, error) ||
                !ReadChannel(Field(t, "scale"), Channel::Scale, p, *interp, clip, error))
                return fail(error);
        }
    }
    const json& events = Field(j, "events");
    if (!events.is_null() && !events.is_array()) return fail("\"events\" must be a list");
    if (events.is_array())
        for (const json& e : events)
            if (!ReadEvent(e, clip, error)) return fail(error);
    // Applied after all keys and events have been added, so an authored length is the last change
    // made to the clip.
    if (const json& len = Field(j, "length"); !len.is_null()) {
        if (!len.is_number() || !Finite(len.get<double>()) || len.get<double>() < 0.0)
            return fail("\"length\" must be 0 or more seconds");
        clip.set_length(len.get<float>());
    }
    return clip;
}

// An absent name is accepted here and leaves c.name empty; LoadJson is the one that insists on it.
// At least one layer is required, while parameters are optional.
std::optional<AnimatorController> ParseController(const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a controller must be an object";
        return std::nullopt;
    }
    AnimatorController c;
    if (const json& name = Field(j, "name"); name.is_string()) c.name = name.get<std::string>();
    auto fail = [&](const std::string& why) -> std::optional<AnimatorController> {
        error = "controller \"" + c.name + "\": " + why;
        return std::nullopt;
    };
    if (const json& params = Field(j, "parameters"); params.is_array()) {
        for (const json& p : params) {
            AnimatorParameterDef def;
            const json& name = Field(p, "name");
            const json& type = Field(p, "type");
            if (!name.is_string() || !type.is_string())
                return fail("a parameter needs a \"name\" and a \"type\"");
            def.name = name.get<std::string>();
            std::string t = type.get<std::string>();
            if (t == "float")
                def.type = ParameterType::Float;
            else if (t == "int")
                def.type = ParameterType::Int;
            else if (t == "bool")
                def.type = ParameterType::Bool;
            else if (t == "trigger")
                def.type = ParameterType::Trigger;
            else
                return fail("parameter \"" + def.name + "\": unknown type \"" + t + "\"");
            // Every parameter type stores its default as a float: true becomes 1 and false 0.
            // Without a usable "default" the value stays 0, which for bools and triggers means not
            // set.
            const json& d = Field(p, "default");
            if (d.is_boolean())
                def.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
            else if (d.is_number() && Finite(d.get<double>()))
                def.defaultValue = d.get<float>();
            c.parameters.push_back(std::move(def));
        }
    }
    const json& layers = Field(j, "layers");
    if (!layers.is_array() || layers.empty()) return fail("a controller needs a list of \"layers\"");
    for (const json& l : layers)
        if (!ReadLayer(l, c, error)) return fail(error);
    return c;
}

// The one shared instance is created on the first call. The methods take no lock, so calls from
// several threads must be kept apart by the callers.
AnimationLibrary& AnimationLibrary::Get() {
    static AnimationLibrary library;
    return library;
}

void AnimationLibrary::AddClip(ClipPtr clip) {
    // std::move is just a cast, so the name is still read from a valid pointer before the
    // assignment takes it over. A null clip is ignored.
    if (clip) clips_[clip->name()] = std::move(clip);
}

void AnimationLibrary::AddController(ControllerPtr controller) {
    if (controller) controllers_[controller->name] = std::move(controller);
}

// Reads the whole folder, not just the name that missed, so a file entry replaces one already
// added under the same name.
void AnimationLibrary::LoadContentOnce() {
    // With auto-loading off the flag is left unset, so a miss after it is turned on again can
    // still read the folder.
    if (contentLoaded_ || !autoLoad_) return;
    // Set before the read and whatever its outcome, so a missing folder or a bad file does not
    // cost a new disk scan on each later miss.
    contentLoaded_ = true;
    std::error_code ec;
    std::string dir = Engine::ContentDir() + "/anim";
    if (std::filesystem::is_directory(dir, ec)) LoadDirectory(dir);
}

ClipPtr AnimationLibrary::FindClip(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    LoadContentOnce();
    // The first iterator was the end marker from before the load, so the map has to be searched
    // again. The result is a shared pointer, which keeps the clip alive even if the entry is later
    // replaced or cleared.
    it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

ControllerPtr AnimationLibrary::FindController(std::string_view name) {
    auto it = controllers_.find(name);
    if (it != controllers_.end()) return it->second;
    LoadContentOnce();
    it = controllers_.find(name);
    return it == controllers_.end() ? nullptr : it->second;
}

// Clips and controllers are handled independently, and one bad entry does not stop the next. The
// counts are of entries accepted, so two clips of the same name count as 2 although the second
// replaces the first. A missing section is fine; one of the wrong type is reported.
AnimationLibrary::LoadResult AnimationLibrary::LoadJson(const json& doc, const std::string& source) {
    LoadResult r;
    auto reject = [&](const std::string& why) {
        r.errors.push_back(source + ": " + why);
        LogError("anim: " + r.errors.back());
    };
    if (!doc.is_object()) {
        reject("expected an object with \"clips\" and \"controllers\"");
        return r;
    }
    if (const json& clips = Field(doc, "clips"); clips.is_array()) {
        for (const json& c : clips) {
            std::string error;
            if (auto clip = ParseClip(c, error)) {
                AddClip(std::make_shared<AnimationClip>(std::move(*clip)));
                ++r.clips;
            } else {
                reject(error);
            }
        }
    } else if (!clips.is_null()) {
        reject("\"clips\" must be a list");
    }
    if (const json& ctrls = Field(doc, "controllers"); ctrls.is_array()) {
        for (const json& c : ctrls) {
            std::string error;
            auto parsed = ParseController(c, error);
            // Controllers are stored by name, so one without a name is turned into a failure here
            // and takes the same reject path as a parse error.
            if (parsed && parsed->name.empty()) {
                parsed.reset();
                error = "a controller needs a \"name\"";
            }
            if (parsed) {
                AddController(std::make_shared<AnimatorController>(std::move(*parsed)));
                ++r.controllers;
            } else {
                reject(error);
            }
        }
    } else if (!ctrls.is_null()) {
        reject("\"controllers\" must be a list");
    }
    return r;
}

AnimationLibrary::LoadResult AnimationLibrary::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LoadResult r;
        r.errors.push_back(path + ": cannot be read");
        LogError("anim: " + r.errors.back());
        return r;
    }
    // The arguments mean no callback and no exceptions: bad syntax comes back as a discarded
    // value, which the next test looks for.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        LoadResult r;
        r.errors.push_back(path + ": not valid JSON");
        LogError("anim: " + r.errors.back());
        return r;
    }
    return LoadJson(doc, path);
}

AnimationLibrary::LoadResult AnimationLibrary::LoadDirectory(const std::string& dir) {
    LoadResult total;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // Lists this folder alone, without its subfolders. The error code reports an unreadable folder
    // without throwing, and the loop then has nothing to visit.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) {
        total.errors.push_back(dir + ": cannot be listed");
        LogError("anim: " + total.errors.back());
    }
    // Directory listings come in no fixed order, and later entries replace earlier ones of the
    // same name. Sorting makes the winner predictable: with Run in both a.json and b.json, the one
    // from b.json stays.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        LoadResult r = LoadFile(f.string());
        total.clips += r.clips;
        total.controllers += r.controllers;
        total.errors.insert(total.errors.end(), r.errors.begin(), r.errors.end());
    }
    return total;
}

// Drops just the library's own shares; code that still holds a clip or controller pointer can go
// on using it.
void AnimationLibrary::Clear() {
    clips_.clear();
    controllers_.clear();
    contentLoaded_ = false;
}

}  // namespace engine::anim
