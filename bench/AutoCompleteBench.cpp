// The number auto-complete's address-book look-up at 100,000 contacts: a
// prefix look-up through ContactsDB (its list of stripped numbers made once),
// the first look-up that makes that list, and beside them the plain query
// that strips every stored number in SQL, the cost the list avoids.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchDeviceRoot.h"
#include "ContactsDB.h"
#include "addressbook/ABDatabaseSchema.h"
#include "db/SQLiteDatabase.h"
#include "devicebuilder/SampleDevice.h"
#include "foundation/DevicePaths.h"

namespace {

constexpr int kContacts = 100000;

// The device root with the synthetic book, built once; and typed prefixes
// taken from its numbers.
const std::vector<std::string>& prefixes() {
    // Declared before the list, whose initializer reads its path; statics are destroyed in reverse
    // order, so the directory goes last, at exit.
    static BenchDeviceRoot device("velqo-bench-autocomplete");
    static std::vector<std::string> typed = [] {
        const std::string& root = device.path;
        if (!buildSyntheticAddressBook(root, kContacts))
            std::abort();
        // The benchmarks open the book by its device path, so each calls prefixes() before it
        // opens anything.
        DevicePaths::setRoot(root);
        std::vector<std::string> out;
        const std::vector<SampleContact> contacts = SampleDevice::syntheticContacts(kContacts);
        // 100,000 / 16 gives a step of 6,250, so indexes 0 to 93,750 and at most 16 prefixes. The
        // list must hold 16 contacts or more, or the step is 0 and the loop never advances.
        for (std::size_t i = 0; i < contacts.size(); i += contacts.size() / 16) {
            if (contacts[i].phones.empty())
                continue;
            std::string digits;
            // Drops the same four characters as the plain query's replace calls, so both sides
            // compare like with like: "(050) 123-4567" becomes "0501234567", then the prefix
            // "050123".
            for (char c : contacts[i].phones[0].value)
                if (c != ' ' && c != '(' && c != ')' && c != '-')
                    digits.push_back(c);
            out.push_back(digits.substr(0, 6));
        }
        return out;
    }();
    return typed;
}

struct Found {
    std::optional<std::string> first, last, organization;
    std::string number, type;
};

// The look-up ahead of the loop makes the list of stripped numbers, so the timed ones find it
// ready.
void BM_AutoCompletePrefixLookup(benchmark::State& state) {
    const std::vector<std::string>& typed = prefixes();
    Ref<ContactsDB> contacts = make<ContactsDB>();
    contacts->initWithDBFilename(ABDatabaseSchema::kAddressBookPath);
    Found f;
    (void)contacts->findFirstContactWithPhoneNumberPrefix(typed[0], f.first, f.last, f.organization, f.number, f.type);
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const std::string& digits = typed[i++ % typed.size()];
        // A result of zero or more counts as a hit and adds 1.
        found += contacts->findFirstContactWithPhoneNumberPrefix(digits, f.first, f.last, f.organization, f.number,
                                                                 f.type) >= 0;
    }
    // The share of look-ups that hit: 1 when every typed prefix was found.
    state.counters["found"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(i));
}
BENCHMARK(BM_AutoCompletePrefixLookup)->Unit(benchmark::kMicrosecond);

void BM_AutoCompleteFirstLookup(benchmark::State& state) {
    const std::vector<std::string>& typed = prefixes();
    for (auto _ : state) {
        // A new ContactsDB each time, since one that is kept would already have its list; opening
        // and freeing it are timed too.
        Ref<ContactsDB> contacts = make<ContactsDB>();
        contacts->initWithDBFilename(ABDatabaseSchema::kAddressBookPath);
        Found f;
        benchmark::DoNotOptimize(contacts->findFirstContactWithPhoneNumberPrefix(typed[0], f.first, f.last,
                                                                                 f.organization, f.number, f.type));
    }
}
BENCHMARK(BM_AutoCompleteFirstLookup)->Unit(benchmark::kMillisecond);

// The floor the list is measured against: every number stripped in SQL.
void BM_AutoCompletePlainQuery(benchmark::State& state) {
    const std::vector<std::string>& typed = prefixes();
    SQLiteDatabase book;
    if (!book.openDevicePath(ABDatabaseSchema::kAddressBookPath, SQLiteDatabase::OpenMode::ReadOnly))
        std::abort();
    // The sort is on the stripped text, so every matching row must be found before the first comes
    // out; LIMIT 1 saves no stripping. ?1 is bound once and used twice, for the length and the
    // comparison.
    std::optional<SQLiteStatement> query = book.prepare(
        "SELECT ABPerson.ROWID, replace(replace(replace(replace(value, '-', ''), ' ', ''), ')', ''), '(', '') AS n"
        " FROM ABPerson JOIN ABMultiValue ON ABPerson.ROWID = record_id WHERE property = 3"
        " AND substr(n, 1, length(?1)) = ?1 ORDER BY n LIMIT 1");
    if (!query)
        std::abort();
    std::size_t i = 0;
    for (auto _ : state) {
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // comes first.
        if (!query->reset() || !query->bindText(1, typed[i++ % typed.size()]))
            std::abort();
        benchmark::DoNotOptimize(query->step());
    }
}
BENCHMARK(BM_AutoCompletePlainQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
