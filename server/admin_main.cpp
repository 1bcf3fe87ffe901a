// dezhban-admin: see server/admin.h.
#include <iostream>

#include "server/admin.h"

// Hands the arguments, process environment and standard streams to run_admin.
int main(int argc, char** argv) {
    return backend::run_admin(argc, argv, backend::process_env, std::cout, std::cerr);
}
