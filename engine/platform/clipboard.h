#pragma once
#include <optional>
#include <string>

namespace brennic::platform {

// The system clipboard for text. Failing to reach it is never an error: set_text reports false
// and text() gives nothing.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual bool set_text(const std::string& text) = 0;
    virtual std::optional<std::string> text() = 0;
};

// Through SDL; needs SDL's video subsystem (a window), otherwise behaves as an absent clipboard.
class SdlClipboard final : public Clipboard {
public:
    bool set_text(const std::string& text) override;
    std::optional<std::string> text() override;
};

// An in-memory clipboard for tests and windowless runs.
class MemoryClipboard final : public Clipboard {
public:
    bool set_text(const std::string& text) override {
        text_ = text;
        return true;
    }
    std::optional<std::string> text() override { return text_; }

private:
    std::optional<std::string> text_;
};

}  // namespace brennic::platform
