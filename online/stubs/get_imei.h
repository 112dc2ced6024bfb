#pragma once
// The device identifier as the match needs it, until the start-up gate exists.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace online {

class GetIMEI final : public engine::ComponentT<GetIMEI> {
  public:
    // The identifier used everywhere; "NULL" until it has been read.
    static inline std::string ThisIMEI = "NULL";
    static inline engine::Handle<GetIMEI> _this;

    // Publishes the instance and reads the identifier from the device.
    void Awake() override;
    void OnDestroy() override;

    // Whether an identifier has been read.
    static bool HasIdentifier() { return !ThisIMEI.empty() && ThisIMEI != "NULL"; }
    // The running instance; one is made (kept across scene loads) when no start-up scene made it.
    static GetIMEI& Ensure();
};

}  // namespace online
