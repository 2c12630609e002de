// The world store's start and exit: loading a distribution tree of 10 000 places in 1 000 files,
// and saving 100 changed file keys. Items are places, so items_per_second is places per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/file.h"
#include "world/geography/geography.h"

namespace {

using namespace brennic;
namespace fs = std::filesystem;

// Builds a synthetic world on disk once, then times two uses of it. The first benchmark parses the
// whole tree into a fresh store on each iteration; the second loads it once, renames one room in
// every tenth file and times repeated saves. Both get the tree from trees() before their timed
// loops, so writing the files is never measured.
constexpr size_t kFiles = 1000;
constexpr size_t kPlacesPerFile = 10;  // a settlement and nine of its rooms
constexpr size_t kDirtyKeys = 100;

// Needs i below 1024, so that it stays under the bit set at position 10 and each index gives a
// distinct value: 5 gives 1029, 999 gives 2023.
Address settlement(size_t i) {
    Address a;
    a.levels[1] = 0b10;
    a.levels[2] = 0b11;
    a.levels[3] = 0b101;
    a.levels[4] = (Address::Level{1} << 10) | i;
    a.division = Division::Settlement;
    return a;
}

// Here j must stay below 16: j = 3 gives 3 at level 5 and 19 at level 6.
Address room(size_t i, size_t j) {
    Address a = settlement(i);
    a.levels[5] = 0b10 | (j & 1);
    a.levels[6] = (Address::Level{1} << 4) | j;
    a.division = Division::Room;
    return a;
}

// The remainders vary the content within a file: links at j = 0, 3, 6 and 9, visited at even j.
// The modulo wraps file 999's links round to file 0.
Place sample_place(size_t i, size_t j) {
    Place p;
    p.name = "Place " + std::to_string(i) + "." + std::to_string(j);
    if (j % 3 == 0) p.links[Link::NpcMoved] = room((i + 1) % kFiles, j);
    if (j % 2 == 0) p.state = PlaceState::Visited;
    for (uint32_t d = 0; d < 4; ++d) p.decals[{0x80000000u + d, 0x80000000u}] = Decal::Char{U'a' + d};
    if (j == 0) p.lineage = Lineage{room(i, 1)};
    if (j == 4) p.speciality = Speciality::Storyteller{"tides", i, std::nullopt};
    p.interior = {Blueprint::Template{"hall"}, Blueprint::Description{"A room of the benchmark."}};
    return p;
}

// Makes a directory once for the whole run; it is removed at exit.
class Trees {
public:
    Trees() {
        std::string pattern = (fs::temp_directory_path() / "brennic-bench-store-XXXXXX").string();
        // mkdtemp fills in the X's in place, so the string itself holds the final path afterwards.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        for (size_t i = 0; i < kFiles; ++i) {
            GeographyData data;
            data.places[settlement(i)] = sample_place(i, 0);
            for (size_t j = 1; j < kPlacesPerFile; ++j) data.places[room(i, j)] = sample_place(i, j);
            write_file_atomic(dist() / Geography::relative_file_path(settlement(i)), ron::to_string_pretty(data));
        }
    }
    ~Trees() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path dist() const { return root_ / "dist"; }
    fs::path user() const { return root_ / "user"; }

private:
    fs::path root_;
};

const Trees& trees() {
    static const Trees t;
    return t;
}

// The loader reports each file on standard error; keep that off the terminal while timing.
class QuietStderr {
public:
    // Descriptor 2 must be duplicated before it is replaced, or the destructor would have nothing
    // to restore.
    QuietStderr() : saved_(::dup(2)) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(null);
    }
    ~QuietStderr() {
        ::dup2(saved_, 2);
        ::close(saved_);
    }

private:
    int saved_;
};

void BM_LoadDistribution(benchmark::State& state) {
    const fs::path dist = trees().dist();
    QuietStderr quiet;
    for (auto _ : state) {
        // Declared inside the loop so that each load starts empty; its destruction is timed too.
        Geography g;
        if (g.add_from_pathbuf(dist)) state.SkipWithError("load failed");
        if (g.live_places().size() != kFiles * kPlacesPerFile) state.SkipWithError("wrong place count");
        benchmark::DoNotOptimize(g);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFiles * kPlacesPerFile));
}
BENCHMARK(BM_LoadDistribution)->Unit(benchmark::kMillisecond);

void BM_SaveDirtyKeys(benchmark::State& state) {
    Geography g(trees().user());
    {
        QuietStderr quiet;
        if (g.add_from_pathbuf(trees().dist())) state.SkipWithError("load failed");
    }
    // With a stride of 10 the renames fall in files 0, 10, up to 990, one per file, hence 100
    // distinct keys. They are made once, yet each iteration expects 100 written, so the loop
    // relies on save() writing them again.
    for (size_t k = 0; k < kDirtyKeys; ++k) g.set_name(room(k * (kFiles / kDirtyKeys), 3), "renamed");
    for (auto _ : state) {
        const SaveResult saved = g.save();
        if (!saved.ok() || saved.written.size() != kDirtyKeys) state.SkipWithError("save failed");
    }
    // Counts all ten places of a saved file, not just the renamed one: 1000 per iteration.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kDirtyKeys * kPlacesPerFile));
}
BENCHMARK(BM_SaveDirtyKeys)->Unit(benchmark::kMillisecond)->UseRealTime();  // fsync waits are the cost

}  // namespace
