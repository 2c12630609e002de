#pragma once
// Builds one visitor for std::visit out of several lambdas, one per alternative.

namespace brennic {

template <class... Fs>
struct Overload : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overload(Fs...) -> Overload<Fs...>;

}  // namespace brennic
