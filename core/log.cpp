
/*
 * Hands out spdlog loggers that share one stderr sink and take their levels from a filter string
 * plus a base level. Both settings sit in one locked Config: init() replaces them and re-levels
 * the loggers already registered, while get() applies them to a logger it creates later. write()
 * first copies the message into the live captures and then passes it to its logger, so a capture
 * also holds lines that the level drops. Captures have a mutex of their own, released before get()
 * takes the config one.
 */
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "core/log.h"

namespace brennic::log {

namespace {
// The mutex guards the other three fields; sink stays null until sink_locked() first needs it.
struct Config {
    std::mutex mutex;
    Level base = Level::Info;
    std::string filter{kDefaultFilter};
    spdlog::sink_ptr sink;
};
Config& config() {
    static Config c;
    return c;
}

// Matching is exact and case-sensitive: "WARN" or an empty string gives nullopt, which makes
// level_for() skip that directive.
std::optional<Level> parse_level(std::string_view s) {
    static constexpr std::pair<std::string_view, Level> names[] = {
        {"trace", Level::Trace}, {"debug", Level::Debug}, {"info", Level::Info},
        {"warn", Level::Warn},   {"error", Level::Error}, {"off", Level::Off}};
    for (auto [n, l] : names)
        if (n == s) return l;
    return std::nullopt;
}

spdlog::level::level_enum to_spdlog(Level l) {
    switch (l) {
        case Level::Trace: return spdlog::level::trace;
        case Level::Debug: return spdlog::level::debug;
        case Level::Info: return spdlog::level::info;
        case Level::Warn: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
        case Level::Off: return spdlog::level::off;
    }
    return spdlog::level::info;
}

// The caller must hold c.mutex, or two threads could each create a sink.
spdlog::sink_ptr sink_locked(Config& c) {
    if (!c.sink) c.sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    return c.sink;
}
}  // namespace

// With "warn,brennic=debug" and base Info, "brennic::ecs" matches the prefix brennic, so chosen is
// Debug and the floor lifts it to Info; "wgpu" matches no prefix and keeps the bare Warn.
Level level_for(std::string_view logger, std::string_view filter, Level base) {
    Level fallback = base;
    std::size_t best = 0;
    std::optional<Level> chosen;
    while (!filter.empty()) {
        auto comma = filter.find(',');
        std::string_view d = filter.substr(0, comma);
        filter = comma == std::string_view::npos ? std::string_view{} : filter.substr(comma + 1);
        auto eq = d.find('=');
        if (eq == std::string_view::npos) {
            if (auto l = parse_level(d)) fallback = *l;
            continue;
        }
        std::string_view prefix = d.substr(0, eq);
        auto l = parse_level(d.substr(eq + 1));
        if (!l || prefix.empty()) continue;
        bool names = logger == prefix ||
                     (logger.size() > prefix.size() + 1 && logger.substr(0, prefix.size()) == prefix &&
                      logger.substr(prefix.size(), 2) == "::");
        // At equal length the later directive wins, just as a later bare level replaces an earlier
        // one.
        if (names && prefix.size() >= best) {
            best = prefix.size();
            chosen = l;
        }
    }
    // Level runs from Trace up to Off, so the larger value is the quieter one and base can only
    // silence more.
    return std::max(chosen.value_or(fallback), base);
}

void init(Level base, std::string_view filter) {
    auto& c = config();
    std::lock_guard lock(c.mutex);
    c.base = base;
    c.filter = std::string(filter);
    auto sink = sink_locked(c);
    // Third-party code logging through spdlog's default logger gets the bare level.
    auto def = std::make_shared<spdlog::logger>("", sink);
    def->set_level(to_spdlog(level_for("", c.filter, c.base)));
    spdlog::set_default_logger(def);
    spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& l) {
        l->set_level(to_spdlog(level_for(l->name(), c.filter, c.base)));
    });
}

namespace {
std::mutex capture_mutex;
std::vector<std::vector<std::string>*> captures;
}  // namespace

struct Capture::Impl {
    std::vector<std::string> lines;
};

Capture::Capture() : impl_(std::make_unique<Impl>()) {
    std::lock_guard lock(capture_mutex);
    captures.push_back(&impl_->lines);
}

// The list holds the address of impl_'s vector, so it has to go, under the lock, before impl_ is
// freed; otherwise write() could append to a dead vector.
Capture::~Capture() {
    std::lock_guard lock(capture_mutex);
    std::erase(captures, &impl_->lines);
}

const std::vector<std::string>& Capture::lines() const { return impl_->lines; }

std::string Capture::text() const {
    std::string out;
    for (const std::string& l : impl_->lines) {
        out += l;
        out += '\n';
    }
    return out;
}

namespace {
std::unique_ptr<Capture> global_capture;
}

void start_capture() { global_capture = std::make_unique<Capture>(); }

// Gives an empty string when no capture is running; the text is copied out before reset() destroys
// the lines.
std::string take_capture() {
    if (!global_capture) return {};
    std::string text = global_capture->text();
    global_capture.reset();
    return text;
}

void write(Level level, std::string_view message, const std::string& logger) {
    {
        std::lock_guard lock(capture_mutex);
        for (auto* c : captures) c->emplace_back(message);
    }
    get(logger)->log(to_spdlog(level), "{}", message);
}

bool enabled(Level level, const std::string& logger) { return get(logger)->should_log(to_spdlog(level)); }

// Lookup and registration share one lock because register_logger throws on a name that is already
// taken.
std::shared_ptr<spdlog::logger> get(const std::string& name) {
    auto& c = config();
    std::lock_guard lock(c.mutex);
    if (auto l = spdlog::get(name)) return l;
    auto l = std::make_shared<spdlog::logger>(name, sink_locked(c));
    l->set_level(to_spdlog(level_for(name, c.filter, c.base)));
    spdlog::register_logger(l);
    return l;
}

}  // namespace brennic::log
