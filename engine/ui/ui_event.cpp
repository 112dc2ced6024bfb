/*
 * Reads and runs the calls that scene files attach to widget events, and stops events from setting
 * each other off without end. ReadPersistentCalls turns JSON into calls with resolved targets,
 * RemapCalls adjusts those targets through a clone map, and InvokePersistent carries the calls out
 * when Event::Invoke fires. Invoke first creates an EventCall, which checks a per-thread record of
 * running events and may refuse entry. ReadEnum stands apart as a helper for enumeration fields.
 */
#include "engine/ui/ui_event.h"

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"

namespace engine::ui {

namespace {

// Decides what SetActive does with its argument. Only "true" and "True" count among strings, and
// an empty argument is false, so a SetActive call without an argument switches its target off.
bool Truthy(const MessageArg& a) {
    if (std::holds_alternative<int>(a)) return std::get<int>(a) != 0;
    if (std::holds_alternative<float>(a)) return std::get<float>(a) != 0.0f;
    if (std::holds_alternative<std::string>(a))
        return std::get<std::string>(a) == "true" || std::get<std::string>(a) == "True";
    return false;
}

MessageArg ArgFromJson(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    // Integers must be tested before is_number, which accepts them too and would turn them into
    // floats.
    if (v.is_number_integer()) return static_cast<int>(v.get<long long>());
    if (v.is_number()) return v.get<float>();
    if (v.is_string()) return v.get<std::string>();
    return {};
}

// The events running now, outermost first, and what the outside call that started them set off.
struct RunningEvents {
    // The addresses are only compared, never followed, so a listed event may be destroyed while it
    // runs.
    std::vector<const void*> stack;
    // Counts every event entered since the outermost one began, including those already finished,
    // so it is not the nesting depth.
    int calls = 0;
    bool reported = false;
};
thread_local RunningEvents t_running;

}  // namespace

EventCall::EventCall(const void* event) {
    RunningEvents& running = t_running;
    // The whole stack is searched, not just its top, so A setting off B setting off A is caught
    // too.
    const bool again = std::find(running.stack.begin(), running.stack.end(), event) != running.stack.end();
    // The outermost event counts as well: it and 9999 further ones may run, and the next is
    // refused.
    if (again || running.calls >= kMaxEventCalls) {
        if (!running.reported)
            LogWarning(again ? "interface event: an event called itself; the call is left out"
                             : "interface event: more than " + std::to_string(kMaxEventCalls) +
                                   " events from one input; the rest are left out");
        running.reported = true;
        return;
    }
    entered_ = true;
    ++running.calls;
    running.stack.push_back(event);
}

EventCall::~EventCall() {
    // A refused call pushed nothing, so it must not pop the entry of the event that is still
    // running.
    if (!entered_) return;
    RunningEvents& running = t_running;
    running.stack.pop_back();
    // The outermost event has ended, so the count and the logged flag start afresh for the next
    // outside call.
    if (running.stack.empty()) running = {};
}

void InvokePersistent(const std::vector<PersistentCall>& calls, const MessageArg& value) {
    auto& reg = ComponentRegistry::Get();
    for (const PersistentCall& call : calls) {
        GameObject* go = call.target.get();
        if (!go) {
            LogWarning("interface event: no object at '" + call.targetPath + "' for " + call.method);
            continue;
        }
        const MessageArg& arg = call.dynamic ? value : call.arg;
        // Handled here because SetActive belongs to the object itself and is not looked up among
        // component methods.
        if (call.component.empty() && call.method == "SetActive") {
            go->SetActive(Truthy(arg));
            continue;
        }
        bool any = false;
        if (!call.component.empty()) {
            // A missing component leaves `any` false and so ends in the same warning as a missing
            // method.
            if (Component* c = go->GetComponentByName(call.component)) any = reg.Call(*c, call.method, arg);
        } else {
            any = go->SendMessage(call.method, arg);
        }
        if (!any) {
            LogWarning("interface event: '" + go->name() + "' has no method " +
                       (call.component.empty() ? "" : call.component + ".") + call.method);
        }
    }
}

std::vector<PersistentCall> ReadPersistentCalls(const nlohmann::json& fields, std::string_view key,
                                                SceneLoadContext& ctx, GameObject* self) {
    std::vector<PersistentCall> out;
    const nlohmann::json* it = FindField(fields, key);
    if (!it) return out;
    if (!it->is_array()) {
        LogWarning("interface event: '" + std::string(key) + "' is not a list of calls");
        return out;
    }
    for (const nlohmann::json& entry : *it) {
        PersistentCall call;
        call.targetPath = ReadString(entry, "target", ".");
        call.component = ReadString(entry, "component");
        call.method = ReadString(entry, "method");
        call.dynamic = ReadBool(entry, "dynamic", false);
        if (entry.is_object() && entry.contains("arg")) call.arg = ArgFromJson(entry["arg"]);
        if (call.method.empty()) {
            LogWarning("interface event: a call in '" + std::string(key) + "' names no method");
            continue;
        }
        // The result is not checked here: a call with a null target is kept, and InvokePersistent
        // logs its path each time the event fires.
        call.target = engine::ResolvePath(ctx, self, call.targetPath);
        out.push_back(std::move(call));
    }
    return out;
}

void RemapCalls(std::vector<PersistentCall>& calls, const CloneMap& map) {
    for (PersistentCall& c : calls) map.Remap(c.target);
}

// The position in `names` is the value: with names A, B and C, "C" gives 2, while the number 3 is
// out of range and gives the fallback. Only an unknown string is reported; other mismatches fall
// back silently.
int ReadEnum(const nlohmann::json& fields, std::string_view key, std::initializer_list<const char*> names,
             int fallback) {
    const nlohmann::json* it = FindField(fields, key);
    if (!it) return fallback;
    if (it->is_number_integer()) {
        int v = it->get<int>();
        return v >= 0 && v < static_cast<int>(names.size()) ? v : fallback;
    }
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        int i = 0;
        for (const char* n : names) {
            if (s == n) return i;
            ++i;
        }
        ReportFieldError("'" + s + "' is not a value of " + std::string(key));
    }
    return fallback;
}

}  // namespace engine::ui
