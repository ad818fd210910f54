// The locked array: its edge cases and four threads at once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "NSThreadSafeMutableArray.h"

namespace {

// Has no state of its own; the tests tell items apart by address.
class Item : public Object {
    OBJECT_CLASS(Item, Object)
};

}  // namespace

TEST(SocialLockedArray, EdgeCases) {
    auto list = make<NSThreadSafeMutableArray>();
    // Reads outside the range give a null reference, unlike the changing calls further down, which
    // throw.
    EXPECT_FALSE(list->objectAtIndex(0));
    EXPECT_FALSE(list->objectAtIndex(-1));
    EXPECT_FALSE(list->firstObject());
    EXPECT_FALSE(list->lastObject());
    auto a = make<Item>();
    list->addObject(a);
    EXPECT_EQ(list->objectAtIndex(0).get(), a.get());
    EXPECT_FALSE(list->objectAtIndex(1));
    EXPECT_FALSE(list->objectAtIndex(-1));

    // The same object is now held twice, and one removal takes out both entries.
    list->addObject(a);
    list->removeObject(a.get());
    EXPECT_EQ(list->count(), 0u);

    auto other = make<NSThreadSafeMutableArray>();
    other->addObject(make<Item>());
    // Given another locked array, the call leaves the count at 0; the vector overload below does
    // append.
    list->addObjectsFromArray(*other);
    EXPECT_EQ(list->count(), 0u);
    auto b = make<Item>(), c = make<Item>(), d = make<Item>();
    list->addObjectsFromArray(std::vector<Ref<Object>>{b, c, d});
    EXPECT_EQ(list->indexOfObject(c.get()), 1);
    EXPECT_EQ(list->indexOfObject(a.get()), NSThreadSafeMutableArray::kNotFound);

    // The copy has its own list but shares the items: removing b from it leaves all 3 in the
    // original.
    auto copy = list->copy();
    copy->removeObject(b.get());
    EXPECT_EQ(copy->count(), 2u);
    EXPECT_EQ(list->count(), 3u);
    EXPECT_EQ(copy->objectAtIndex(0).get(), c.get());

    // With 3 items held, index 3 is already past the last one, and 4 is past the end for an
    // insert.
    EXPECT_THROW(list->removeObjectAtIndex(3), std::out_of_range);
    EXPECT_THROW(list->insertObject(make<Item>(), 4), std::out_of_range);
    EXPECT_THROW(list->addObject(nullptr), std::invalid_argument);
    // The lock was let go on the way out.
    std::thread([&] { list->addObject(make<Item>()); }).join();
    EXPECT_EQ(list->count(), 4u);
    list->replaceObjectAtIndex(0, a);
    EXPECT_EQ(list->firstObject().get(), a.get());
    // Drops the item the other thread appended, so d is last again.
    list->removeLastObject();
    EXPECT_EQ(list->lastObject().get(), d.get());
    list->removeAllObjects();
    EXPECT_EQ(list->count(), 0u);
    EXPECT_THROW(list->removeLastObject(), std::out_of_range);
}

TEST(SocialLockedArray, FourThreadsAddAndRemove) {
    auto list = make<NSThreadSafeMutableArray>();
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the threads run.
        threads.emplace_back([&list, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto item = make<Item>();
                list->addObject(item);
                (void)list->count();
                (void)list->objectAtIndex(i % 7);
                // Threads 0 and 2 remove each item they add, threads 1 and 3 keep theirs, so 2 *
                // 500 = 1000 items remain whatever the interleaving.
                if (t % 2 == 0)
                    list->removeObject(item.get());
                else
                    (void)list->snapshot();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(list->count(), 2u * kPerThread);
}
