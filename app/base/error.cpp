/*
 * Turns caught exceptions into text, either their message or their bare class name.
 */
#include "app/base/error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace kivo {

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr& error)
{
    // Rethrowing is the way to reach what the pointer holds, which must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return errorText(thrown);
    } catch (...) {
        return "unknown error";
    }
}

QString errorType(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    // The demangled name is allocated with malloc, hence free. When demangling fails, the mangled
    // name serves.
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, nullptr),
                                                           &std::free);
    return QString::fromLatin1(name ? name.get() : mangled).section("::", -1);
}

}  // namespace kivo
