/*
 * Reports an implementation's signature at run time and calls it with arguments held in std::any.
 * A call is checked for presence, then count, then exact types, before the stored `call` pointer
 * casts the erased function back to its std::function type. Refusals are logged with demangled
 * type names.
 */
#include "runtime/IMP.h"

#include <cxxabi.h>

#include <cstdlib>

#include "foundation/NSLog.h"

std::string IMP::signatureName() const {
    return signature ? runtime_detail::demangle(*signature) : std::string("(none)");
}

const IMP::ValueType& IMP::resultType() const {
    static const ValueType none;
    return types ? types->result : none;
}

const std::vector<IMP::ValueType>& IMP::argumentTypes() const {
    static const auto* none = new std::vector<ValueType>;  // never destroyed, as the classes' IMPs
    return types ? types->arguments : *none;
}

bool IMP::callWithValues(Object* self, const std::string& what, const std::vector<std::any>& arguments,
                         std::any& result) const {
    // Cleared first, so a refused call leaves no old value behind.
    result.reset();
    if (!function || !types) {
        reportFailure(what + ": no implementation");
        return false;
    }
    if (arguments.size() != types->arguments.size()) {
        reportFailure(what + ": called with " + std::to_string(arguments.size()) + " arguments, implemented as " +
                      signatureName());
        return false;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Nothing is normalized here as it is in call(): a held `const char*` is refused where
        // std::string is expected.
        if (arguments[i].type() != *types->arguments[i].type) {
            reportFailure(what + ": argument " + std::to_string(i + 1) + " given as " +
                          runtime_detail::demangle(arguments[i].type()) + ", implemented as " + signatureName());
            return false;
        }
    }
    // Count and types already match, so false means a type that is not copy constructible.
    if (!types->call(function.get(), self, arguments, result)) {
        reportFailure(what + ": cannot be called with held values, implemented as " + signatureName());
        return false;
    }
    return true;
}

void IMP::reportFailure(const std::string& text) { NSLog("stub: %s", text.c_str()); }

namespace runtime_detail {
std::string demangle(const std::type_info& type) {
    int status = 0;
    // Given no buffer, the demangler allocates one with malloc, hence the free below; on failure
    // it returns null, which free accepts.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && readable ? readable : type.name();
    std::free(readable);
    // The library's own spelling of std::string says nothing to a reader.
    const std::string longName = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    for (auto at = out.find(longName); at != std::string::npos; at = out.find(longName, at))
        out.replace(at, longName.size(), "std::string");
    return out;
}
}  // namespace runtime_detail
