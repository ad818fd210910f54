#pragma once
// The More Apps feed, read: four lists of values (banner image URLs, links,
// video links, names), entry n being the n-th value of each. The number of
// entries is the number of links; a shorter list reads as absent for the
// entries it lacks.
//
// The feed is XML; only the elements IMAGEURL, LINKURL, LINKYOUTUBEURL and
// NAME give values, at any depth: the text standing directly in one, before
// any element nested in it, is one value (entities and character sections
// included, blanks alone too), with double quotes trimmed from both ends.
// The end of TABLEENTRIES posts kFinishedNotification. Bytes that are not
// XML give no entries; the depth of the nesting costs no stack. Unless the
// Cydia app was present when a feed was read, entries whose link begins
// with "[Cydia]" or "[Rock]" are left out. Safe to build on any thread;
// read it where it was built or after handing it over.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class MGTableDataRetriever : public Object {
    OBJECT_CLASS(MGTableDataRetriever, Object)
public:
    static constexpr const char* kFinishedNotification = "MGFinishedParsingXMLNotification";
    static constexpr const char* kCydiaPath = "/Applications/Cydia.app";

    MGTableDataRetriever* initWithData(const std::string& bytes);
    unsigned long numOfEntries() const { return urlStrings.size(); }
    // The entry's banner image URL, quotes trimmed; nullopt when it has none.
    std::optional<std::string> urlForEntryID(long eid) const;
    std::optional<std::string> linkUrlStringForEntrytID(long eid) const;
    std::optional<std::string> youTubeUrlStringForEntrytID(long eid) const;
    std::optional<std::string> nameStringForEntrytID(long eid) const;

    // The parser's reports, in document order.
    void didStartElement(const std::string& elementName);
    void foundCharacters(const std::string& text);
    void didEndElement(const std::string& elementName);

    // Whether the Cydia app was present when any feed was read.
    static bool isJailbroken() { return jailbroken.load(); }
    static void forgetJailbreakForTesting() { jailbroken.store(false); }

private:
    void keepPendingValue();
    void removeStoreOnlyEntries();

    std::vector<std::string> images;
    std::vector<std::string> urlStrings;
    std::vector<std::string> youTubeUrlStrings;
    std::vector<std::string> nameStrings;
    bool duringImageField = false;
    bool duringUrlField = false;
    bool duringYouTubeUrl = false;
    bool duringNameField = false;
    // The open value element's text so far; nullopt before any.
    std::optional<std::string> pending;

    static std::atomic<bool> jailbroken;
};
