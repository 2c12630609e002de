/*
 * Holds the configuration during the run, records learned facts in it, and saves it on
 * destruction.
 */
#include "game/base/config.h"

#include "core/log.h"

namespace brennic::game {

ConfigResource::ConfigResource(std::filesystem::path p, Config c, std::shared_ptr<SaveStatus> status)
    : path(std::move(p)), config(std::move(c)), status_(std::move(status)) {}

ConfigResource::ConfigResource(ConfigResource&& other) noexcept
    : path(std::move(other.path)),
      config(std::move(other.config)),
      selected_address(other.selected_address),
      status_(std::move(other.status_)),
      saves_(other.saves_) {
    // Otherwise the moved-from object's destructor would write its emptied configuration to disk.
    other.saves_ = false;
}

ConfigResource::~ConfigResource() {
    if (!saves_) return;
    // An exception leaving a destructor would end the program, so it is logged and recorded in the
    // status instead. A true result from save counts as failure.
    try {
        // The save logs its own progress and failure, with the path and the system's error.
        if (config.save(path) && status_) status_->failed = true;
    } catch (const std::exception& e) {
        log::error(std::string("Couldn't save config: ") + e.what());
        if (status_) status_->failed = true;
    }
}

void ConfigPlugin::build(ecs::App& app) {
    app.add_observer<LearnEvent>(
        [](ecs::Ctx& c, const LearnEvent& e) {
            // Without a configuration resource the event is dropped.
            if (auto* r = c.try_res_mut<ConfigResource>()) r->config.knowledge.add(e.expertise, e.lineage, e.address);
        },
        "learn");
}

}  // namespace brennic::game
