// The More Apps feed: any bytes give a list of entries (none for what is
// not XML), every entry's values can be asked for, and no value keeps the
// double quotes it was wrapped in.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "MGTableDataRetriever.h"

namespace {

void checkValue(const std::optional<std::string>& value) {
    if (value && !value->empty() && (value->front() == '"' || value->back() == '"'))
        Fuzz::fail("a feed value kept its quotes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Ref<MGTableDataRetriever> feed = make<MGTableDataRetriever>();
    feed->initWithData(bytes);
    const long count = static_cast<long>(feed->numOfEntries());
    for (long eid = -1; eid <= count; ++eid) {
        checkValue(feed->urlForEntryID(eid));
        checkValue(feed->linkUrlStringForEntrytID(eid));
        checkValue(feed->youTubeUrlStringForEntrytID(eid));
        checkValue(feed->nameStringForEntrytID(eid));
    }
    if (feed->linkUrlStringForEntrytID(count) || (count > 0 && !feed->linkUrlStringForEntrytID(count - 1)))
        Fuzz::fail("the entry count is not the number of links");
    return 0;
}
