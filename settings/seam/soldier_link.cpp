/*
 * Holds the single factory that turns a soldier object into a SoldierLink; LinkSoldier gives null
 * for a null soldier or before a factory is installed.
 */
#include "settings/seam/soldier_link.h"

#include <utility>

namespace settings {

namespace {

SoldierLinkFactory& Factory() {
    static SoldierLinkFactory factory;
    return factory;
}

}  // namespace

void SetSoldierLinkFactory(SoldierLinkFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<SoldierLink> LinkSoldier(engine::GameObject* soldier) {
    if (!soldier || !Factory()) return nullptr;
    return Factory()(soldier);
}

}  // namespace settings
