// The keypad search and the contact-index load at 10,000 and 100,000
// contacts (and 1,000,000 with --million), each beside its floor measured in
// the same run:
//   - the load beside a plain SQLite read of the same rows;
//   - the search beside a plain ICU regular-expression scan over the same
//     names and beside a trivial digit copy (every letter mapped once to its
//     key digit, then memchr/memcmp over that copy, same rows, same order).
//
// Every size reads a device root of its own, made for this run. The search
// cases make their search keys before the timing starts, so they time the
// search alone; the key build has a case of its own.

#include <benchmark/benchmark.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

#include "BenchDeviceRoot.h"
#include "ContactSearchIndex.h"
#include "PersonInfo.h"
#include "QumoAddressBookArray.h"
#include "UIVelqoDialerViewBase.h"
#include "addressbook/ABAddressBook.h"
#include "addressbook/ABDatabaseSchema.h"
#include "db/SQLiteDatabase.h"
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

Ref<QumoAddressBookArray> loadIndex() {
    Ref<QumoAddressBookArray> index = make<QumoAddressBookArray>();
    index->init();
    index->reloadData();
    RunLoop::main().runUntil([&] { return !index->reloadingData(); });
    return index;
}

// One device root per size, made for this process and removed at its end,
// so neither another size nor another run can be read in its place.
class Fixture {
public:
    explicit Fixture(int count) : device("velqo-bench-" + std::to_string(count)), root(device.path) {
        if (!buildSyntheticAddressBook(root, count))
            std::abort();
        DevicePaths::setRoot(root);
        index = loadIndex();
    }
    ~Fixture() { index = nullptr; }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    BenchDeviceRoot device;
    const std::string root;
    Ref<QumoAddressBookArray> index;
};

std::map<int, std::unique_ptr<Fixture>>& fixtures() {
    static std::map<int, std::unique_ptr<Fixture>> all;
    return all;
}

Fixture& fixture(const benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto& all = fixtures();
    auto found = all.find(count);
    if (found == all.end())
        found = all.emplace(count, std::make_unique<Fixture>(count)).first;
    DevicePaths::setRoot(found->second->root);
    return *found->second;
}

// A view over the loaded index whose search keys are already made.
Ref<BenchSearchView> searchView(Fixture& f) {
    Ref<BenchSearchView> view = make<BenchSearchView>();
    view->loadSettings();
    view->peopleArray = f.index;
    view->isOn = true;
    view->isActivatedByUser = true;
    view->reloadDataFinished();
    view->searchArray.reset();
    return view;
}

void setEntries(benchmark::State& state, std::size_t entries) {
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

// CPU time of every thread of the process so far, in seconds.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// "all_cpu_ms": the CPU time of every thread per iteration since `before`.
void setAllThreadsCpu(benchmark::State& state, double before) {
    state.counters["all_cpu_ms"] =
        benchmark::Counter((processCpuSeconds() - before) * 1e3, benchmark::Counter::kAvgIterations);
}

// The load runs on a thread of its own: besides the wall clock, the CPU time
// of all threads per load ("all_cpu_ms"), which a busy machine disturbs less.
//
// Letting the index go is not part of the load: it is timed apart, as
// "release_ms" (the wall clock of freeing the index and its entries).
void BM_IndexLoad(benchmark::State& state) {
    Fixture& f = fixture(state);
    double releaseCpu = 0, releaseWall = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        Ref<QumoAddressBookArray> index = loadIndex();
        benchmark::DoNotOptimize(index->count());
        state.PauseTiming();
        const double cpu = processCpuSeconds();
        const auto wall = std::chrono::steady_clock::now();
        // The reload thread's last reference reaches the main thread in a
        // task of its own.
        WeakRef<QumoAddressBookArray> weak(index.get());
        index = nullptr;
        RunLoop::main().runUntil([&] { return !weak.lock(); });
        releaseCpu += processCpuSeconds() - cpu;
        releaseWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        state.ResumeTiming();
    }
    state.counters["all_cpu_ms"] = benchmark::Counter((processCpuSeconds() - cpuBefore - releaseCpu) * 1e3,
                                                      benchmark::Counter::kAvgIterations);
    state.counters["release_ms"] = benchmark::Counter(releaseWall * 1e3, benchmark::Counter::kAvgIterations);
    setEntries(state, f.index->count());
}

