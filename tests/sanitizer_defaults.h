#pragma once

// Included once by each test program's main file.
#if __has_feature(address_sanitizer)
/// A flow that still waits when its test ends is not a leak; everything it holds hangs off the promise it waits for.
/// The data of a Qt text or list is not one either: it leaks only with the object that holds it, which is reported with
/// a stack of its own. Its stack ends in Debian's Qt, built without frame pointers, so the walk takes a stack address
/// for the caller, and matching the stack to the rules below would hand the symbolizer that address, which it reports
/// as the missing file "[stack]". Named here, it is matched first, in the frame that allocates.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:kivo::Promise\n"
           "leak:QArrayData::allocate\n"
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
