// The keypad search and the contact-index load at 10,000 and 100,000
// contacts, next to a plain ICU regular-expression scan over the same names,
// so the gain is a ratio measured in one run.

#include <benchmark/benchmark.h>
#include <unicode/regex.h>

#include <filesystem>
#include <map>

#include "ContactSearchIndex.h"
#include "PersonInfo.h"
#include "QumoAddressBookArray.h"
#include "UIVelqoDialerViewBase.h"
#include "devicebuilder/SampleDevice.h"
#include "foundation/DevicePaths.h"
#include "foundation/RunLoop.h"

namespace {

using icu::UnicodeString;

class BenchSearchView : public UIVelqoDialerViewBase {
public:
    PlistDictionary settings{{"DefaultPad", PlistValue("en")}, {"SecondaryPad", PlistValue("he")}};
    PlistDictionary getMainSettingsDictionary() override { return settings; }
    void saveSettingsValue(const std::string&, const std::string&) override {}
    std::string getPadsPath() override { return std::string(VELQO_DATA_DIR) + "/pads/"; }
};

// One device root per size, built once and loaded into one index.
struct Fixture {
    std::string root;
    Ref<QumoAddressBookArray> index;
};

Ref<QumoAddressBookArray> loadIndex() {
    Ref<QumoAddressBookArray> index = make<QumoAddressBookArray>();
    index->init();
    index->reloadData();
    RunLoop::main().runUntil([&] { return !index->reloadingData(); });
    return index;
}

Fixture& fixture(int count) {
    static std::map<int, Fixture> fixtures;
    auto found = fixtures.find(count);
    if (found != fixtures.end()) {
        DevicePaths::setRoot(found->second.root);
        return found->second;
    }
    Fixture f;
    f.root = (std::filesystem::temp_directory_path() / ("velqo-bench-" + std::to_string(count))).string();
    std::filesystem::remove_all(f.root);
    std::filesystem::create_directories(f.root);
    if (!buildSyntheticAddressBook(f.root, count))
        std::abort();
    DevicePaths::setRoot(f.root);
    f.index = loadIndex();
    return fixtures.emplace(count, std::move(f)).first->second;
}

Ref<BenchSearchView> searchView(Fixture& f) {
    Ref<BenchSearchView> view = make<BenchSearchView>();
    view->loadSettings();
    view->peopleArray = f.index;
    view->isOn = true;
    view->isActivatedByUser = true;
    return view;
}

void BM_IndexLoad(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Ref<QumoAddressBookArray> index = loadIndex();
        benchmark::DoNotOptimize(index->count());
    }
    state.counters["entries"] = static_cast<double>(f.index->count());
}

void BM_FirstKey(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    Ref<BenchSearchView> view = searchView(f);
    view->searchText = UnicodeString(u"J");
    for (auto _ : state) {
        view->searchArray.reset();
        view->performSearchInAddressBook(false);
    }
    state.counters["results"] = static_cast<double>(view->searchArray ? view->searchArray->size() : 0);
}

void BM_NarrowingKey(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    Ref<BenchSearchView> view = searchView(f);
    view->searchText = UnicodeString(u"J");
    view->performSearchInAddressBook(false);
    const PersonList firstKey = view->searchArray.value_or(PersonList{});
    view->searchText = UnicodeString(u"JO");
    for (auto _ : state) {
        state.PauseTiming();
        view->searchArray = firstKey;
        state.ResumeTiming();
        view->performSearchInAddressBook(false);
    }
    state.counters["from"] = static_cast<double>(firstKey.size());
    state.counters["results"] = static_cast<double>(view->searchArray ? view->searchArray->size() : 0);
}

void BM_ForcedListing(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    Ref<BenchSearchView> view = searchView(f);
    for (auto _ : state) {
        view->searchArray.reset();
        view->performSearchInAddressBook(true);
    }
    state.counters["results"] = static_cast<double>(view->searchArray ? view->searchArray->size() : 0);
}

// Made once after each change of the index, before its first search.
void BM_SearchKeysBuild(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    auto snapshot = std::make_shared<PersonList::Snapshot>();
    for (size_t i = 0; i < f.index->count(); ++i)
        snapshot->emplace_back(f.index->objectAtIndex(i));
    for (auto _ : state) {
        ContactSearchIndex keys(snapshot);
        benchmark::DoNotOptimize(keys.size());
    }
}

// The plain form: one ICU matcher run over every name (and company) with the
// first key's pattern.
void BM_PlainIcuFirstKey(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    Ref<BenchSearchView> view = searchView(f);
    view->searchText = UnicodeString(u"J");
    UnicodeString pattern = view->buildCurrentRegExSearchText();
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(pattern, UREGEX_CASE_INSENSITIVE, status);
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (size_t i = 0; i < f.index->count(); ++i) {
            PersonInfo* p = f.index->objectAtIndex(i);
            matcher.reset(p->fullName());
            bool found = matcher.find(0, status);
            if (!found && !p->organization().isEmpty()) {
                matcher.reset(p->organization());
                found = matcher.find(0, status);
            }
            hits += found;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["results"] = static_cast<double>(hits);
}

}  // namespace

BENCHMARK(BM_IndexLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainIcuFirstKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowingKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeysBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForcedListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    RunLoop::main().bindToCurrentThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
