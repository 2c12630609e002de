// RON reader and pretty writer on a world-data-like document of about 1.35 MB (3000 places), with the
// same data as JSON parsed by nlohmann-json as an anchor. After the timings it prints what a parsed
// tree costs in memory per byte of input, counted by the global allocator below.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "ron/reader.h"
#include "ron/writer.h"

// Every allocation of the program is counted, so a parse's retained and peak bytes can be read off.
namespace alloc_count {
// Bytes now held, measured as malloc_usable_size, which may exceed what was asked for; peak is the
// highest level since it was last reset. Both are atomic because any thread may allocate.
std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};

// A request for zero bytes becomes one, since malloc(0) may return null and that would be taken
// for failure.
void* take(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    // fetch_add returns the level before the addition, so the block's size is added again to get
    // the level that includes it.
    const size_t now = live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t old = peak.load();
    // A failed exchange reloads old, so the loop ends once this level is stored or another thread
    // has stored one at least as high.
    while (now > old && !peak.compare_exchange_weak(old, now)) {
    }
    return p;
}
void give(void* p) {
    if (!p) return;
    // The size has to be read before the block is freed. It is the same measure that take added,
    // so a block's allocation and release cancel out.
    live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
}  // namespace alloc_count

void* operator new(size_t n) { return alloc_count::take(n); }
void* operator new[](size_t n) { return alloc_count::take(n); }
void operator delete(void* p) noexcept { alloc_count::give(p); }
void operator delete[](void* p) noexcept { alloc_count::give(p); }
// The sized forms ignore the size they are given, because the counter works in usable bytes, not
// requested ones.
void operator delete(void* p, size_t) noexcept { alloc_count::give(p); }
void operator delete[](void* p, size_t) noexcept { alloc_count::give(p); }

