#pragma once
// The world store for the whole run, and its one-place-per-frame consistency check.
#include <memory>

#include "engine/ecs/app.h"
#include "game/base/save_status.h"
#include "world/geography/geography.h"

namespace brennic::game {

// Owns the world store; destroying it writes the changed place files (the only save point).
class GeographyResource {
public:
    // `status` (optional) learns whether the save at destruction failed.
    explicit GeographyResource(Geography geography, std::shared_ptr<SaveStatus> status = nullptr);
    GeographyResource(GeographyResource&&) noexcept = default;
    GeographyResource& operator=(GeographyResource&&) = delete;
    ~GeographyResource();

    Geography& get() { return *geography_; }
    const Geography& get() const { return *geography_; }
    Geography* operator->() { return geography_.get(); }
    const Geography* operator->() const { return geography_.get(); }

private:
    std::unique_ptr<Geography> geography_;  // null once moved from: nothing to save
    std::shared_ptr<SaveStatus> status_;
};

// One step of the world store's consistency check (pre-update, every frame).
void check_next(ecs::Ctx& c);

struct GeographyPlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
