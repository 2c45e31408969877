#pragma once

// Included once by each test program's main file.
#if __has_feature(address_sanitizer)
/// A flow that still waits when its test ends is not a leak; everything it holds hangs off the promise it waits for.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:kivo::Promise\n"
           "leak:libfontconfig\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
#endif
