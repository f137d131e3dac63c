#pragma once
// What a fuzz target asserts beyond "no crash": a broken property stops the run like a crash, so
// libFuzzer keeps the input and the corpus replay names the file.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, what)                                                                                   \
    do {                                                                                                         \
        if (!(cond)) {                                                                                           \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s (%s)\n", __FILE__, __LINE__, #cond, what);        \
            std::abort();                                                                                        \
        }                                                                                                        \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size);
