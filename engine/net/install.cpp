/*
 * Registers one engine system that, at the start of each frame, first hands over finished
 * downloads and then polls the peer clients.
 */
#include "engine/net/install.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/net/http.h"
#include "engine/net/peer.h"

namespace engine::net {

namespace {

class NetSystem final : public System {
  public:
    void BeginFrame() override {
        DeliverDownloads();
        PollPeerClients();
    }
};

}  // namespace

void Install() {
    if (!Engine::Get().GetSystem<NetSystem>()) Engine::Get().AddSystem(std::make_unique<NetSystem>());
}

}  // namespace engine::net
