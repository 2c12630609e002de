#pragma once
#include <stdexcept>
#include <string>

namespace brennic {

// "Stops the program": thrown where data cannot be used. main() prints the
// message on standard error, lets the application be torn down as at a normal
// exit (so edits made so far are saved), and exits with status 1.
class Fatal : public std::runtime_error {
public:
    explicit Fatal(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace brennic