namespace {

using brennic::ron::Entries;
using brennic::ron::Fields;
using brennic::ron::Value;

std::string word(std::mt19937_64& rng) {
    static const char* syllables[] = {"ka", "lo", "mi", "ren", "tus", "va", "ob", "sel", "qui", "dar"};
    std::string w;
    const int n = 2 + int(rng() % 3);
    for (int i = 0; i < n; ++i) w += syllables[rng() % 10];
    return w;
}

// Joins three to six words with hyphens: the first, then n more, with n from 2 to 5.
std::string address(std::mt19937_64& rng) {
    std::string a = word(rng);
    const int n = 2 + int(rng() % 4);
    for (int i = 0; i < n; ++i) {
        a += '-';
        a += word(rng);
    }
    return a;
}

// The index, not the generator, decides which optional fields a place has, so the mix of shapes is
// fixed. Place 0 gets every one but links, while place 1 gets links alone beside name, state and
// speciality.
Value place(std::mt19937_64& rng, int i) {
    Fields f;
    // The quotes and the newline make the writers escape and the readers unescape in every place.
    f.emplace_back("name", Value::string("Place " + std::to_string(i) + " of the \"" + word(rng) + "\"\n"));
    if (i % 3 == 0) f.emplace_back("comment", Value::string("Tab\there, an accent: caf\u00e9, a mark: e\u0301"));
    if (i % 7 == 0) f.emplace_back("edit_policy", Value::tuple_variant("Password", {Value::string(word(rng))}));
    if (i % 2 == 0) f.emplace_back("lineage", Value::string(address(rng)));
    if (i % 2 == 1) f.emplace_back("links", Value::map({{Value::ident("Up"), Value::string(address(rng))},
                                        {Value::ident("Down"), Value::string(address(rng))}}));
    f.emplace_back("state", Value::ident("Visited"));
    f.emplace_back("speciality", Value::tuple_variant("Botanist", {Value::integer(int64_t(rng() % 9))}));
    std::vector<Value> rows;
    for (int r = 0; r < 3; ++r) rows.push_back(Value::string(".#..##..#.ab"));
    if (i % 4 == 0) f.emplace_back("interior",
                   Value::list({Value::record({
                       {"x", Value::integer(int64_t(rng() % 1000) - 500)},
                       {"y", Value::integer(int64_t(rng() % 1000))},
                       {"scale", Value::floating_f32(float(rng() % 1000) / 7.0f)},
                       {"rows", Value::list(std::move(rows))},
                   })}));
    // The key is a tuple, which a JSON object could not take as a key; this is why to_json writes
    // maps as arrays of pairs.
    if (i % 3 == 0) f.emplace_back("decals", Value::map({{Value::tuple({Value::integer_u64(rng() % 100000),
                                                        Value::integer_u64(rng() % 100000)}),
                                          Value::tuple_variant("Moss", {Value::integer(3)})}}));
    if (i % 5 == 0) f.emplace_back("on_enter", Value::record_variant("Say", {{"text", Value::string("Welcome, \u2018friend\u2019!")}}));
    return Value::record(std::move(f));
}

Value document() {
    std::mt19937_64 rng(42);
    Entries places;
    for (int i = 0; i < 3000; ++i) places.emplace_back(Value::string(address(rng)), place(rng, i));
    return Value::record({{"places", Value::map(std::move(places))}});
}

// The same data as JSON: records are objects, lists and tuples arrays, maps arrays of pairs,
// variants objects keyed by their name.
nlohmann::json to_json(const Value& v) {
    using nlohmann::json;
    switch (v.kind()) {
        case Value::Kind::Unit: return nullptr;
        case Value::Kind::Bool: return v.as_bool();
        case Value::Kind::Int: {
            // Sign and magnitude are separate, so 480 with negative set becomes -480. The integers
            // generated here stay below 100000 in magnitude, well within int64_t.
            const auto m = static_cast<int64_t>(v.magnitude());
            return v.negative() ? -m : m;
        }
        case Value::Kind::Float: return v.as_double();
        case Value::Kind::Char: return std::string(1, char(v.as_char()));
        case Value::Kind::String:
        case Value::Kind::Ident: return v.text();
        case Value::Kind::Tuple:
        case Value::Kind::List: {
            json a = json::array();
            for (const Value& e : v.elements()) a.push_back(to_json(e));
            // Non-empty text is the variant's name. nlohmann reads the nested braces as an object
            // with one key, so Moss holding 3 becomes {"Moss": [3]}, while a plain tuple stays a
            // bare array.
            if (!v.text().empty()) return json{{v.text(), a}};
            return a;
        }
        case Value::Kind::Record: {
            json o = json::object();
            for (const auto& [k, e] : v.fields()) o[k] = to_json(e);
            if (!v.text().empty()) return json{{v.text(), o}};
            return o;
        }
        case Value::Kind::Map: {
            json a = json::array();
            // Calling json::array explicitly keeps each pair an array; from bare braces nlohmann
            // may deduce an object, depending on the contents.
            for (const auto& [k, e] : v.entries()) a.push_back(json::array({to_json(k), to_json(e)}));
            return a;
        }
    }
    return nullptr;
}

// Members are initialised in the order they are declared, so tree must stay first: both texts are
// made from it.
struct Data {
    Value tree = document();
    std::string ron = brennic::ron::write_pretty(tree);
    std::string json = to_json(tree).dump(4);
};

// Built on the first call and then shared. The benchmarks call it before their loops, so building
// the document is not timed.
const Data& data() {
    static const Data d;
    return d;
}

void BM_RonParse(benchmark::State& state) {
    const std::string& text = data().ron;
    // The parsed result is a temporary that dies within the iteration, so the time includes
    // freeing the tree. BM_JsonParse does the same, which keeps the two comparable.
    for (auto _ : state) benchmark::DoNotOptimize(brennic::ron::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_RonParse)->Unit(benchmark::kMillisecond);

// A list of 500000 integers, the shape of a large file of numbers.
std::string numbers_text() {
    std::mt19937_64 rng(7);
    std::string s = "[";
    // Leaves a separator after the last number too, as in "[12, 7, ]"; RON allows a trailing
    // comma.
    for (int i = 0; i < 500000; ++i) s += std::to_string(rng() % 100000) + ", ";
    return s + "]";
}

void BM_RonParseNumbers(benchmark::State& state) {
    // Static because the library may call this function several times while it looks for an
    // iteration count.
    static const std::string text = numbers_text();
    for (auto _ : state) benchmark::DoNotOptimize(brennic::ron::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_RonParseNumbers)->Unit(benchmark::kMillisecond);

void BM_RonWritePretty(benchmark::State& state) {
    const Value& tree = data().tree;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = brennic::ron::write_pretty(tree);
        // Throughput is counted in bytes written; the tree never changes, so the last length
        // stands for every iteration.
        bytes = s.size();
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_RonWritePretty)->Unit(benchmark::kMillisecond);

void BM_JsonParse(benchmark::State& state) {
    const std::string& text = data().json;
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

// Bytes held by the parsed tree, and the most held at once while parsing, per byte of input.
void print_memory(const char* what, const std::string& text) {
    // The input text is already allocated, so it falls in this baseline and not in the tree's
    // cost.
    const size_t before = alloc_count::live.load();
    // Without this reset the peak would still be that of the benchmarks that ran earlier.
    alloc_count::peak.store(before);
    {
        brennic::ron::Document doc = brennic::ron::parse(text);
        // Must be read while doc is alive. If live goes from 1000 to 1500 for a text of 100 bytes,
        // the tree costs 5.00 bytes per input byte.
        const size_t held = alloc_count::live.load() - before;
        const size_t peak = alloc_count::peak.load() - before;
        std::printf("memory, %s (%zu bytes): tree %.2f bytes per input byte, peak while parsing %.2f\n", what,
                    text.size(), double(held) / double(text.size()), double(peak) / double(text.size()));
        benchmark::DoNotOptimize(doc);
    }
}

// Takes the fastest of 15 runs, since interference from the rest of the machine can only lengthen
// a run.
template <class F>
double best_seconds(F f) {
    double best = 1e9;
    for (int i = 0; i < 15; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Reuses the benchmarks' data, or builds it here if a filter left out those that need it.
    const Data& d = data();
    const double ron = best_seconds([&] { benchmark::DoNotOptimize(brennic::ron::parse(d.ron)); });
    const double json = best_seconds([&] { benchmark::DoNotOptimize(nlohmann::json::parse(d.json)); });
    std::printf("same data: RON %zu bytes parsed in %.2f ms, JSON %zu bytes in %.2f ms; "
                "time ratio RON/JSON = %.2f\n",
                d.ron.size(), ron * 1e3, d.json.size(), json * 1e3, ron / json);
    // The size of the node alone, without any heap memory it owns.
    std::printf("value node: %zu bytes\n", sizeof(Value));
    print_memory("world-data document", d.ron);
    print_memory("list of numbers", numbers_text());
    return 0;
}
