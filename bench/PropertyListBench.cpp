// Reading property lists: a speed-dial file of one text of markup characters
// ("&<>", each a reference in XML) at about 0.5, 1, 2 and 4 MB of XML, beside
// the binary file of the same value, its floor; a speed-dial file whose four
// keys share one such text of 3.9 MB, 3.9 MB in binary and 67 MB in XML (the
// settings app writes the one from the other); and the speed dial as the
// device holds it. libplist's own XML reader, which read these files before,
// is timed at the two smallest sizes.

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string>

#include "foundation/PropertyList.h"

namespace {

using Format = PropertyList::Format;

// One text of `length` markup characters under `keys` keys "1", "2"...
PlistValue markupSpeedDial(size_t length, int keys) {
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i)
        text += "&<>"[i % 3];
    PlistDictionary entries;
    for (int key = 1; key <= keys; ++key)
        entries[std::to_string(key)] = PlistValue(text);
    return PlistValue(entries);
}

PlistValue deviceSpeedDial() {
    return PlistValue(PlistDictionary{{"1", PlistValue("0501234567;12;0")},
                                      {"2", PlistValue("0525550177")},
                                      {"3", PlistValue("")},
                                      {"5", PlistValue("+972 3-555-0123;31;0")},
                                      {"9", PlistValue("+14155550199")}});
}

std::string fileOf(const PlistValue& value, Format format) {
    std::string bytes = PropertyList::serialize(value, format);
    if (bytes.empty())
        std::abort();
    return bytes;
}

// "&<>" is 13 bytes in XML.
size_t markupForXmlKilobytes(int64_t kilobytes) { return static_cast<size_t>(kilobytes) * 1024 / 13 * 3; }

void read(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        std::optional<PlistValue> value = PropertyList::parse(bytes);
        if (!value)
            std::abort();
        benchmark::DoNotOptimize(value);
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_ReadMarkupXml(benchmark::State& state) {
    read(state, fileOf(markupSpeedDial(markupForXmlKilobytes(state.range(0)), 1), Format::Xml));
}
BENCHMARK(BM_ReadMarkupXml)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_ReadMarkupBinary(benchmark::State& state) {
    read(state, fileOf(markupSpeedDial(markupForXmlKilobytes(state.range(0)), 1), Format::Binary));
}
BENCHMARK(BM_ReadMarkupBinary)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_LibplistReadMarkupXml(benchmark::State& state) {
    const std::string xml = fileOf(markupSpeedDial(markupForXmlKilobytes(state.range(0)), 1), Format::Xml);
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
        if (!root)
            std::abort();
        plist_free(root);
    }
    state.counters["file_MB"] = static_cast<double>(xml.size()) / 1e6;
}
BENCHMARK(BM_LibplistReadMarkupXml)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);

// Four keys share one text: the binary file holds it once, XML four times,
// just within the 64 MB a property list may have.
constexpr size_t kSharedMarkup = 3870000;

void BM_ReadSharedMarkupXml(benchmark::State& state) {
    read(state, fileOf(markupSpeedDial(kSharedMarkup, 4), Format::Xml));
}
BENCHMARK(BM_ReadSharedMarkupXml)->Unit(benchmark::kMillisecond);

void BM_ReadSharedMarkupBinary(benchmark::State& state) {
    read(state, fileOf(markupSpeedDial(kSharedMarkup, 4), Format::Binary));
}
BENCHMARK(BM_ReadSharedMarkupBinary)->Unit(benchmark::kMillisecond);

void BM_ReadDeviceSpeedDialXml(benchmark::State& state) { read(state, fileOf(deviceSpeedDial(), Format::Xml)); }
BENCHMARK(BM_ReadDeviceSpeedDialXml)->Unit(benchmark::kMicrosecond);

void BM_ReadDeviceSpeedDialBinary(benchmark::State& state) {
    read(state, fileOf(deviceSpeedDial(), Format::Binary));
}
BENCHMARK(BM_ReadDeviceSpeedDialBinary)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
