// The keychain stand-in: in memory for tests, an owner-only file for runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempRoot.h"
#include "security/SecKeychain.h"

class KeychainTest : public ::testing::Test {
protected:
    // The chosen store is static and outlives a test, so each test hands back the memory store
    // before its temporary root goes.
    void TearDown() override { SecKeychain::useMemoryStore(); }
    TempRoot root;
};

TEST_F(KeychainTest, MemoryStoreKeepsEntriesApart) {
    SecKeychain::useMemoryStore();
    ASSERT_TRUE(SecKeychain::setPassword("one", "svc", "1000"));
    ASSERT_TRUE(SecKeychain::setPassword("two", "svc", "1001"));
    // Service and account together are the key: this overwrites "one" and leaves account "1001" as
    // it was.
    ASSERT_TRUE(SecKeychain::setPassword("three", "svc", "1000"));
    EXPECT_EQ(SecKeychain::passwordForService("svc", "1000"), "three");
    EXPECT_EQ(SecKeychain::passwordForService("svc", "1001"), "two");
    EXPECT_EQ(SecKeychain::passwordForService("other", "1000"), std::nullopt);
    ASSERT_TRUE(SecKeychain::deletePassword("svc", "1000"));
    // Deleting an entry that is already gone still reports success.
    ASSERT_TRUE(SecKeychain::deletePassword("svc", "1000"));
    EXPECT_EQ(SecKeychain::passwordForService("svc", "1000"), std::nullopt);
    // The memory store must have put no bytes in the file.
    EXPECT_FALSE(root.read(SecKeychain::kFilePath).size());
}

TEST_F(KeychainTest, FileStoreIsOwnerOnly) {
    SecKeychain::useFileStore();
    ASSERT_TRUE(SecKeychain::setPassword("s3cret", "svc", "a"));
    struct stat st {};
    ASSERT_EQ(::stat(root.host(SecKeychain::kFilePath).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(SecKeychain::passwordForService("svc", "a"), "s3cret");
    // The mode is checked again after an overwrite, since a rewritten file could come out with
    // other permissions.
    ASSERT_TRUE(SecKeychain::setPassword("next", "svc", "a"));
    ASSERT_EQ(::stat(root.host(SecKeychain::kFilePath).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Another process start reads the same file.
    SecKeychain::useMemoryStore();
    // The memory store knows nothing of the file's entry, so the "next" read below must come from
    // the disk.
    EXPECT_EQ(SecKeychain::passwordForService("svc", "a"), std::nullopt);
    SecKeychain::useFileStore();
    EXPECT_EQ(SecKeychain::passwordForService("svc", "a"), "next");
}

TEST_F(KeychainTest, AnUnreadableFileIsLeftAlone) {
    ASSERT_TRUE(root.write(SecKeychain::kFilePath, "garbage that is no property list"));
    SecKeychain::useFileStore();
    // A write is refused when the existing content can't be parsed; going ahead would replace
    // whatever the file held.
    EXPECT_FALSE(SecKeychain::setPassword("x", "svc", "a"));
    EXPECT_EQ(SecKeychain::passwordForService("svc", "a"), std::nullopt);
    // The bytes are the same after both the failed write and the failed read.
    EXPECT_EQ(root.read(SecKeychain::kFilePath), "garbage that is no property list");
}
