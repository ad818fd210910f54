#include "runtime/IMP.h"

#include <cxxabi.h>

#include <cstdlib>

#include "foundation/NSLog.h"

std::string IMP::signatureName() const {
    return signature ? runtime_detail::demangle(*signature) : std::string("(none)");
}

void IMP::reportFailure(const std::string& text) { NSLog("stub: %s", text.c_str()); }

namespace runtime_detail {
std::string demangle(const std::type_info& type) {
    int status = 0;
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