// The floor of the load: the same persons and phone and e-mail rows, read
// with plain queries and nothing kept.
void BM_PlainSqliteRead(benchmark::State& state) {
    Fixture& f = fixture(state);
    const std::string path = DevicePaths::map(ABDatabaseSchema::kAddressBookPath);
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        SQLiteDatabase db;
        if (!db.open(path, SQLiteDatabase::OpenMode::ReadOnly, SQLiteDatabase::Threads::One))
            std::abort();
        std::size_t bytes = 0;
        auto people = db.prepare("SELECT ROWID, First, Last, Organization FROM ABPerson");
        while (people && people->step() == SQLiteStatement::Step::Row)
            bytes += people->columnText(1).size() + people->columnText(2).size() + people->columnText(3).size();
        auto values = db.prepare("SELECT record_id, property, identifier, label, value FROM ABMultiValue"
                                 " WHERE property IN (3, 4)");
        while (values && values->step() == SQLiteStatement::Step::Row)
            bytes += values->columnText(4).size() + static_cast<std::size_t>(values->columnInt(0));
        benchmark::DoNotOptimize(bytes);
    }
    setAllThreadsCpu(state, cpuBefore);
    setEntries(state, f.index->count());
}

// The load's record of the index's contacts, as the reload thread has it
// when it makes the search keys: recorded in the order the address book
// gives its persons (by record identifier), then sorted by name, so the
// texts lie in load order while the contacts stand in name order.
ContactKeys loadRecord(const PersonList::Snapshot& entries, bool sorted = true) {
    std::vector<uint32_t> loadOrder(entries.size());
    for (uint32_t i = 0; i < loadOrder.size(); ++i)
        loadOrder[i] = i;
    std::stable_sort(loadOrder.begin(), loadOrder.end(),
                     [&](uint32_t a, uint32_t b) { return entries[a]->recordID() < entries[b]->recordID(); });
    ContactKeys contacts;
    for (std::size_t i = 0; i < loadOrder.size(); ++i) {
        const PersonInfo& p = *entries[loadOrder[i]];
        if (i == 0 || entries[loadOrder[i - 1]]->recordID() != p.recordID())
            contacts.addContact(p.fullName(), p.organization());
        contacts.addEntry(ContactSearchIndex::flagsOf(p));
    }
    if (sorted)
        contacts.sortByName();
    return contacts;
}

// The load's one sort: its record of the contacts, by name.
void BM_SortContacts(benchmark::State& state) {
    Fixture& f = fixture(state);
    const ContactKeys unsorted = loadRecord(*f.index->snapshot(), false);
    for (auto _ : state) {
        state.PauseTiming();
        ContactKeys contacts = unsorted;
        state.ResumeTiming();
        contacts.sortByName();
        benchmark::DoNotOptimize(contacts.contacts().data());
    }
    setEntries(state, f.index->count());
}

// Made by the reload thread from what the load recorded, once the index is
// sorted, before its first search.
void BM_SearchKeysBuild(benchmark::State& state) {
    Fixture& f = fixture(state);
    const std::shared_ptr<const PersonList::Snapshot> snapshot = f.index->snapshot();
    const ContactKeys contacts = loadRecord(*snapshot);
    for (auto _ : state) {
        ContactSearchIndex keys(snapshot, contacts);
        benchmark::DoNotOptimize(keys.size());
    }
    setEntries(state, f.index->count());
}

// Made from the entries themselves, as the search does when the list has
// changed since its last reload.
void BM_SearchKeysFromEntries(benchmark::State& state) {
    Fixture& f = fixture(state);
    const std::shared_ptr<const PersonList::Snapshot> snapshot = f.index->snapshot();
    for (auto _ : state) {
        ContactSearchIndex keys(snapshot);
        benchmark::DoNotOptimize(keys.size());
    }
    setEntries(state, f.index->count());
}

void BM_FirstKey(benchmark::State& state) {
    Fixture& f = fixture(state);
    Ref<BenchSearchView> view = searchView(f);
    view->searchText = UnicodeString(u"J");
    for (auto _ : state) {
        view->searchArray.reset();
        view->performSearchInAddressBook(false);
    }
    state.counters["results"] = static_cast<double>(view->searchArray ? view->searchArray->size() : 0);
    setEntries(state, f.index->count());
}

void BM_NarrowingKey(benchmark::State& state) {
    Fixture& f = fixture(state);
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
    Fixture& f = fixture(state);
    Ref<BenchSearchView> view = searchView(f);
    for (auto _ : state) {
        view->searchArray.reset();
        view->performSearchInAddressBook(true);
    }
    state.counters["results"] = static_cast<double>(view->searchArray ? view->searchArray->size() : 0);
    setEntries(state, f.index->count());
}

