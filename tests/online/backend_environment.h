// Tests choose their service through backend.conf; a backend named in the environment of the
// machine running them would win over it, so they clear it first.
#pragma once

#include <cstdlib>

namespace online::testing {

inline void clear_backend_environment() {
    for (const char* v :
         {"DEZHBAN_BACKEND_URL", "DEZHBAN_BACKEND_TIMEOUT_MS", "DEZHBAN_BACKEND_CA_FILE"})
        unsetenv(v);
}

}  // namespace online::testing
