#pragma once
// A whole game app over a temporary data folder, with the start room renamed in memory only: the
// rename reaches the disk through the save that runs when the app goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/ecs/ecs.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/save_status.h"
#include "game/shell/game_app.h"
#include "game/shell/start.h"
#include "world/base/address.h"

namespace brennic::game::testing {

struct SavingGame {
    std::filesystem::path dir;
    Address room = *Address::from_latin(kStartAddress);
    std::shared_ptr<SaveStatus> status = std::make_shared<SaveStatus>();
    std::optional<ecs::App> app;

    explicit SavingGame(const std::string& tag)
        : dir(std::filesystem::temp_directory_path() / ("brennic-" + tag + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir);
        Geography places(dir / "world");
        places.set_name(room, std::string("Renamed"));
        std::ostringstream err;
        const StartPoint start = resolve_start(std::nullopt, false, places, err);
        app.emplace();
        add_game_plugins(*app, {});
        insert_game_resources(*app, start, ConfigResource(dir / "config.ron", Config{}, status),
                              GeographyResource(std::move(places), status));
    }
    ~SavingGame() { std::filesystem::remove_all(dir); }

    // Ends the app, which saves; then the files hold the rename and no save failed.
    void expect_saved_when_gone() {
        app.reset();
        EXPECT_FALSE(status->failed);
        EXPECT_TRUE(std::filesystem::exists(dir / "config.ron"));
        Geography reread(dir / "world");
        ASSERT_FALSE(reread.add_from_pathbuf(dir / "world"));
        EXPECT_EQ(reread.get_name(room), "Renamed");
    }
};

}  // namespace brennic::game::testing
