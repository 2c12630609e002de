#include "game/base/geography.h"

#include "core/log.h"
#include "world/util/asset.h"

namespace brennic::game {

GeographyResource::GeographyResource(Geography geography, std::shared_ptr<SaveStatus> status)
    : geography_(std::make_unique<Geography>(std::move(geography))), status_(std::move(status)) {}

GeographyResource::~GeographyResource() {
    if (!geography_) return;
    // A destructor must not throw: whatever goes wrong is logged and counts as a failed save.
    try {
        const SaveResult result = geography_->save();
        if (!result.written.empty()) {
            std::string list = "[";
            for (size_t i = 0; i < result.written.size(); ++i) {
                if (i) list += ", ";
                list += debug_quote(result.written[i].string());
            }
            log::debug("Saving changes to files: " + list + "]");
        }
        if (!result.ok()) {
            // Each failed file was logged with its path and the system's error.
            log::error("Error occurred saving changes.");
            if (status_) status_->failed = true;
        }
    } catch (const std::exception& e) {
        log::error(std::string("Error occurred saving changes: ") + e.what());
        if (status_) status_->failed = true;
    }
}

void check_next(ecs::Ctx& c) {
    Geography& g = c.res_mut<GeographyResource>().get();
    if (g.advance_carousel())
        log::debug("Repopulated the carousel with " + std::to_string(g.carousel_size()) + " places.");
}

void GeographyPlugin::build(ecs::App& app) {
    app.add_system(ecs::Schedule::PreUpdate, check_next, "check_next")
        .run_if(ecs::resource_exists<GeographyResource>());
}

}  // namespace brennic::game
