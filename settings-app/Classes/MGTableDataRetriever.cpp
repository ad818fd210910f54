/*
 * Turns an XML feed into four parallel lists of texts that are matched by index alone.
 * initWithData parses the bytes, and walkFeed reports each element's start, text and end to the
 * object's own handlers. Those set one flag for the value element being read, gather its text in
 * pending and append it to the matching list when the element ends or another begins. Entries with
 * certain link prefixes are removed after the walk.
 */
#include "MGTableDataRetriever.h"

#include <pugixml.hpp>

#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/NSNotificationCenter.h"

// Atomic because feeds may be read on several threads at once; reading a feed only ever sets it to
// true.
std::atomic<bool> MGTableDataRetriever::jailbroken{false};

namespace {

std::optional<std::string> valueAt(const std::vector<std::string>& list, long eid) {
    // The sign is checked first, as a negative number cast to size_t would become a huge index.
    if (eid < 0 || static_cast<size_t>(eid) >= list.size())
        return std::nullopt;
    return list[static_cast<size_t>(eid)];
}

std::string withoutQuotes(const std::string& text) {
    const size_t first = text.find_first_not_of('"');
    if (first == std::string::npos)
        return "";
    // Quotes inside stay: "a"b" with its outer quotes becomes a"b. The last search cannot fail,
    // since a character other than a quote was found above.
    return text.substr(first, text.find_last_not_of('"') - first + 1);
}

// The element's reports in document order, depth first without recursion:
// a feed nested as deep as it likes costs no stack.
void walkFeed(MGTableDataRetriever& retriever, const pugi::xml_node& top) {
    pugi::xml_node element = top;
    retriever.didStartElement(element.name());
    pugi::xml_node next = element.first_child();
    for (;;) {
        // next is the node to visit and element the open element around it; an empty next means
        // that the children of element are used up.
        if (next) {
            if (next.type() == pugi::node_element) {
                element = next;
                retriever.didStartElement(element.name());
                next = element.first_child();
                continue;
            }
            if (next.type() == pugi::node_pcdata || next.type() == pugi::node_cdata)
                retriever.foundCharacters(next.value());
            next = next.next_sibling();
            continue;
        }
        retriever.didEndElement(element.name());
        // Stopping at top keeps the walk from going on to its siblings, which initWithData visits
        // itself.
        if (element == top)
            return;
        // The sibling must be read before element moves up to the parent, whose remaining children
        // the loop then continues with.
        next = element.next_sibling();
        element = element.parent();
    }
}

}  // namespace

MGTableDataRetriever* MGTableDataRetriever::initWithData(const std::string& bytes) {
    if (NSFileManager::fileExistsAtPath(kCydiaPath))
        jailbroken.store(true);
    // Cleared so that a second call on the same object starts afresh.
    images.clear();
    urlStrings.clear();
    youTubeUrlStrings.clear();
    nameStrings.clear();
    duringImageField = duringUrlField = duringYouTubeUrl = duringNameField = false;
    pugi::xml_document document;
    // A value of blanks alone is a value: dropping it would move every later
    // value of its kind up one entry.
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed) {
        NSLog("More Apps: the feed is not XML (%s)", parsed.description());
        // The walk has not begun, so the lists stay empty and no notification is posted.
        return this;
    }
    for (const pugi::xml_node& child : document.children())
        if (child.type() == pugi::node_element)
            walkFeed(*this, child);
    // Removal waits for the end of the walk, because erasing entries while values still arrive
    // would shift the lists against each other.
    if (!jailbroken.load())
        removeStoreOnlyEntries();
    return this;
}

void MGTableDataRetriever::removeStoreOnlyEntries() {
    // Going from the last entry down, an erase moves only entries already checked. With links a,
    // [Cydia]b, c, index 1 is erased from each list that has it and index 0 is still a.
    for (size_t i = urlStrings.size(); i-- > 0;) {
        const std::string& link = urlStrings[i];
        // rfind with position 0 tests the beginning only, so a prefix further inside a link does
        // not count.
        if (link.rfind("[Cydia]", 0) != 0 && link.rfind("[Rock]", 0) != 0)
            continue;
        // A shorter list holds nothing of this entry.
        for (std::vector<std::string>* list : {&images, &urlStrings, &youTubeUrlStrings, &nameStrings})
            if (i < list->size())
                list->erase(list->begin() + static_cast<long>(i));
    }
}

std::optional<std::string> MGTableDataRetriever::urlForEntryID(long eid) const {
    std::optional<std::string> image = valueAt(images, eid);
    return image ? std::optional<std::string>(withoutQuotes(*image)) : std::nullopt;
}

std::optional<std::string> MGTableDataRetriever::linkUrlStringForEntrytID(long eid) const {
    return valueAt(urlStrings, eid);
}

std::optional<std::string> MGTableDataRetriever::youTubeUrlStringForEntrytID(long eid) const {
    return valueAt(youTubeUrlStrings, eid);
}

std::optional<std::string> MGTableDataRetriever::nameStringForEntrytID(long eid) const {
    return valueAt(nameStrings, eid);
}

void MGTableDataRetriever::keepPendingValue() {
    // An element with no text at all adds no value, so the next value of its kind takes that place
    // in the list; a value of quotes alone is kept as an empty text and holds its place.
    if (!pending)
        return;
    std::vector<std::string>* list = duringImageField   ? &images
                                     : duringUrlField   ? &urlStrings
                                     : duringYouTubeUrl ? &youTubeUrlStrings
                                     : duringNameField  ? &nameStrings
                                                        : nullptr;
    if (list)
        list->push_back(withoutQuotes(*pending));
    pending.reset();
}

void MGTableDataRetriever::didStartElement(const std::string& elementName) {
    // Must run before the flags change, as they still tell which list the pending text belongs to.
    // In a NAME holding A, a nested element and then B, the value is A: the nested start stores
    // it, and the nested end clears the flags, so B is ignored.
    keepPendingValue();
    duringImageField = elementName == "IMAGEURL";
    duringUrlField = elementName == "LINKURL";
    duringYouTubeUrl = elementName == "LINKYOUTUBEURL";
    duringNameField = elementName == "NAME";
}

void MGTableDataRetriever::foundCharacters(const std::string& text) {
    // Text can come in several pieces, such as plain text followed by a character section, and
    // they are joined into one value.
    if (duringImageField || duringUrlField || duringYouTubeUrl || duringNameField)
        pending = pending.value_or(std::string()) + text;
}

void MGTableDataRetriever::didEndElement(const std::string& elementName) {
    keepPendingValue();
    duringImageField = duringUrlField = duringYouTubeUrl = duringNameField = false;
    // Posted on the thread that runs the walk, after the last value inside the element has been
    // stored.
    if (elementName == "TABLEENTRIES")
        NSNotificationCenter::defaultCenter().postNotificationName(kFinishedNotification);
}
