#pragma once
// The player's configuration for the whole run.
#include <cstddef>
#include <filesystem>
#include <memory>

#include "engine/ecs/app.h"
#include "game/base/save_status.h"
#include "world/base/address.h"
#include "world/geography/config.h"
#include "world/geography/expertise.h"
#include "world/geography/lineage.h"

namespace brennic::game {

// Owns the configuration; destroying it writes the configuration back to `path`.
struct ConfigResource {
    std::filesystem::path path;  // read from, or would have been read from
    Config config;
    std::size_t selected_address = 0;  // highlighted entry of the address book

    // `status` (optional) learns whether the save at destruction failed.
    ConfigResource(std::filesystem::path path, Config config, std::shared_ptr<SaveStatus> status = nullptr);
    ConfigResource(ConfigResource&& other) noexcept;
    ConfigResource& operator=(ConfigResource&&) = delete;
    ~ConfigResource();

private:
    std::shared_ptr<SaveStatus> status_;
    bool saves_ = true;  // false once moved from
};

// Something the player learned, to record in the configuration's knowledge register.
struct LearnEvent {
    Expertise expertise;
    Lineage lineage;
    Address address;
};

struct ConfigPlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
