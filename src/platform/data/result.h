// The one shape of an answer that may be an expected failure (a missing or malformed file, a
// store that cannot be read): the value, or an error that names the source and the field.
#pragma once

#include <string>

namespace platform {

template <class T>
struct [[nodiscard]] Result {
    T value{};
    std::string error;  // "<source>: <field>: <what is wrong>"; empty when `value` holds
    bool ok() const { return error.empty(); }
};

}  // namespace platform
