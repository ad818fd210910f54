#pragma once
// A person of the address book: its names, company, phones and e-mails as
// read from AddressBook.sqlitedb, and its photo in AddressBookImages.sqlitedb.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addressbook/ABRecord.h"

constexpr ABPropertyID kABPersonFirstNameProperty = 0;
constexpr ABPropertyID kABPersonLastNameProperty = 1;
constexpr ABPropertyID kABPersonPhoneProperty = 3;
constexpr ABPropertyID kABPersonEmailProperty = 4;
constexpr ABPropertyID kABPersonMiddleNameProperty = 6;
constexpr ABPropertyID kABPersonOrganizationProperty = 10;
constexpr ABPropertyID kABPersonDepartmentProperty = 11;
constexpr ABPropertyID kABPersonNoteProperty = 14;
constexpr ABPropertyID kABPersonJobTitleProperty = 18;
constexpr ABPropertyID kABPersonNicknameProperty = 19;

// Standard labels, stored as they stand; ABAddressBookCopyLocalizedLabel
// turns them into the words the user reads.
inline constexpr const char kABHomeLabel[] = "_$!<Home>!$_";
inline constexpr const char kABWorkLabel[] = "_$!<Work>!$_";
inline constexpr const char kABOtherLabel[] = "_$!<Other>!$_";
inline constexpr const char kABPersonPhoneMobileLabel[] = "_$!<Mobile>!$_";
inline constexpr const char kABPersonPhoneIPhoneLabel[] = "iPhone";
inline constexpr const char kABPersonPhoneMainLabel[] = "_$!<Main>!$_";
inline constexpr const char kABPersonPhoneHomeFAXLabel[] = "_$!<HomeFAX>!$_";
inline constexpr const char kABPersonPhoneWorkFAXLabel[] = "_$!<WorkFAX>!$_";
inline constexpr const char kABPersonPhonePagerLabel[] = "_$!<Pager>!$_";

class ABPersonStore;

class ABPerson : public ABRecord {
    OBJECT_CLASS(ABPerson, ABRecord)
public:
    // The person at `row` of the store the book read.
    ABPerson(std::shared_ptr<const ABPersonStore> store, uint32_t row);

    std::optional<std::string> copyValue(ABPropertyID property) const override;
    ABMultiValueRef copyMultiValue(ABPropertyID property) const override;
    std::string compositeName() const override;

    // A stored photo larger than this, or stored as anything but a blob, is
    // not read: a smaller one is taken; with none, the person's photo is
    // logged and counts as one that cannot be read. As large as an image
    // file may be.
    static constexpr std::uint64_t kMaxImageBytes = std::uint64_t{64} << 20;

    bool hasImageData() const;
    std::optional<std::string> copyImageData() const;
    // Kept in memory until the address book is saved.
    void setImageData(std::string bytes);
    std::optional<std::string> unsavedImageData() const;
    // The save wrote bytes; a later change stays unsaved.
    void markImageSaved(const std::string& bytes);

private:
    std::shared_ptr<const ABPersonStore> store;
    uint32_t row;
    // Photo state, under one lock for every person (photos change rarely).
    bool hasStoredImage;
    std::unique_ptr<std::string> unsavedImage;
};

bool ABPersonHasImageData(const ABRecordRef& person);
// The full-size photo (or, without one, the largest thumbnail) as stored,
// of the blobs within ABPerson::kMaxImageBytes; nullopt, as for no photo,
// when there is none.
std::optional<std::string> ABPersonCopyImageData(const ABRecordRef& person);
// Sets the photo in memory; ABAddressBookSave stores it. Fails for a null
// record and for empty data.
[[nodiscard]] bool ABPersonSetImageData(const ABRecordRef& person, const std::string& bytes);