// A floor of the first key: one ICU matcher run over every name (and
// company) with the first key's pattern.
void BM_PlainIcuFirstKey(benchmark::State& state) {
    Fixture& f = fixture(state);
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
    setEntries(state, f.index->count());
}

// The trivial floor of the first key: every name and company copied once
// as key digits (each letter of the default language's keys, any case, by
// its key; anything else as a byte no key has), then memchr and memcmp over
// that copy for the typed keys, the matching rows listed in index order.
void BM_DigitCopyFirstKey(benchmark::State& state) {
    Fixture& f = fixture(state);
    Ref<BenchSearchView> view = searchView(f);
    std::vector<char> digitOf(0x10000, '\0');
    const PadTable* slots[] = {&view->padLetters[0], &view->padLetters[1]};
    for (const PadTable* slot : slots) {
        const std::vector<UnicodeString> letters = view->getPadDictNumValues(slot).value_or(std::vector<UnicodeString>(10));
        for (int key = 0; key < 10; ++key) {
            for (int32_t i = 0; i < letters[key].length(); ++i) {
                const char16_t c = letters[key].charAt(i);
                for (UChar32 form : {UChar32(c), u_tolower(c), u_toupper(c)})
                    if (form < 0x10000 && !digitOf[form])
                        digitOf[form] = static_cast<char>('0' + key);
            }
        }
    }
    struct Row {
        uint32_t name, nameLength, company, companyLength;
    };
    std::string digits;
    std::vector<Row> rows;
    auto copy = [&](const UnicodeString& text) {
        const auto at = static_cast<uint32_t>(digits.size());
        for (int32_t i = 0; i < text.length(); ++i) {
            const char d = digitOf[text.charAt(i)];
            digits.push_back(d ? d : '.');
        }
        return at;
    };
    for (size_t i = 0; i < f.index->count(); ++i) {
        PersonInfo* p = f.index->objectAtIndex(i);
        Row row{};
        row.name = copy(p->fullName());
        row.nameLength = static_cast<uint32_t>(p->fullName().length());
        row.company = copy(p->organization());
        row.companyLength = static_cast<uint32_t>(p->organization().length());
        rows.push_back(row);
    }
    const std::string_view typed = "5";
    auto contains = [&](uint32_t at, uint32_t length) {
        const char* text = digits.data() + at;
        const char* end = text + length;
        for (const char* p = text; end - p >= static_cast<std::ptrdiff_t>(typed.size());) {
            p = static_cast<const char*>(std::memchr(p, typed[0], end - p - typed.size() + 1));
            if (!p)
                return false;
            if (std::memcmp(p, typed.data(), typed.size()) == 0)
                return true;
            ++p;
        }
        return false;
    };
    std::vector<uint32_t> found;
    for (auto _ : state) {
        found.clear();
        for (uint32_t r = 0; r < rows.size(); ++r) {
            if (contains(rows[r].name, rows[r].nameLength) || contains(rows[r].company, rows[r].companyLength))
                found.push_back(r);
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["results"] = static_cast<double>(found.size());
    setEntries(state, f.index->count());
}

void registerAll(const std::vector<int>& sizes) {
    using Case = void (*)(benchmark::State&);
    const std::pair<const char*, Case> cases[] = {
        {"BM_PlainSqliteRead", BM_PlainSqliteRead},   {"BM_IndexLoad", BM_IndexLoad},
        {"BM_SortContacts", BM_SortContacts},
        {"BM_SearchKeysBuild", BM_SearchKeysBuild},   {"BM_SearchKeysFromEntries", BM_SearchKeysFromEntries},
        {"BM_DigitCopyFirstKey", BM_DigitCopyFirstKey},
        {"BM_PlainIcuFirstKey", BM_PlainIcuFirstKey}, {"BM_FirstKey", BM_FirstKey},
        {"BM_NarrowingKey", BM_NarrowingKey},         {"BM_ForcedListing", BM_ForcedListing},
    };
    for (const auto& [name, run] : cases) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, run);
        for (int size : sizes)
            b->Arg(size);
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv) {
    RunLoop::main().bindToCurrentThread();
    // --million adds the 1,000,000-contact address book (a few minutes to
    // build and about a gigabyte of memory).
    std::vector<int> sizes{10000, 100000};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--million")
            sizes.push_back(1000000);
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    registerAll(sizes);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtures().clear();
    return 0;
}
